// Copy, paste and the parameter mapping commands of the "load_plugin_action", over the AppKit stand-in's
// pasteboard; message boxes are answered (and recorded) by modal scripts.

#include "Audio/PluginHost/LoadPluginActionTestSupport.h"

#include <cstring>
#include <list>

#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Runtime/TObjectFactory.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/IClipboard.h"
#include "Platform/AppKit/PasteboardTestHooks.h"

namespace CLoadAudioPluginActionClipboardTestUnit {
namespace {

using namespace LoadPluginActionTestSupport;
using Audio::PluginHost::IAudioPluginPropertyValue;

// Boxes in the order they were shown, as pairs of message text (first) and informative text
// (second).
struct SAlerts
{
  std::vector<std::pair<std::string, std::string>> mShown;
};

// Modal script run for one box; context is the SAlerts to add to. The button is clicked even when
// the window gives no alert information, so the box is answered in either case.
void RecordAlert(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    static_cast<SAlerts*>(context)->mShown.emplace_back(info.mMessageText, info.mInformativeText);
  Platform::AppKit::ClickAlertButton(window, 0);
}

// Builds the pasteboard type from the action's own constants, so that an entry a test writes by
// hand is the one a paste looks up.
std::string CustomNameType()
{
  Core::CCharString name;
  System::MakeClipboardFormatName(CLoadAudioPluginAction::kCustomNameTypeID, CLoadAudioPluginAction::kCustomNameDataType,
                                  name);
  return name.GetText();
}

class SlotClipboard : public LoadPluginAction
{
protected:
  // Pasteboard and modal scripts are shared by the whole process, so each test starts by emptying
  // them. The test value's class is registered because a paste has to create the value from the
  // class identifier in the clipboard data.
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
    Runtime::RegisterObjectClass(
        CorvelTest::CTestPluginPropertyValue::kClassID, IAudioPluginPropertyValue::kInterfaceID,
        &Runtime::TObjectFactory<CorvelTest::CTestPluginPropertyValue, IAudioPluginPropertyValue>::Instance());
  }
  // Unused scripts and clipboard entries would otherwise be picked up by the next test.
  void TearDown() override
  {
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
  }
  // Answers the next count message boxes.
  void ExpectAlerts(int count = 1)
  {
    // One script answers one box, so a test that expects two boxes has to push two.
    for (int i = 0; i < count; ++i)
      Platform::AppKit::PushModalScript(&RecordAlert, &mAlerts);
  }
  // Reads the parameter list back through the action's own reader. The default limit of 100 is far
  // above the lists used here, so only tests about the limit need to pass their own.
  std::list<std::int32_t> ClipboardMap(int maxCount = 100)
  {
    Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
    std::list<std::int32_t> list;
    EXPECT_TRUE(CLoadAudioPluginAction::ReadParamsMap(clipboard, maxCount, list));
    return list;
  }
  bool CanPasteMap()
  {
    // Asks only whether the type is on the clipboard. The list itself is not read or checked
    // against a limit.
    Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
    return clipboard.CanPaste(CLoadAudioPluginAction::kParamsMapDataType, nullptr);
  }
  // Pastes (a pasted test value names no loaded plug-in, so its report box is answered).
  void Paste(bool withMap)
  {
    ExpectAlerts();
    if (withMap)
      mAction->PastePluginWithMap();
    else
      mAction->PastePlugin();
    // Drops the script if no box came up, so that it cannot answer a later one by mistake.
    Platform::AppKit::ClearModalScripts();
  }

