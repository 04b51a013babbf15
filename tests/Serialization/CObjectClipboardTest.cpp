// Copy and paste through the system clipboard: entry names, matching by data name, applicative type and
// registered class, typed objects, and entries of other applications or with content that is not ours.

#include "Corvel/Serialization/CObjectClipboard.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/System/CClipboard.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/PasteboardTestHooks.h"

namespace Corvel {
namespace Serialization {
namespace {

// Interface under which the tests ask for a typed object. Its ID doubles as a clipboard data name:
// a caller that knows just the interface can look up an entry written from a class registered for
// it.
class ITestSetting : public virtual ITypeSerializable
{
public:
  static constexpr char const* kInterfaceID = "{5D0A3E71-2C4B-4f6a-9E8D-7B1C2A3F4E50}";
  static constexpr char const* kInterfaceName = "ITestSetting";
};

// One int item "level"; starts at 1.
class CTestSetting : public virtual ITestSetting
{
public:
  static constexpr char const* kClassID = "{5D0A3E71-2C4B-4f6a-9E8D-7B1C2A3F4E51}";

  char const* GetClassID() const override { return kClassID; }
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("level", mLevel); }
  // A missing or unreadable "level" makes this return false and leaves mLevel as it was, which the
  // refusal tests rely on when they compare the value afterwards.
  bool DeSerialize(IReadDataStream const& stream) override { return stream.ReadInt("level", mLevel); }

  int mLevel = 1;
};

} // namespace
} // namespace Serialization
} // namespace Corvel

// Registration ties the class ID to a way of creating CTestSetting and to ITestSetting. Without it
// the typed lookups could not get from the DataType in an entry to an object. The names are fully
// qualified because the macro stands outside the namespaces, which are closed above and opened
// again below.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Serialization::CTestSetting, Corvel::Serialization::ITestSetting);

namespace Corvel {
namespace Serialization {
namespace {

// Builds the name the clipboard object gives an entry: "A" and "X" yield "_QuorvaneAudio_-[A]-X",
// the opening bracket being part of the prefix. Neither argument may be null, since both are
// appended as C strings; pass "" for an absent name.
std::string TypeName(char const* applicativeType, char const* dataName)
{
  return std::string(CObjectClipboard::kTypePrefix) + applicativeType + "]-" + dataName;
}

// Lists the type names in the clipboard's own order. GetFormats hands over the iterator, so it is
// held in a unique_ptr, and the names are copied into strings that outlive it.
std::vector<std::string> ClipboardTypes()
{
  std::vector<std::string> types;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> it(
      System::CClipboard::GetInstance().GetFormats());
  for (it->First(); !it->IsDone(); it->Next())
    types.emplace_back(it->GetValue());
  return types;
}

void PutText(std::string const& type, std::string const& text, bool withZero = true)
{
  // The extra byte is the terminating zero that c_str() guarantees, so an empty text with withZero
  // still stores one byte. A failed assertion here ends this helper but not the test that called
  // it.
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry(type.c_str(), text.c_str(), text.size() + (withZero ? 1 : 0)));
}

class ObjectClipboardTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);  // the process's own pasteboard, not a display's clipboard
    // The tests share one pasteboard for the whole process, so it is emptied before and after each
    // of them; an entry left behind would change the lists and the first match of the next test.
    Platform::AppKit::ResetPasteboard();
  }
  void TearDown() override { Platform::AppKit::ResetPasteboard(); }

  CoreUtilities::CMemMessageLog mLog;
  // Holds the address of mLog, which must therefore stay declared above it: members are destroyed
  // in reverse order, so the log outlives its user.
  CObjectClipboard mClipboard{&System::CClipboard::GetInstance(), &mLog};
  CTestSetting mSetting;
};

