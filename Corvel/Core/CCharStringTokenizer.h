#pragma once
// CCharStringTokenizer walks, forward or backward, the tokens between separator characters of a source
// string. Tokens may be empty ("a,,b" gives "a", "", "b"); an empty source has no token. The tokenizer is
// itself the current token. It keeps a pointer to the source, which must outlive it and stay unchanged
// while it is used.

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Core {

class CCharStringTokenizer : public CCharString
{
public:
  CCharStringTokenizer(CCharString const& source, char separator);

  void First();
  void Next();
  void Last();
  void Previous();
  bool IsDone() const { return mDone; }
  CCharString const& GetToken() const { return *this; }

private:
  CCharStringTokenizer(CCharStringTokenizer const&) = delete;
  CCharStringTokenizer& operator=(CCharStringTokenizer const&) = delete;

  void Finish();

  CCharString const* mSource;
  char mSeparator;
  int mPosition;
  // 1 forward, -1 backward, 0 idle or finished.
  int mState;
  bool mDone;
};

} // namespace Core
} // namespace Corvel