  SAlerts mAlerts;
};

TEST_F(SlotClipboard, MapAllParamsFillsTheFreeControlsAndReportsTheShortageOnce)
{
  ASSERT_TRUE(Connect());
  Load("Delay", 5, true);
  // The slot's own entry {5,4} is given up and parameters 0 to 2 take the three controls.
  // Parameters 3 and 4 find no place, which is reported in the message string and not in a box.
  SetTable({Entry(5, 4), Entry(-1, -1)});
  mAction->MapAllParams();
  EXPECT_EQ("{5,0}{5,1}{5,2}", Describe(Table()));
  EXPECT_EQ("Not enough controls for all parameters.", Text("message"));
  EXPECT_TRUE(mAlerts.mShown.empty());
}

TEST_F(SlotClipboard, MapAllParamsLeavesOtherSlotsAlone)
{
  ASSERT_TRUE(Connect());
  Load("Delay", 2, true);
  // Control 0 belongs to slot 2 and stays as it is. The two parameters of this slot fit the two
  // controls that are left, so there is no shortage to report.
  SetTable({Entry(2, 0), Entry(5, 1)});
  mAction->MapAllParams();
  EXPECT_EQ("{2,0}{5,0}{5,1}", Describe(Table()));
  EXPECT_EQ(0u, mAlerts.mShown.size());
}

TEST_F(SlotClipboard, CopyWritesTheSlotsMappingInControlOrderAndPasteWithMapRefillsFromTheFirstControl)
{
  ASSERT_TRUE(Connect());
  Load("Delay", 6, true);
  // Slot 5 holds controls 0 and 2 with parameters 4 and 1, so the list is {4, 1}: ordered by
  // control, not by parameter. The entry of slot 3 is left out.
  SetTable({Entry(5, 4), Entry(3, 0), Entry(5, 1)});
  String("slot_custom_name").SetValue("Echo");
  mAction->CopyPlugin();
  std::list<std::int32_t> const expected = {4, 1};
  EXPECT_EQ(expected, ClipboardMap());
  ASSERT_TRUE(CanPasteMap());

  // Mappings and name are emptied first, so that what is found afterwards can only come from the
  // clipboard.
  SetTable({});
  String("slot_custom_name").SetValue("");
  Paste(true);
  // The list holds parameters without their controls, so the gap that slot 3 left is closed:
  // parameter 1 moves from control 2 to control 1.
  EXPECT_EQ("{5,4}{5,1}", Describe(Table()));
  EXPECT_EQ("Echo", Text("slot_custom_name"));
  ASSERT_EQ(1u, mAlerts.mShown.size()) << "the pasted test value has no plug-in";
}

TEST_F(SlotClipboard, ACopyWithoutMappingsLeavesPasteWithMapDisabled)
{
  ASSERT_TRUE(Connect());
  Load();
  // The first copy puts a list on the clipboard. Without it the second copy would have nothing to
  // clear, and the test would prove little.
  SetTable({Entry(5, 1)});
  mAction->CopyPlugin();
  ASSERT_TRUE(CanPasteMap());
  SetTable({Entry(2, 1)});
  mAction->CopyPlugin();
  EXPECT_FALSE(CanPasteMap()) << "the clipboard is cleared first";
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  // Only the list is gone. The slot value was copied again and can still be pasted.
  EXPECT_TRUE(clipboard.CanPasteTypedObject(IAudioPluginPropertyValue::kInterfaceID, nullptr));
}

TEST_F(SlotClipboard, CopyOfAnEmptySlotLeavesTheClipboardAlone)
{
  ASSERT_TRUE(Connect());
  Load();
  mAction->CopyPlugin();
  Clear();
  // With nothing in the slot the copy stops before it clears the clipboard, so the value from the
  // first copy survives.
  mAction->CopyPlugin();
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  EXPECT_TRUE(clipboard.CanPasteTypedObject(IAudioPluginPropertyValue::kInterfaceID, nullptr));
}

TEST_F(SlotClipboard, PasteClearsTheSlotsOldMappings)
{
  ASSERT_TRUE(Connect());
  Load();
  mAction->CopyPlugin();
  // The slot's entries on controls 0 and 2 are reset in place to {-1,-1}. The entry of slot 2
  // keeps its control, because nothing moves up.
  SetTable({Entry(5, 0), Entry(2, 1), Entry(5, 3)});
  Paste(false);
  EXPECT_EQ("{-1,-1}{2,1}{-1,-1}", Describe(Table()));
  EXPECT_NE(nullptr, dynamic_cast<CorvelTest::CTestPluginPropertyValue const*>(&Property("dsp.input_property5").GetValue()));
}

TEST_F(SlotClipboard, PasteWithoutASlotValueChangesNothing)
{
  ASSERT_TRUE(Connect());
  Load();
  SetTable({Entry(5, 0)});
  // The pasteboard was emptied in SetUp, so there is no value to paste. Called directly and not
  // through Paste, as no box is expected to need an answer.
  mAction->PastePlugin();
  EXPECT_EQ("{5,0}", Describe(Table()));
  EXPECT_NE(nullptr, mAction->GetLoadedPlugin());
}

TEST_F(SlotClipboard, AFullTableGivesParameterMappingFailed)
{
  ASSERT_TRUE(Connect());
  Load();
  // All three controls belong to other slots, so parameter 2 has nowhere to go and the table must
  // come out unchanged.
  SetTable({Entry(1, 0), Entry(2, 0), Entry(3, 0)});
  ExpectAlerts();
  mAction->ToggleParamMapping(2);
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_EQ("Parameter Mapping Failed", mAlerts.mShown[0].first);
  EXPECT_EQ("Could not map parameter: all controls are already assigned.", mAlerts.mShown[0].second);
  EXPECT_EQ("{1,0}{2,0}{3,0}", Describe(Table()));
}

TEST_F(SlotClipboard, PasteWithMapIntoAFullTableReportsTheIncompleteMapping)
{
  ASSERT_TRUE(Connect());
  Load("Delay", 4, true);
  // The copied list is {2, 3}. The table set below has a single free control, which parameter 2
  // takes, so parameter 3 is the one left over.
  SetTable({Entry(5, 2), Entry(5, 3)});
  mAction->CopyPlugin();
  SetTable({Entry(1, 0), Entry(2, 0), Entry(-1, -1)});
  // The first box reports the pasted value without a plug-in, the second the incomplete mapping.
  // That is why the check below looks at index 1.
  ExpectAlerts(2);
  mAction->PastePluginWithMap();
  EXPECT_EQ("{1,0}{2,0}{5,2}", Describe(Table()));
  ASSERT_EQ(2u, mAlerts.mShown.size());
  EXPECT_EQ("Incomplete Parameter Mapping", mAlerts.mShown[1].first);
}

// The custom name another program put on the clipboard without a terminating zero.
TEST_F(SlotClipboard, AForeignCustomNameIsReadWithinItsBytes)
{
  ASSERT_TRUE(Connect());
  Load();
  // Puts a slot value on the clipboard first. The custom name is only an extra entry beside it,
  // and a paste without a slot value would change nothing.
  mAction->CopyPlugin();
  // An array of characters and not a string literal, which would bring its own terminating zero.
  char const name[] = {'H', 'a', 'l', 'l'};
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry(CustomNameType().c_str(), name, sizeof name));
  Paste(false);
  EXPECT_EQ("Hall", Text("slot_custom_name"));