TEST_F(ObjectClipboardTest, CopyNamesTheEntry)
{
  mSetting.mLevel = 7;
  ASSERT_TRUE(mClipboard.Clear());
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, "X", "A"));
  EXPECT_EQ(std::vector<std::string>{"_QuorvaneAudio_-[A]-X"}, ClipboardTypes());

  struct SCase
  {
    char const* mDataName;
    char const* mApplicativeType;
    bool mExpected;
  };
  // Null stands for any name, while a given name must match exactly and in the same case: "x" does
  // not find "X", and a null data name does not make up for the wrong applicative type "a".
  const SCase cases[] = {{"X", "A", true}, {"X", "B", false}, {nullptr, nullptr, true},
                         {"X", nullptr, true}, {"Y", "A", false}, {"x", "A", false}, {nullptr, "a", false}};
  for (SCase const& row : cases)
  {
    EXPECT_EQ(row.mExpected, mClipboard.CanPaste(row.mDataName, row.mApplicativeType))
        << (row.mDataName ? row.mDataName : "null") << " / " << (row.mApplicativeType ? row.mApplicativeType : "null");
  }

  CTestSetting pasted;
  ASSERT_TRUE(mClipboard.PasteObject(pasted, "X", "A"));
  EXPECT_EQ(7, pasted.mLevel);
  EXPECT_EQ(0, mLog.GetMessagesCount());
}

TEST_F(ObjectClipboardTest, ContentIsCompactXmlWithATerminatingZero)
{
  mSetting.mLevel = 3;
  ASSERT_TRUE(mClipboard.CopyTypedObject(mSetting, "S", "A"));
  std::unique_ptr<Core::IConstBuffer> data(System::CClipboard::GetInstance().GetData(TypeName("A", "S").c_str()));
  ASSERT_NE(nullptr, data);
  // Built with an explicit size so that the zero at the end becomes part of the string. Building
  // from the pointer alone would stop before it, and the check of the last character would look at
  // the '>' of the closing tag.
  std::string const text(static_cast<char const*>(data->GetData()), data->GetSize());
  EXPECT_EQ('\0', text.back());
  EXPECT_EQ(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData DataType=\"") +
                CTestSetting::kClassID + "\"><Data level=\"3\"/></ClipboardData>",
            text.substr(0, text.size() - 1));
}

TEST_F(ObjectClipboardTest, EntryWithoutNames)
{
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, nullptr, nullptr));
  // Null names are written as empty ones. On lookup the two differ: "" has to equal the empty
  // applicative type stored here, whereas null accepts any.
  EXPECT_EQ(std::vector<std::string>{"_QuorvaneAudio_-[]-"}, ClipboardTypes());
  EXPECT_TRUE(mClipboard.CanPaste(nullptr, ""));
  EXPECT_FALSE(mClipboard.CanPaste("Y", nullptr));
}

TEST_F(ObjectClipboardTest, FirstSeparatorEndsTheApplicativeType)
{
  mSetting.mLevel = 4;
  // The type name becomes "_QuorvaneAudio_-[A]-B]-C", which could be split in two places. The
  // split at the first "]-" gives "A" and "B]-C", so a data name may contain the separator but an
  // applicative type may not.
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, "B]-C", "A"));
  EXPECT_TRUE(mClipboard.CanPaste("B]-C", "A"));
  EXPECT_FALSE(mClipboard.CanPaste("C", "A]-B"));
  CTestSetting pasted;
  EXPECT_TRUE(mClipboard.PasteObject(pasted, "B]-C", "A"));
  EXPECT_EQ(4, pasted.mLevel);
}

TEST_F(ObjectClipboardTest, TypedObjectAnswersToItsClassAndInterface)
{
  mSetting.mLevel = 42;
  ASSERT_TRUE(mClipboard.CopyTypedObject(mSetting, nullptr, nullptr));
  EXPECT_TRUE(mClipboard.CanPaste(CTestSetting::kClassID, nullptr));
  EXPECT_TRUE(mClipboard.CanPaste(ITestSetting::kInterfaceID, nullptr));
  EXPECT_TRUE(mClipboard.CanPasteTypedObject(ITestSetting::kInterfaceID, nullptr));
  EXPECT_FALSE(mClipboard.CanPasteTypedObject("{00000000-0000-0000-0000-000000000000}", nullptr));
  // Null is no wildcard for the typed query, unlike in CanPaste: there must be an ID to compare
  // the registered class with.
  EXPECT_FALSE(mClipboard.CanPasteTypedObject(nullptr, nullptr));

  // Creating and filling are two steps. The call returns a new object that the caller owns, still
  // with its default level of 1, and the later PasteObject brings in the 42 from the entry.
  std::unique_ptr<ITestSetting> created(
      static_cast<ITestSetting*>(mClipboard.CreateTypedObject(ITestSetting::kInterfaceID, nullptr)));
  ASSERT_NE(nullptr, created);
  CTestSetting* const setting = dynamic_cast<CTestSetting*>(created.get());
  ASSERT_NE(nullptr, setting);
  EXPECT_EQ(1, setting->mLevel) << "created in its initial state";
  EXPECT_TRUE(mClipboard.PasteObject(*setting, ITestSetting::kInterfaceID, nullptr));
  EXPECT_EQ(42, setting->mLevel);
}

