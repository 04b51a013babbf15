/*
 * Checks a message log that stores type, text and level in memory. Messages keep the order in
 * which they came, through removal by type and through growth, and the log copies their text. The
 * fixture supplies a fresh log, AddMixed fills it with interleaved types, and Contents turns the
 * entries into standard containers, so that one comparison covers order, type and text.
 */
#include "Corvel/CoreUtilities/CMemMessageLog.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using Corvel::Core::IMessageLog;
using Corvel::CoreUtilities::CMemMessageLog;

namespace {

// Levels are left out, so a test that cares about them reads the entries itself.
std::vector<std::pair<int, std::string>> Contents(CMemMessageLog const& log)
{
  std::vector<std::pair<int, std::string>> result;
  CMemMessageLog::Entries const& messages = log.GetMessages();
  for (int i = 0; i < messages.GetSize(); ++i)
    result.emplace_back(messages[i].mType, messages[i].mText.GetText());
  return result;
}

} // namespace

class CMemMessageLogTest : public ::testing::Test
{
protected:
  // error "e1", warning "w1", info "i1", error "e2", warning "w2"
  void AddMixed()
  {
    mLog.AddMessage(IMessageLog::kError, "e1", 0);
    mLog.AddMessage(IMessageLog::kWarning, "w1", 1);
    mLog.AddMessage(IMessageLog::kInformation, "i1", 2);
    mLog.AddMessage(IMessageLog::kError, "e2", 3);
    mLog.AddMessage(IMessageLog::kWarning, "w2", 4);
  }

  CMemMessageLog mLog;
};

TEST_F(CMemMessageLogTest, StartsEmpty)
{
  EXPECT_EQ(0, mLog.GetMessagesCount());
  EXPECT_EQ(0, mLog.GetMessagesCount(IMessageLog::kError));
}

TEST_F(CMemMessageLogTest, AcceptsEveryLevelAndCopiesTheText)
{
  std::string text = "cannot read \"skin.xml\"";
  mLog.AddMessage(IMessageLog::kError, text.c_str(), 0);
  mLog.AddMessage(IMessageLog::kWarning, "deep", 0x7fffffffu);
  mLog.AddMessage(IMessageLog::kInformation, "deepest", 0xffffffffu);
  // The caller's string changes after the call, so a log that kept the pointer would not match.
  text = "changed";
  EXPECT_EQ(3, mLog.GetMessagesCount());
  const std::vector<std::pair<int, std::string>> expected = {
    {IMessageLog::kError, "cannot read \"skin.xml\""},
    {IMessageLog::kWarning, "deep"},
    {IMessageLog::kInformation, "deepest"},
  };
  EXPECT_EQ(expected, Contents(mLog));
  EXPECT_EQ(0xffffffffu, mLog.GetMessages()[2].mLevel);
}

TEST_F(CMemMessageLogTest, CountsByType)
{
  AddMixed();
  EXPECT_EQ(5, mLog.GetMessagesCount());
  EXPECT_EQ(2, mLog.GetMessagesCount(IMessageLog::kError));
  EXPECT_EQ(2, mLog.GetMessagesCount(IMessageLog::kWarning));
  EXPECT_EQ(1, mLog.GetMessagesCount(IMessageLog::kInformation));
  // A type that no message has counts as zero and is no error.
  EXPECT_EQ(0, mLog.GetMessagesCount(7));
}

TEST_F(CMemMessageLogTest, RemoveMessagesKeepsTheOthersInOrder)
{
  AddMixed();
  // The warnings sit at the second and the last place, so the removal has to close a gap as well
  // as cut the end.
  mLog.RemoveMessages(IMessageLog::kWarning);
  const std::vector<std::pair<int, std::string>> expected = {
    {IMessageLog::kError, "e1"},
    {IMessageLog::kInformation, "i1"},
    {IMessageLog::kError, "e2"},
  };
  EXPECT_EQ(expected, Contents(mLog));
  EXPECT_EQ(3, mLog.GetMessagesCount());
  EXPECT_EQ(0, mLog.GetMessagesCount(IMessageLog::kWarning));

  mLog.RemoveMessages(IMessageLog::kInformation);
  // The second call finds nothing left to remove and must change nothing.
  mLog.RemoveMessages(IMessageLog::kInformation);
  EXPECT_EQ(2, mLog.GetMessagesCount(IMessageLog::kError));
  EXPECT_EQ(2, mLog.GetMessagesCount());
}

TEST_F(CMemMessageLogTest, ClearRemovesEverythingAndTheLogCanBeReused)
{
  AddMixed();
  mLog.Clear();
  EXPECT_EQ(0, mLog.GetMessagesCount());
  EXPECT_EQ(0, mLog.GetMessages().GetSize());
  mLog.AddMessage(IMessageLog::kWarning, "again", 1);
  const std::vector<std::pair<int, std::string>> expected = {{IMessageLog::kWarning, "again"}};
  EXPECT_EQ(expected, Contents(mLog));
}

TEST_F(CMemMessageLogTest, ManyMessagesKeepTheirOrder)
{
  for (int i = 0; i < 1000; ++i)
    mLog.AddMessage(i % 3, std::to_string(i).c_str(), static_cast<unsigned>(i));
  // Of the numbers 0 to 999, 333 leave remainder 1 (1, 4 and so on up to 997), so 667 remain.
  mLog.RemoveMessages(1);
  CMemMessageLog::Entries const& messages = mLog.GetMessages();
  ASSERT_EQ(667, messages.GetSize());
  int expected = 0;
  // The expected number runs through the kept ones, 0, 2, 3, 5, 6 and so on, because the body
  // steps over a number with remainder 1.
  for (int i = 0; i < messages.GetSize(); ++i, ++expected)
  {
    if (expected % 3 == 1)
      ++expected;
    // The std::string on the left makes this a comparison of text and not of addresses.
    ASSERT_EQ(std::to_string(expected), messages[i].mText.GetText()) << "entry " << i;
  }
}

// The entries grow geometrically: 5000 messages cause a few dozen reallocations (each copies every text),
// not one per fixed step.
TEST_F(CMemMessageLogTest, GrowsGeometrically)
{
  int reallocations = 0;
  int capacity = mLog.GetMessages().GetCapacity();
  for (int i = 0; i < 5000; ++i)
  {
    mLog.AddMessage(IMessageLog::kError, "unknown identifier", 0);
    if (mLog.GetMessages().GetCapacity() != capacity)
    {
      capacity = mLog.GetMessages().GetCapacity();
      ++reallocations;
    }
  }
  EXPECT_EQ(5000, mLog.GetMessagesCount());
  // The limit leaves room for the growth factor but not for a small fixed step: a step of 64 would
  // need 79 reallocations.
  EXPECT_LT(reallocations, 64);
}

TEST_F(CMemMessageLogTest, NullTextIsAnEmptyMessage)
{
  // Null is turned into an empty text, so GetText gives a readable string for this entry too.
  mLog.AddMessage(IMessageLog::kError, nullptr, 0);
  EXPECT_EQ(1, mLog.GetMessagesCount(IMessageLog::kError));
  EXPECT_STREQ("", mLog.GetMessages()[0].mText.GetText());
}

TEST_F(CMemMessageLogTest, UsableThroughTheInterface)
{
  IMessageLog* log = new CMemMessageLog;
  log->AddMessage(IMessageLog::kError, "e", 0);
  EXPECT_EQ(1, log->GetMessagesCount());
  delete log;
}
