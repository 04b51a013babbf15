/*
 * Checks the pane that edits one MIDI CC setting per parameter, for both the input and the output
 * direction. Rows are numbered from 0, and row -1 is the master row, whose controls write to the
 * rows below it. Tests act through clicks and list choices, or change the message, a setting or
 * the use-global value directly, and then compare the settings with what the controls show. The
 * message, parameters and settings belong to the fixture, so they outlive each pane.
 */
#include "Corvel/Audio/Plugin/GUI/CMIDICCSettingsPane.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"

namespace CMIDICCSettingsPaneTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

class MIDICCSettingsPaneTest : public ::testing::Test
{
protected:
  MIDICCSettingsPaneTest()
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    mParams.Add("B1 Gain", -24.0, 12.0, "dB");
    mParams.Add("B2 Gain", -24.0, 12.0, "dB");
    mParams.Add("B3 Mute", 0.0, 1.0);
    // Four settings for three parameters: the last one has no row, which lets a test prove that it
    // stays untouched. The values differ per setting, for example setting 2 has channel 4, number
    // 12 and curve 2, so a mixed-up row shows.
    for (int i = 0; i < 4; ++i)
    {
      mOwnedSettings.emplace_back(new CMIDICCSetting);
      mOwnedSettings.back()->SetChannel(i + 2);
      mOwnedSettings.back()->SetNumber(10 + i);
      mOwnedSettings.back()->SetCurve(i);
      mSettings.mItems.push_back(mOwnedSettings.back().get());
    }
  }
  ~MIDICCSettingsPaneTest() override { Platform::AppKit::ClearModalScripts(); }

  std::unique_ptr<CMIDICCSettingsPane> Open(bool output, CMIDICCSettingsPane::UseGlobalValue* useGlobal = nullptr)
  {
    std::unique_ptr<CMIDICCSettingsPane> pane(new CMIDICCSettingsPane(mMessage, mParams.mList, mSettings, useGlobal));
    pane->SetOutput(output);
    pane->SetSize(Core::C2DSize(685, 510));
    EXPECT_TRUE(pane->Create(mParent.Get()));
    return pane;
  }
  CMIDICCSetting& Setting(int i) { return *mOwnedSettings[static_cast<size_t>(i)]; }

  FineEditTestSupport::SNativeParent mParent;
  CMIDICCMessage mMessage;
  SParams mParams;
  // Owns the settings; mSettings below holds bare pointers to the same objects. With unique_ptr
  // their addresses stay the same when the vector grows.
  std::vector<std::unique_ptr<CMIDICCSetting>> mOwnedSettings;
  TPtrVector<IMIDICCSetting> mSettings;
};

TEST_F(MIDICCSettingsPaneTest, ColumnsChannelRangesAndResponseNamesFollowTheDirection)
{
  struct SCase
  {
    bool mOutput;
    size_t mColumns;
    char const* mChannelHeader;
    char const* mMasterChannel;
    char const* mItem0;
    char const* mItem12;
  };
  // Output has one more column ahead of the channel, which moves the channel header from index 3
  // to 4. The curve names run in opposite order: curve 0 reads "Fast 5" for input but "Slow 5" for
  // output.
  SCase const cases[] = {{false, 11, "Channel/(0-16)", "0", "Fast 5", "Slow 5"},
                         {true, 12, "Channel/(1-16)", "1", "Slow 5", "Fast 5"}};
  for (SCase const& c : cases)
  {
    std::unique_ptr<CMIDICCSettingsPane> pane = Open(c.mOutput);
    std::string const page = c.mOutput ? "output" : "input";
    std::vector<std::string> const& columns = pane->GetHeaderColumns();
    ASSERT_EQ(columns.size(), c.mColumns) << page;
    EXPECT_EQ(columns[0], "Parameter Name");
    EXPECT_EQ(columns[c.mOutput ? 4 : 3], c.mChannelHeader) << page;
    EXPECT_EQ(c.mOutput, pane->GetRow(-1).mAutom != nullptr) << page;
    EXPECT_EQ(FieldText(pane->GetRow(-1).mChannel), c.mMasterChannel) << page;
    EXPECT_EQ(ListTitle(pane->GetRow(-1).mCurve), "Linear") << page << ": the master starts at curve 6";
    auto* list = pane->GetRow(0).mCurve;
    Setting(0).SetCurve(0);
    EXPECT_EQ(ListTitle(list), c.mItem0) << page;
    Setting(0).SetCurve(12);
    EXPECT_EQ(ListTitle(list), c.mItem12) << page;
    // Curve 6 lies midway between 0 and 12, so reversing the order leaves it in place and both
    // directions show "Linear".
    Setting(0).SetCurve(6);
    EXPECT_EQ(ListTitle(list), "Linear") << page;
  }
}

