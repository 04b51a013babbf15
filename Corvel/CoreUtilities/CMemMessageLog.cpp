/*
 * Appends messages to a vector in arrival order and scans that vector to count or remove them.
 * Entries are addressed by index, and removal closes the gaps in place, so positions change after
 * RemoveMessages.
 */
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace Corvel {
namespace CoreUtilities {

namespace {

constexpr std::uint32_t kAcceptEveryLevel = 0xffffffffu;

} // namespace

CMemMessageLog::CMemMessageLog()
  : mLevelThreshold(kAcceptEveryLevel)
  , mMessages()
{
}

CMemMessageLog::~CMemMessageLog() = default;

void CMemMessageLog::AddMessage(int type, char const* text, unsigned level)
{
  if (level > mLevelThreshold)
    return;
  const int index = mMessages.GetSize();
  mMessages.SetSize(index + 1, false);
  // The reference is taken only after SetSize, because growing may move the elements.
  SEntry& entry = mMessages[index];
  entry.mType = type;
  entry.mText.SetText(text != nullptr ? text : "", true);
  entry.mLevel = level;
}

void CMemMessageLog::Clear()
{
  for (int i = 0; i < mMessages.GetSize(); ++i)
    mMessages[i].mText.Clear(true);
  mMessages.SetSize(0, true);
}

void CMemMessageLog::RemoveMessages(int type)
{
  const int count = mMessages.GetSize();
  int kept = 0;
  for (int i = 0; i < count; ++i)
  {
    if (mMessages[i].mType == type)
      continue;
    // Entries before the first removed one stay where they are. Removing type 1 from types 1, 2,
    // 1, 3 copies 2 to slot 0 and 3 to slot 1, and kept ends at 2.
    if (kept != i)
      mMessages[kept] = mMessages[i];
    ++kept;
  }
  // Release the texts left behind the kept entries.
  for (int i = kept; i < count; ++i)
    mMessages[i].mText.Clear(true);
  mMessages.SetSize(kept, true);
}

int CMemMessageLog::GetMessagesCount() const
{
  int count = 0;
  for (int i = 0; i < mMessages.GetSize(); ++i)
  {
    if (IsCounted(mMessages[i]))
      ++count;
  }
  return count;
}

int CMemMessageLog::GetMessagesCount(int type) const
{
  int count = 0;
  for (int i = 0; i < mMessages.GetSize(); ++i)
  {
    if (mMessages[i].mType == type && IsCounted(mMessages[i]))
      ++count;
  }
  return count;
}

} // namespace CoreUtilities
} // namespace Corvel
