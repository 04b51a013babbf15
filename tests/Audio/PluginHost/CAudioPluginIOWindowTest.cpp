// The hosted plug-in's audio I/O window, headless: its lists, rows and buttons driven as the user would,
// through the pop-up menus and keys of the AppKit stand-in.

#include "Corvel/Audio/PluginHost/CAudioPluginIOWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Layout/ILayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace CAudioPluginIOWindowTestUnit {
namespace {

using namespace Corvel;
using Audio::PluginHost::CAudioPluginIOWindow;

// The item texts of a native pop-up list, read from its menu.
std::vector<std::string> ItemsOf(GUI::IWidget* list)
{
  // The script has to be queued before the click, because the click opens the menu and returns
  // only when it has closed. The script runs while the menu is open, copies the titles into items
  // and dismisses it, so nothing is chosen and the list keeps its selection.
  std::vector<std::string> items;
  Platform::AppKit::PushModalScript(
      [](id window, void* context) {
        std::vector<Platform::AppKit::SMenuItemInfo> infos;
        Platform::AppKit::GetMenuInfo(window, infos);
        for (auto const& info : infos)
          static_cast<std::vector<std::string>*>(context)->push_back(info.mTitle);
        Platform::AppKit::DismissMenu(window);
      },
      &items);
  ObjCSend<void, id>(static_cast<id>(list->GetNativeHandle()), "performClick:", nullptr);
  return items;
}

// Reads the title the native button shows, so a check on it covers the display and not just the
// map behind it.
std::string Selected(GUI::IWidget* list)
{
  return Platform::AppKit::GetPopUpButtonTitle(static_cast<id>(list->GetNativeHandle()));
}

// Picks item index of the list as the user does.
void Pick(GUI::IWidget* list, int index)
{
  // Static because a lambda without captures, as needed for a plain function pointer, can still
  // use it. The click below runs the script before returning, so the next call may overwrite the
  // value.
  static int chosen;
  chosen = index;
  Platform::AppKit::PushModalScript(
      [](id window, void*) { Platform::AppKit::ChooseMenuItem(window, {chosen}); }, nullptr);
  ObjCSend<void, id>(static_cast<id>(list->GetNativeHandle()), "performClick:", nullptr);
}

// Gives an empty text when the widget is not an adapter around a text widget, so a wrong widget
// fails the comparison instead of crashing.
std::string LabelText(GUI::IWidget* host)
{
  auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(host);
  auto* text = adapter != nullptr ? dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(adapter->GetLightWidget())
                                  : nullptr;
  return text != nullptr ? text->GetTextValue().GetValue() : "";
}

class CAudioPluginIOWindowTest : public ::testing::Test
{
protected:
  CAudioPluginIOWindowTest() { Platform::AppKit::SetHeadless(true); }
  // Drops scripts a failed test left in the queue, which would otherwise run in the next test's
  // first menu.
  ~CAudioPluginIOWindowTest() override { Platform::AppKit::ClearModalScripts(); }
};

TEST_F(CAudioPluginIOWindowTest, AnAutomaticMapOffersTheCountsAndShowsNoRows)
{
  CorvelTest::CTestAudioProcessor processor(2, 2);
  Audio::DSP::CProcessorIOMap map;
  CAudioPluginIOWindow window(&map, &processor, 2, 2);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  // Item 0 is automatic and item n + 1 stands for a count of n, up to what the plug-in has. Picks
  // by index in the tests below rely on this order.
  EXPECT_EQ((std::vector<std::string>{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs"}),
            ItemsOf(window.GetInputsCountList()));
  EXPECT_EQ((std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}),
            ItemsOf(window.GetOutputsCountList()));
  EXPECT_EQ("Automatic (2)", Selected(window.GetInputsCountList()));
  // With an automatic count there is no channel to assign, so labels and rows stay hidden although
  // the rows exist.
  EXPECT_FALSE(window.GetInputsLabelCell()->IsDisplayed());
  EXPECT_FALSE(window.GetOutputsLabelCell()->IsDisplayed());
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_FALSE(window.GetInputRowCell(i)->IsDisplayed()) << i;
    EXPECT_FALSE(window.GetOutputRowCell(i)->IsDisplayed()) << i;
  }
  window.Destroy();
}

TEST_F(CAudioPluginIOWindowTest, CountsShowRowsOnTheIdentityAndChannelsAreStored)
{
  CorvelTest::CTestAudioProcessor processor(2, 2);
  Audio::DSP::CProcessorIOMap map;
  // The plug-in has two channels each way but the strip has four. The count lists follow the
  // plug-in, while the channel lists in the rows follow the strip.
  CAudioPluginIOWindow window(&map, &processor, 4, 4);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  // Taken while no rows are shown, to compare with the height once two have appeared.
  const Core::C2DSize before = window.GetSize();

  Pick(window.GetInputsCountList(), 3);  // "2 Inputs"
  EXPECT_EQ(2, map.GetInputsCount());
  // Choosing an input count leaves the outputs automatic, which the map stores as -1.
  EXPECT_EQ(-1, map.GetOutputsCount());
  EXPECT_TRUE(window.GetInputsLabelCell()->IsDisplayed());
  ASSERT_TRUE(window.GetInputRowCell(0)->IsDisplayed());
  ASSERT_TRUE(window.GetInputRowCell(1)->IsDisplayed());
  // Labels and channel names count from 1, rows and stored channels from 0. A new row starts on
  // the channel with its own index.
  EXPECT_EQ("01.", LabelText(window.GetInputRowLabel(0)));
  EXPECT_EQ("02.", LabelText(window.GetInputRowLabel(1)));
  EXPECT_EQ("Channel 1", Selected(&window.GetInputList(0)));
  EXPECT_EQ("Channel 2", Selected(&window.GetInputList(1)));
  EXPECT_EQ((std::vector<std::string>{"None", "Channel 1", "Channel 2", "Channel 3", "Channel 4"}),
            ItemsOf(&window.GetInputList(0)));
  EXPECT_GT(window.GetSize().mHeight, before.mHeight) << "the window grows with the rows";

  Pick(window.GetInputsCountList(), 2);  // "1 Input"
  EXPECT_EQ(1, map.GetInputsCount());
  EXPECT_TRUE(window.GetInputRowCell(0)->IsDisplayed());
  // Row 1 is hidden again, while row 0 keeps its channel.
  EXPECT_FALSE(window.GetInputRowCell(1)->IsDisplayed());
  EXPECT_EQ("Channel 1", Selected(&window.GetInputList(0)));

  // Item 0 is "None" and stored as -1; item n is stored as channel n - 1, so "Channel 3" is item 3
  // and channel 2.
  const struct
  {
    char const* name;
    int item;
    int channel;
  } picks[] = {{"None", 0, -1}, {"Channel 3", 3, 2}, {"Channel 1", 1, 0}};
  for (auto const& pick : picks)
  {
    Pick(&window.GetInputList(0), pick.item);
    EXPECT_EQ(pick.channel, map.GetInputChannel(0)) << pick.name;
  }

  Pick(window.GetOutputsCountList(), 3);  // "2 Outputs"
  // Item 4 is "Channel 4", stored as 3. Output 0 was not touched and must still be on channel 0.
  Pick(&window.GetOutputList(1), 4);
  EXPECT_EQ(3, map.GetOutputChannel(1));
  EXPECT_EQ(0, map.GetOutputChannel(0));
  window.Destroy();
}

// "2 Inputs" chosen on an automatic map shows the two input rows at once: the window and its rows are laid
// out as in a window opened on a map of two inputs.
TEST_F(CAudioPluginIOWindowTest, ChoosingInputsOnAnAutomaticMapLaysOutTheirRowsAtOnce)
{
  CorvelTest::CTestAudioProcessor processor(2, 2);
  Audio::DSP::CProcessorIOMap chosen;
  CAudioPluginIOWindow window(&chosen, &processor, 2, 2);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  Pick(window.GetInputsCountList(), 3);  // "2 Inputs"
  ASSERT_EQ(2, chosen.GetInputsCount());

  Audio::DSP::CProcessorIOMap opened;
  // Set before the window is created, so this window lays out its rows on opening and serves as
  // the reference for the one changed by a pick.
  opened.SetInputsCount(2);
  CAudioPluginIOWindow reopened(&opened, &processor, 2, 2);
  ASSERT_TRUE(reopened.Create(static_cast<void*>(nullptr)));
  EXPECT_EQ(reopened.GetSize(), window.GetSize());
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_TRUE(window.GetInputRowCell(i)->IsDisplayed());
    // A row can be marked as displayed and still have no height if the layout did not run again
    // after the pick.
    EXPECT_GT(window.GetInputRowCell(i)->GetSize().mHeight, 0);
    EXPECT_EQ(reopened.GetInputRowCell(i)->GetSize(), window.GetInputRowCell(i)->GetSize());
    EXPECT_EQ(reopened.GetInputRowCell(i)->GetPosition().mY, window.GetInputRowCell(i)->GetPosition().mY);
    EXPECT_EQ(reopened.GetInputList(i).GetPosition().mX, window.GetInputList(i).GetPosition().mX);
    EXPECT_EQ(reopened.GetInputList(i).GetPosition().mY, window.GetInputList(i).GetPosition().mY);
    EXPECT_EQ(reopened.GetInputList(i).GetSize(), window.GetInputList(i).GetSize());
  }
  reopened.Destroy();
  window.Destroy();
}