TEST_F(MIDICCSettingsPaneTest, OpeningChangesNoRowAndMastersSetEveryRow)
{
  std::unique_ptr<CMIDICCSettingsPane> pane = Open(true);
  ASSERT_EQ(pane->GetRowCount(), 3) << "extra settings are ignored";
  // The fixture's values must survive opening. None of them matches the master's start, channel 1
  // and curve 6, so a master that wrote its own values while being created would be caught here.
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(Setting(i).GetChannel(), i + 2) << "row " << i;
    EXPECT_EQ(Setting(i).GetCurve(), i) << "row " << i;
    EXPECT_FALSE(Setting(i).IsMidiEnabled()) << "row " << i;
  }
  Click(pane->GetRow(-1).mMidi);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(Setting(i).IsMidiEnabled()) << "row " << i;
    EXPECT_TRUE(ButtonOn(pane->GetRow(i).mMidi)) << "row " << i;
  }
  EXPECT_FALSE(Setting(3).IsMidiEnabled()) << "the setting without a parameter is not touched";

  // "Linear" is already shown by the master: picking it again still applies it.
  int const linearItem = 12 - 6;
  // Output lists the curves in reverse, so curve 6 sits at item 12 - 6 = 6. Rows 0 to 2 held
  // curves 0, 1 and 2 until now, so reading 6 proves the write.
  Choose(pane->GetRow(-1).mCurve, linearItem);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Setting(i).GetCurve(), 6) << "row " << i;
  EXPECT_EQ(Setting(3).GetCurve(), 3);
}

TEST_F(MIDICCSettingsPaneTest, LearnTakesTheLastMessageAndOnlyOneRowLearns)
{
  // The message has its values before the pane exists, so the first Learn click has to read them
  // itself instead of waiting for a change.
  mMessage.SetChannel(5);
  mMessage.SetControllerNumber(33);
  std::unique_ptr<CMIDICCSettingsPane> pane = Open(false);
  Click(pane->GetRow(0).mLearn);
  EXPECT_EQ(Setting(0).GetChannel(), 5) << "taken at once";
  EXPECT_EQ(Setting(0).GetNumber(), 33);
  EXPECT_EQ(FieldText(pane->GetRow(0).mNumber), "33");

  // Learning moves to row 2 and must release row 0, both its button and its value; otherwise the
  // next message would overwrite 5 and 33.
  Click(pane->GetRow(2).mLearn);
  EXPECT_FALSE(ButtonOn(pane->GetRow(0).mLearn));
  EXPECT_DOUBLE_EQ(pane->GetRow(0).mLearnValue->GetValue(), 0.0);
  mMessage.SetChannel(7);
  mMessage.SetControllerNumber(44);
  EXPECT_EQ(Setting(0).GetChannel(), 5) << "row 1 keeps what it took";
  EXPECT_EQ(Setting(0).GetNumber(), 33);
  EXPECT_EQ(Setting(2).GetChannel(), 7);
  EXPECT_EQ(Setting(2).GetNumber(), 44);
  EXPECT_EQ(Setting(1).GetNumber(), 11) << "a row that never learnt";

  // A second click ends learning, so number 45 does not reach the row and 44 stays.
  Click(pane->GetRow(2).mLearn);
  mMessage.SetControllerNumber(45);
  EXPECT_EQ(Setting(2).GetNumber(), 44) << "Learn off";
}

TEST_F(MIDICCSettingsPaneTest, UseGlobalDisablesEveryMasterAndRowControl)
{
  CMIDICCSettingsPane::UseGlobalValue useGlobal(false);
  std::unique_ptr<CMIDICCSettingsPane> pane = Open(true, &useGlobal);
  ASSERT_NE(pane->GetUseGlobalBox(), nullptr);
  // Pairs each control with a label for failure messages. The pane is opened for output because
  // mAutom is null for input, and the checks dereference each pointer. The master row gives four
  // entries, a normal row eight.
  auto controls = [&]() {
    std::vector<std::pair<std::string, Core::IEnable*>> all;
    for (int i = -1; i < pane->GetRowCount(); ++i)
    {
      CMIDICCSettingsPane::SRow const& row = pane->GetRow(i);
      std::string const prefix = "row " + std::to_string(i) + " ";
      all.emplace_back(prefix + "autom", row.mAutom);
      all.emplace_back(prefix + "midi", row.mMidi);
      all.emplace_back(prefix + "channel", row.mChannel);
      all.emplace_back(prefix + "curve", row.mCurve);
      if (i >= 0)
      {
        all.emplace_back(prefix + "cc", row.mNumber);
        all.emplace_back(prefix + "learn", row.mLearn);
        all.emplace_back(prefix + "min", row.mMin);
        all.emplace_back(prefix + "max", row.mMax);
      }
    }
    return all;
  };
  for (auto const& control : controls())
    EXPECT_TRUE(control.second->IsEnabled()) << control.first;
  Click(pane->GetUseGlobalBox());
  EXPECT_TRUE(useGlobal.GetValue());
  for (auto const& control : controls())
    EXPECT_FALSE(control.second->IsEnabled()) << control.first;
  // Writes the value directly, not through the check box, to show that the pane follows the value
  // itself.
  useGlobal.SetValue(false);
  for (auto const& control : controls())
    EXPECT_TRUE(control.second->IsEnabled()) << control.first;
  EXPECT_TRUE(pane->GetUseGlobalBox()->IsEnabled());
}

TEST_F(MIDICCSettingsPaneTest, WithoutAUseGlobalValueThereIsNoCheckBox)
{
  std::unique_ptr<CMIDICCSettingsPane> pane = Open(false);
  EXPECT_EQ(pane->GetUseGlobalBox(), nullptr);
  EXPECT_TRUE(pane->GetRow(0).mMidi->IsEnabled());
}

} // namespace
} // namespace CMIDICCSettingsPaneTestUnit