  // The name ends at the first zero within the entry, so the trailing x is not taken over.
  char const withZero[] = {'R', 'o', 0, 'x'};
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry(CustomNameType().c_str(), withZero, sizeof withZero));
  Paste(false);
  EXPECT_EQ("Ro", Text("slot_custom_name"));
}

// A "PluginParamsMap" list longer than the number of mapping controls is refused before it is read.
TEST_F(SlotClipboard, AParamsMapCountAboveTheControlsIsRefused)
{
  ASSERT_TRUE(Connect());
  Load();
  mAction->CopyPlugin();
  // A list as another program may write it: a count and that many items.
  struct SList : Serialization::ISerialize
  {
    // The count and the number of items are given separately, so a list can claim more than it
    // holds.
    SList(int count, int items) : mCount(count), mItems(items) {}
    int mCount;
    int mItems;
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
      bool result = stream.WriteInt("itemCount", mCount);
      // WriteInt stands before the && so that each item is written even after an earlier write has
      // failed, while the failure is still remembered.
      for (int i = 0; i < mItems; ++i)
        result = stream.WriteInt(("item" + std::to_string(i)).c_str(), i) && result;
      return result;
    }
  };
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  // Claims two billion items and holds one. The count has to be refused up front, before it
  // decides how much is read.
  SList const huge(2000000000, 1);
  ASSERT_TRUE(clipboard.CopyObject(huge, CLoadAudioPluginAction::kParamsMapDataType, nullptr));
  std::list<std::int32_t> list;
  EXPECT_FALSE(CLoadAudioPluginAction::ReadParamsMap(clipboard, 3, list));

  // An honest list at the boundary: four items are refused with a limit of 3 and read in full with
  // a limit of 4.
  SList const four(4, 4);
  ASSERT_TRUE(clipboard.CopyObject(four, CLoadAudioPluginAction::kParamsMapDataType, nullptr));
  EXPECT_FALSE(CLoadAudioPluginAction::ReadParamsMap(clipboard, 3, list));
  EXPECT_TRUE(CLoadAudioPluginAction::ReadParamsMap(clipboard, 4, list));
  EXPECT_EQ(4u, list.size());

  // The four-item list is still on the clipboard and the slot has three mapping controls, so the
  // paste refuses the whole list. It does not map the first three.
  SetTable({});
  Paste(true);
  EXPECT_EQ("", Describe(Table())) << "a list longer than the controls maps nothing";
}