TEST_F(ObjectClipboardTest, InterfaceNamedEntryNeedsItsDataType)
{
  // CopyObject takes the interface ID as a plain data name, and that alone does not make the entry
  // typed: the name matches, yet the typed query and the creation both refuse it.
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, ITestSetting::kInterfaceID, nullptr));
  EXPECT_FALSE(mClipboard.CanPasteTypedObject(ITestSetting::kInterfaceID, nullptr));
  EXPECT_EQ(nullptr, mClipboard.CreateTypedObject(ITestSetting::kInterfaceID, nullptr));

  // The same data name with a registered class as its data type answers.
  mClipboard.Clear();
  ASSERT_TRUE(mClipboard.CopyTypedObject(mSetting, ITestSetting::kInterfaceID, nullptr));
  EXPECT_TRUE(mClipboard.CanPasteTypedObject(ITestSetting::kInterfaceID, nullptr));
}

TEST_F(ObjectClipboardTest, SeveralEntries)
{
  mSetting.mLevel = 1;
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, "first", "A"));
  mSetting.mLevel = 2;
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, "second", "A"));
  EXPECT_EQ(2u, ClipboardTypes().size());
  CTestSetting pasted;
  // With a null data name both entries match under "A", so the result shows which one wins:
  // "first" with level 1, not the more recent "second".
  ASSERT_TRUE(mClipboard.PasteObject(pasted, nullptr, "A"));
  EXPECT_EQ(1, pasted.mLevel) << "the first matching entry in the clipboard's order";

  mSetting.mLevel = 3;
  ASSERT_TRUE(mClipboard.CopyObject(mSetting, "first", "A"));
  // Still two entries: the same pair of names gives the same type name, so the third copy
  // overwrites "first" instead of adding to the list.
  EXPECT_EQ(2u, ClipboardTypes().size());
  ASSERT_TRUE(mClipboard.PasteObject(pasted, "first", "A"));
  EXPECT_EQ(3, pasted.mLevel) << "a copy under the same type name replaces the text";
}

TEST_F(ObjectClipboardTest, ContentWithoutZeroEndsAtTheEndOfTheData)
{
  // The zero is left out here, so the reader has to respect the size of the data and may not
  // search for an end mark. The text also has neither an XML declaration nor a DataType, and a
  // plain paste needs neither.
  PutText(TypeName("A", "X"), "<ClipboardData><Data level=\"9\"/></ClipboardData>", false);
  CTestSetting pasted;
  EXPECT_TRUE(mClipboard.PasteObject(pasted, "X", "A"));
  EXPECT_EQ(9, pasted.mLevel);
}

TEST_F(ObjectClipboardTest, EmptyClipboard)
{
  mSetting.mLevel = 5;
  EXPECT_FALSE(mClipboard.CanPaste(nullptr, nullptr));
  EXPECT_FALSE(mClipboard.PasteObject(mSetting, nullptr, nullptr));
  EXPECT_EQ(5, mSetting.mLevel);
  EXPECT_EQ(nullptr, mClipboard.CreateTypedObject(ITestSetting::kInterfaceID, nullptr));
}