TEST_F(CAudioPluginIOWindowTest, AChannelBeyondTheStripShowsNoneAndKeepsItsValue)
{
  CorvelTest::CTestAudioProcessor processor(1, 1);
  Audio::DSP::CProcessorIOMap map;
  map.SetInputsCount(1);
  // Channel 7 does not exist on a strip of two. The list can only show "None", but opening the
  // window must not write that back, or the assignment would be lost for a wider strip.
  map.SetInputChannel(0, 7);
  CAudioPluginIOWindow window(&map, &processor, 2, 2);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  EXPECT_EQ("None", Selected(&window.GetInputList(0)));
  EXPECT_EQ(7, map.GetInputChannel(0));
  // The count in brackets appears only while the map is automatic; with a fixed count the item is
  // plain "Automatic".
  EXPECT_EQ("Automatic", ItemsOf(window.GetInputsCountList()).front()) << "a custom map's first item";
  EXPECT_EQ("1 Input", Selected(window.GetInputsCountList()));
  window.Destroy();
}

TEST_F(CAudioPluginIOWindowTest, APlugInWithoutInputsOffersOnlyAutomaticAndNone)
{
  CorvelTest::CTestAudioProcessor processor(0, 2);
  Audio::DSP::CProcessorIOMap map;
  CAudioPluginIOWindow window(&map, &processor, 2, 2);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  // Zero is still a valid fixed count, so the list has two items even for a plug-in with no
  // inputs.
  EXPECT_EQ((std::vector<std::string>{"Automatic (0)", "0 Inputs"}), ItemsOf(window.GetInputsCountList()));
  EXPECT_FALSE(window.GetInputsLabelCell()->IsDisplayed());
  window.Destroy();
}