// Any program can write the clipboard: a pasted VST 2 slot naming a bundle outside the plug-in folders is
// not loaded and stays missing.
TEST_F(SlotClipboard, APastedSlotNamingABundleOutsideThePluginFoldersStaysMissing)
{
  using Audio::VSTHost::CVSTPluginPropertyValue;
  // Without this the clipboard could not create a VST 2 value from the class identifier in the
  // text below.
  Runtime::RegisterObjectClass(CVSTPluginPropertyValue::kClassID, IAudioPluginPropertyValue::kInterfaceID,
                               &Runtime::TObjectFactory<CVSTPluginPropertyValue, IAudioPluginPropertyValue>::Instance());
  ASSERT_TRUE(Connect());
  // The path is given without an extension. The value adds .vst itself, as the path checked below
  // shows.
  std::string const bundle = std::string(CORVEL_TEST_VST_FOLDER) + "/Foo";
  // Written by hand the way another program could do it: DataType names the class to create, and
  // the Data element carries that object's attributes.
  std::string const xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData DataType=\"" +
                          std::string(CVSTPluginPropertyValue::kClassID) + "\"><Data type=\"vst\" path=\"" + bundle +
                          "\" pluginID=\"0\" savedState=\"0\"><ioMap inputsCount=\"-1\" outputsCount=\"-1\"/></Data>"
                          "</ClipboardData>";
  // The type name is made of prefix, separator and interface identifier. The class is found in the
  // data, not in the type.
  std::string const type = std::string(Serialization::CObjectClipboard::kTypePrefix) +
                           Serialization::CObjectClipboard::kTypeSeparator + IAudioPluginPropertyValue::kInterfaceID;
  // The size includes the terminating zero of the text.
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry(type.c_str(), xml.c_str(), xml.size() + 1));
  Paste(false);
  auto const* value = dynamic_cast<CVSTPluginPropertyValue const*>(&Property("dsp.input_property5").GetValue());
  ASSERT_NE(nullptr, value) << "the slot value is pasted";
  EXPECT_EQ(bundle + ".vst", value->GetPath().GetText());
  // The value stays in the slot with its path, so the user can see what is missing, but no plug-in
  // is created from it.
  EXPECT_EQ(nullptr, mAction->GetLoadedPlugin());
  EXPECT_EQ("Plug-In Missing!", Text("slot_name"));
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_NE(std::string::npos, mAlerts.mShown[0].second.find(bundle + ".vst")) << mAlerts.mShown[0].second;
}

} // namespace
} // namespace CLoadAudioPluginActionClipboardTestUnit
