// The system clipboard on the platform's general pasteboard.

#include "Corvel/System/CClipboard.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardTestHooks.h"

namespace Corvel {
namespace System {
namespace CClipboardTestUnit {
namespace {

// The tests share one clipboard instance and the process's pasteboard, so the pasteboard is reset
// on both sides of each test to keep entries from passing between them.
class ClipboardTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);  // the process's own pasteboard, not a display's clipboard
    Platform::AppKit::ResetPasteboard();
  }
  void TearDown() override { Platform::AppKit::ResetPasteboard(); }

  // Lists the type names and checks the iterator's rules on the way. It needs an available
  // pasteboard: without one GetFormats returns null, which is not handled here. The iterator
  // belongs to the caller, hence the unique_ptr.
  std::vector<std::string> Formats()
  {
    std::vector<std::string> formats;
    std::unique_ptr<Containers::IConstValueIterator<char const*>> it(mClipboard.GetFormats());
    EXPECT_TRUE(it->IsDone()) << "starts done";
    // A new iterator already counts as done, so First must come before the loop test. Each name is
    // copied into a string and so outlives the iterator.
    for (it->First(); !it->IsDone(); it->Next())
      formats.emplace_back(it->GetValue());
    EXPECT_STREQ("", it->GetValue()) << "no name once done";
    it->Next();
    EXPECT_TRUE(it->IsDone()) << "Next after the end stays done";
    return formats;
  }

  IClipboard& mClipboard = CClipboard::GetInstance();
};

TEST_F(ClipboardTest, NewFormatIsAddedAndFoundInOrder)
{
  unsigned char bytes[] = {1, 2, 3};
  EXPECT_FALSE(mClipboard.HasFormat("b"));
  ASSERT_TRUE(mClipboard.SetData(bytes, 3, "b"));
  EXPECT_TRUE(mClipboard.HasFormat("b"));
  ASSERT_TRUE(mClipboard.SetData(bytes, 2, "a"));
  // Changing the array after "a" was stored shows that SetData keeps a copy: "a" still begins with
  // 1 below, while "b", stored again, begins with 9.
  bytes[0] = 9;
  ASSERT_TRUE(mClipboard.SetData(bytes, 1, "b"));
  // Storing "b" a second time replaces its three bytes with one but keeps its place ahead of "a".
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), Formats()) << "each type once, in the pasteboard's order";

  std::unique_ptr<Core::IConstBuffer> b(mClipboard.GetData("b"));
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(1u, b->GetSize());
  EXPECT_EQ(9, static_cast<unsigned char const*>(b->GetData())[0]);
  std::unique_ptr<Core::IConstBuffer> a(mClipboard.GetData("a"));
  ASSERT_EQ(2u, a->GetSize());
  EXPECT_EQ(1, static_cast<unsigned char const*>(a->GetData())[0]);
  EXPECT_EQ(nullptr, mClipboard.GetData("c"));
  EXPECT_EQ(nullptr, mClipboard.GetData(nullptr));
  EXPECT_FALSE(mClipboard.HasFormat(nullptr));
}

TEST_F(ClipboardTest, EmptyBlocksAndBadArguments)
{
  // Null data is valid only with size 0; the same null with size 4 is refused below.
  ASSERT_TRUE(mClipboard.SetData(nullptr, 0, "empty"));
  std::unique_ptr<Core::IConstBuffer> empty(mClipboard.GetData("empty"));
  ASSERT_NE(nullptr, empty) << "an empty block is data";
  EXPECT_EQ(0u, empty->GetSize());
  EXPECT_FALSE(mClipboard.SetData("x", 1, nullptr));
  EXPECT_FALSE(mClipboard.SetData("x", -1, "t"));
  EXPECT_FALSE(mClipboard.SetData(nullptr, 4, "t"));
  // The refused calls with a negative size and with null data must not have left the type "t"
  // behind.
  EXPECT_FALSE(mClipboard.HasFormat("t"));
}

TEST_F(ClipboardTest, ClearRemovesEveryApplicationsEntriesAndRaisesTheChangeCount)
{
  // Put on the pasteboard directly, not through mClipboard, to stand for another application's
  // entry that Clear must remove too.
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry("other.app", "x", 1));
  ASSERT_TRUE(mClipboard.SetData("y", 1, "ours"));
  const int before = mClipboard.GetChangeCount();
  // A count of -1 means that there is no pasteboard, as MissingPasteboard checks, so a usable
  // count is 0 or more.
  ASSERT_GE(before, 0);
  EXPECT_EQ(before, mClipboard.GetChangeCount()) << "storing under a declared type is no new content";
  EXPECT_TRUE(mClipboard.Clear());
  EXPECT_GT(mClipboard.GetChangeCount(), before);
  EXPECT_FALSE(mClipboard.HasFormat("ours"));
  EXPECT_FALSE(mClipboard.HasFormat("other.app"));
  EXPECT_TRUE(Formats().empty());
}