TEST_F(CAudioPluginIOWindowTest, ManyInputsFlowIntoFurtherColumnsPast420Pixels)
{
  CorvelTest::CTestAudioProcessor processor(24, 2);
  Audio::DSP::CProcessorIOMap map;
  map.SetInputsCount(24);
  CAudioPluginIOWindow window(&map, &processor, 24, 24);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  // Collects the distinct x positions of the rows, which gives the number of columns. lowest
  // tracks the bottom edge of the lowest row.
  std::set<int> columns;
  int lowest = 0;
  for (int i = 0; i < 24; ++i)
  {
    GUI::IWidget& list = window.GetInputList(i);
    ASSERT_TRUE(window.GetInputRowCell(i)->IsDisplayed()) << i;
    EXPECT_TRUE(list.IsVisible()) << i;
    columns.insert(window.GetInputRowCell(i)->GetPosition().mX);
    const Core::C2DPoint position = window.GetInputRowCell(i)->GetPosition();
    lowest = std::max(lowest, position.mY + window.GetInputRowCell(i)->GetSize().mHeight);
  }
  // A single column could hold 24 rows within 420 pixels only if each were 17 pixels high or less.
  EXPECT_GE(columns.size(), 2u);
  EXPECT_LE(lowest, 420);
  // The height is taken from the row itself, so what this pins down is the width of 140.
  EXPECT_EQ(Core::C2DSize(140, window.GetInputRowCell(0)->GetSize().mHeight), window.GetInputRowCell(0)->GetSize());
  window.Destroy();
}

// One way to close the window. act is a plain function pointer, so the lambdas in the table cannot
// capture, and accepted is the result expected from ShowModal.
struct SModalCase
{
  char const* name;
  void (*act)(id window, void* context);
  bool accepted;
};

TEST_F(CAudioPluginIOWindowTest, OkAcceptsCancelEscapeAndTheCloseBoxDoNotReturnPressesOk)
{
  // Static so that the lambdas can reach them without captures. Both are set again for each case;
  // current points to a window that lives for one pass of the loop only.
  static CAudioPluginIOWindow* current;
  static void (*act)(id window, void* context);
  const SModalCase cases[] = {
      {"Ok", [](id, void*) { current->GetOkButton().Click(); }, true},
      {"Cancel", [](id, void*) { current->GetCancelButton().Click(); }, false},
      {"Escape", [](id window, void*) { Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\x1b", 53, 0); }, false},
      {"close box", [](id window, void*) { ObjCSend<void, id>(window, "performClose:", nullptr); }, false},
      {"Return", [](id window, void*) { Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\r", 36, 0); }, true},
  };
  for (SModalCase const& c : cases)
  {
    CorvelTest::CTestAudioProcessor processor(2, 2);
    Audio::DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window(&map, &processor, 2, 2);
    current = &window;
    act = c.act;
    // The user sets 1 input, then closes the window.
    Platform::AppKit::PushModalScript(
        [](id window, void*) {
          // Pick queues a script of its own while this one is running, and that script is used up
          // by the menu it opens. Item 2 is "1 Input". The edit comes before closing, so each case
          // ends with a changed map.
          Pick(current->GetInputsCountList(), 2);
          act(window, nullptr);
        },
        nullptr);
    // Blocks until the script queued above has closed the window, so the script must be pushed
    // first; without it the call would have nothing to end it.
    EXPECT_EQ(c.accepted, window.ShowModal(nullptr, 0)) << c.name;
    // The native window must be gone after the modal run, whichever way it was closed.
    EXPECT_EQ(nullptr, window.GetNativeHandle()) << c.name;
    EXPECT_EQ(1, map.GetInputsCount()) << c.name << ": the caller's copy holds the edit either way";
    // Both the outer script and the one from Pick must have run. The clearing below keeps a
    // leftover from a failed case out of the next.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << c.name;
    Platform::AppKit::ClearModalScripts();
  }
}

} // namespace
} // namespace CAudioPluginIOWindowTestUnit