// Entries of other applications are skipped; entries of ours whose content is not ours are refused, the
// object keeps its values and the clipboard keeps every entry. Each refusal of an entry of ours (the paste,
// the creation) adds one error to the log; skipped entries add none.
TEST_F(ObjectClipboardTest, ForeignAndMalformedEntriesAreRefused)
{
  struct SCase
  {
    char const* mName;
    std::string mType;
    std::string mContent;
    // Expected error count after the three calls in the loop. For an entry with our type name it
    // is 2, because CanPasteTypedObject refuses without logging.
    int mRefusals;
  };
  // The "near prefix" row lacks the opening bracket and the next one lacks "]-", so neither counts
  // as an entry of ours. The binary row gives its length, 4, explicitly, and the "empty" row still
  // holds one byte, the zero added by PutText.
  const SCase cases[] = {
      {"foreign type", "public.utf8-plain-text", "<ClipboardData><Data level=\"9\"/></ClipboardData>", 0},
      {"near prefix", "_QuorvaneAudio_-A]-X", "<ClipboardData><Data level=\"9\"/></ClipboardData>", 0},
      {"prefix without separator", "_QuorvaneAudio_-[AX", "<ClipboardData><Data level=\"9\"/></ClipboardData>", 0},
      {"not XML", TypeName("A", "X"), "level=9", 2},
      {"unclosed XML", TypeName("A", "X"), "<ClipboardData><Data level=\"9\">", 2},
      {"binary", TypeName("A", "X"), std::string("\x01\xff\xfe<", 4), 2},
      {"no Data", TypeName("A", "X"), "<ClipboardData><Other level=\"9\"/></ClipboardData>", 2},
      {"empty", TypeName("A", "X"), "", 2},
  };
  for (SCase const& row : cases)
  {
    // The count must cover one row alone, so the log is cleared together with the pasteboard.
    mLog.Clear();
    Platform::AppKit::ResetPasteboard();
    PutText("com.example.other", "some text");
    PutText(row.mType, row.mContent);
    CTestSetting target;
    target.mLevel = 5;
    EXPECT_FALSE(mClipboard.PasteObject(target, "X", "A")) << row.mName;
    EXPECT_EQ(5, target.mLevel) << row.mName;
    EXPECT_FALSE(mClipboard.CanPasteTypedObject("X", "A")) << row.mName;
    EXPECT_EQ(nullptr, mClipboard.CreateTypedObject("X", "A")) << row.mName;
    EXPECT_EQ(2u, ClipboardTypes().size()) << row.mName;
    EXPECT_EQ(row.mRefusals, mLog.GetMessagesCount(Core::IMessageLog::kError)) << row.mName;
  }
}

TEST_F(ObjectClipboardTest, MalformedDataTypeCreatesNothing)
{
  // The applicative type is empty and is asked for with null, so the entry is found by name; what
  // stops the creation is a DataType that names no registered class.
  PutText(TypeName("", ITestSetting::kInterfaceID),
          "<ClipboardData DataType=\"{not-a-class}\"><Data level=\"9\"/></ClipboardData>");
  EXPECT_FALSE(mClipboard.CanPasteTypedObject(ITestSetting::kInterfaceID, nullptr));
  EXPECT_EQ(nullptr, mClipboard.CreateTypedObject(ITestSetting::kInterfaceID, nullptr));
}

TEST_F(ObjectClipboardTest, WithoutPasteboardEverythingFails)
{
  Platform::AppKit::SetPasteboardAvailable(false);
  EXPECT_FALSE(mClipboard.Clear());
  EXPECT_FALSE(mClipboard.CopyObject(mSetting, "X", "A"));
  EXPECT_FALSE(mClipboard.CanPaste(nullptr, nullptr));
  EXPECT_FALSE(mClipboard.PasteObject(mSetting, nullptr, nullptr));
  EXPECT_FALSE(mClipboard.CanPasteTypedObject(ITestSetting::kInterfaceID, nullptr));

  // A null clipboard must act like an unavailable one: the calls return false and never reach
  // through the pointer.
  CObjectClipboard detached(nullptr);
  EXPECT_FALSE(detached.Clear());
  EXPECT_FALSE(detached.CopyObject(mSetting, "X", "A"));
  EXPECT_FALSE(detached.CanPaste(nullptr, nullptr));
}

TEST_F(ObjectClipboardTest, FailedSerializeCopiesNothing)
{
  class CFailing : public virtual ISerialize
  {
  public:
    bool Serialize(IWriteDataStream&) const override { return false; }
  };
  EXPECT_FALSE(mClipboard.CopyObject(CFailing(), "X", "A"));
  // Serialization has to succeed before anything is put on the clipboard, otherwise an entry with
  // partial content would show up here.
  EXPECT_TRUE(ClipboardTypes().empty());
}

} // namespace
} // namespace Serialization
} // namespace Corvel
