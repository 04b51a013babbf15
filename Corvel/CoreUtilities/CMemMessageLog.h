#pragma once

// CMemMessageLog keeps the messages of a long operation (skin loading, model building) in memory,
// in the order they were added, for the owner to show afterwards. Messages whose level is above
// the threshold are dropped; the threshold accepts every level.

#include <cstdint>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace CoreUtilities {

class CMemMessageLog : public virtual Core::IMessageLog
{
public:
  struct SEntry
  {
    int mType = 0;
    Core::CCharString mText;
    std::uint32_t mLevel = 0;
  };
  // Grows geometrically: a log of many messages is not copied once per few messages.
  using Entries = Core::TDynamicVector<SEntry, Core::CExpGrowthStrategy, Core::TEqualOperatorCopier>;

  CMemMessageLog();
  ~CMemMessageLog() override;

  // Appends a copy of text unless level is above the threshold.
  void AddMessage(int type, char const* text, unsigned level) override;
  void Clear() override;
  // Removes every message of type; the others keep their order.
  void RemoveMessages(int type) override;
  // The number of messages whose level is not above the threshold.
  int GetMessagesCount() const override;
  // The same count for one type.
  int GetMessagesCount(int type) const override;

  // The messages in the order they were added, for the owner to read.
  Entries const& GetMessages() const { return mMessages; }

private:
  bool IsCounted(SEntry const& entry) const { return entry.mLevel <= mLevelThreshold; }

  std::uint32_t mLevelThreshold;
  Entries mMessages;
};

} // namespace CoreUtilities
} // namespace Corvel