// Text another program put on the display's clipboard replaces the entries and reads back as UTF-8 text,
// whichever encoding it came in.
TEST_F(ClipboardTest, AnotherProgramsTextReadsBackAsUtf8Text)
{
  // Each row holds the bytes as the other program gives them, whether they are Latin-1, and the
  // UTF-8 text expected back. In Latin-1 the byte E4 is U+00E4 and becomes C3 A4. In the third row
  // FF and the cut-off C3 are each replaced by U+FFFD, the bytes EF BF BD. That literal is split
  // before "b" because b is a hex digit and would join the escape.
  const struct
  {
    std::string mBytes;
    bool mLatin1;
    std::string mText;
  } cases[] = {
      {"Lautst\xC3\xA4rke \xD0\x96\xCE\xBB\xE4\xB8\xAD", false, "Lautst\xC3\xA4rke \xD0\x96\xCE\xBB\xE4\xB8\xAD"},
      {"Lautst\xE4rke \xFF", true, "Lautst\xC3\xA4rke \xC3\xBF"},
      {"a\xFF" "b\xC3", false, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},  // invalid sequences replaced
      {"", false, ""},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.mText);
    // Puts an entry of our own in place first, so that finding only the text type afterwards
    // proves that the foreign text replaced it.
    ASSERT_TRUE(mClipboard.SetData("y", 1, "ours"));
    const int before = mClipboard.GetChangeCount();
    ASSERT_TRUE(Platform::AppKit::PutForeignClipboardText(c.mBytes.data(), c.mBytes.size(), c.mLatin1));
    EXPECT_EQ(before + 1, mClipboard.GetChangeCount());
    EXPECT_EQ((std::vector<std::string>{Platform::AppKit::kPasteboardTextType}), Formats());
    std::unique_ptr<Core::IConstBuffer> text(mClipboard.GetData(Platform::AppKit::kPasteboardTextType));
    ASSERT_NE(nullptr, text);
    // The length comes from GetSize, so the check does not rely on a terminating zero. The empty
    // text must still give a buffer, of size 0, and not null.
    EXPECT_EQ(c.mText, std::string(static_cast<char const*>(text->GetData()), text->GetSize()));
    ASSERT_TRUE(Platform::AppKit::PutForeignClipboardText(c.mBytes.data(), c.mBytes.size(), c.mLatin1));
    EXPECT_EQ(before + 1, mClipboard.GetChangeCount()) << "the same text again is no news";
  }
}

TEST_F(ClipboardTest, IteratorKeepsTheTypesItWasMadeWith)
{
  ASSERT_TRUE(mClipboard.SetData("1", 1, "first"));
  std::unique_ptr<Containers::IConstValueIterator<char const*>> it(mClipboard.GetFormats());
  // Clearing after the iterator was made shows that it walks its own list: it still gives "first"
  // although the pasteboard no longer has that type.
  ASSERT_TRUE(mClipboard.Clear());
  it->First();
  ASSERT_FALSE(it->IsDone());
  EXPECT_STREQ("first", it->GetValue());
  // Stop ends the walk early, with the iterator still on its first value.
  it->Stop();
  EXPECT_TRUE(it->IsDone());
}

TEST_F(ClipboardTest, MissingPasteboard)
{
  // Each call has its own way to report the missing pasteboard: false, -1 for the change count,
  // and null for data and formats.
  Platform::AppKit::SetPasteboardAvailable(false);
  EXPECT_FALSE(mClipboard.Clear());
  EXPECT_FALSE(mClipboard.SetData("x", 1, "t"));
  EXPECT_FALSE(mClipboard.HasFormat("t"));
  EXPECT_EQ(-1, mClipboard.GetChangeCount());
  EXPECT_EQ(nullptr, mClipboard.GetData("t"));
  EXPECT_EQ(nullptr, mClipboard.GetFormats());
  EXPECT_FALSE(Platform::AppKit::PutPasteboardEntry("t", "x", 1));
}

// The data type goes in brackets ahead of the identifier, although the identifier is the first
// argument: "{ID}" and "PluginName" end the name as [PluginName]-{ID}. Null counts as empty, and
// the separators stay.
TEST(ClipboardFormatName, PrivateTypeOfADataKind)
{
  struct SCase
  {
    char const* mName;
    char const* mIdentifier;
    char const* mDataType;
    char const* mExpected;
  } const cases[] = {
      {"plug-in", "{ID}", "PluginName", "_QuorvaneAudio_-[PluginName]-{ID}"},
      {"empty", "", "", "_QuorvaneAudio_-[]-"},
      {"null", nullptr, nullptr, "_QuorvaneAudio_-[]-"},
  };
  for (SCase const& c : cases)
  {
    // Starts with other text, so the check also shows that the name is replaced and not appended
    // to.
    Core::CCharString name("old");
    MakeClipboardFormatName(c.mIdentifier, c.mDataType, name);
    EXPECT_STREQ(c.mExpected, name.GetText()) << c.mName;
  }
}

} // namespace
} // namespace CClipboardTestUnit
} // namespace System
} // namespace Corvel
