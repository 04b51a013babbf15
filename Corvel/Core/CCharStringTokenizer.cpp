/*
 * Cuts a source string into tokens by moving mPosition from separator to separator and copying the
 * characters passed over into itself. First or Last starts a walk, Next and Previous continue it,
 * and running off either end calls Finish, which sets mDone.
 */
#include "Corvel/Core/CCharStringTokenizer.h"

namespace Corvel {
namespace Core {

CCharStringTokenizer::CCharStringTokenizer(CCharString const& source, char separator)
    : mSource(&source), mSeparator(separator), mPosition(0), mState(0), mDone(false)
{
}

void CCharStringTokenizer::Finish()
{
  mDone = true;
  mState = 0;
  Clear(false);
  mPosition = mSource->GetLength() + 1;
}

void CCharStringTokenizer::First()
{
  if (mSource->GetLength() == 0)
  {
    Finish();
    return;
  }
  mState = 1;
  mDone = false;
  Clear(false);
  mPosition = 0;
  if (mSource->GetText()[0] == mSeparator)
    return; // the empty token in front of the first separator
  mPosition = -1;
  Next();
}

void CCharStringTokenizer::Next()
{
  // After a backward step mPosition lies before the token. The inner call reads the same token
  // forward, so the code below reaches the following one; in "a,b,c", turning at "b" gives "c".
  if (mState == -1)
  {
    mState = 1;
    Next();
  }
  const int length = mSource->GetLength();
  if (mPosition >= length)
  {
    Finish();
    return;
  }
  const int start = mPosition + 1;
  const int separator = mSource->Find(mSeparator, start);
  mPosition = (separator < 0 || separator > length - 1) ? length : separator;
  if (mPosition == start)
    Clear(false);
  else
    AssignSubString(*mSource, start, mPosition - 1, false);
}

void CCharStringTokenizer::Last()
{
  if (mSource->GetLength() == 0)
  {
    Finish();
    return;
  }
  mState = -1;
  mDone = false;
  Clear(false);
  mPosition = mSource->GetLength();
  Previous();
}

void CCharStringTokenizer::Previous()
{
  if (mState == 1)
  {
    mState = -1;
    Previous();
  }
  if (mPosition < 0)
  {
    Finish();
    return;
  }
  const int end = mPosition - 1;
  // A negative start would make ReverseFind search from the end, so the front is handled
  // separately.
  mPosition = end < 0 ? -1 : mSource->ReverseFind(mSeparator, end);
  if (mPosition == end)
    Clear(false);
  else
    AssignSubString(*mSource, mPosition + 1, end, false);
}

} // namespace Core
} // namespace Corvel
