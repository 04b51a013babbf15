/*
 * Opens the general settings pane on a native parent in headless AppKit, drives it with clicks,
 * then compares the model values, the text in the fields and the enabled state of the controls.
 * The fixture owns the parent and the path value, and each test owns the flag or rate it passes to
 * Open, so these outlive the pane that edits them. Answers for the file panel are queued ahead of
 * the click that opens it.
 */
#include "Corvel/Audio/Plugin/GUI/CGeneralSettingsPane.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "Platform/AppKit/FilePanels.h"

namespace CGeneralSettingsPaneTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

class GeneralSettingsPaneTest : public ::testing::Test
{
protected:
  GeneralSettingsPaneTest()
  {
    Platform::AppKit::SetHeadless(true);
    // Modal scripts are state outside the fixture, so they are cleared before and after each test;
    // a leftover one could answer a modal run in a later test.
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    mPath.SetValue("/skins/missing.xml");
  }
  ~GeneralSettingsPaneTest() override { Platform::AppKit::ClearModalScripts(); }

  // A null pointer leaves the matching control out: no flag means no global skin check box, no
  // rate means no refresh rate box. Both may be null, as in the browse test.
  std::unique_ptr<CGeneralSettingsPane> Open(CGeneralSettingsPane::FlagValue* useGlobal,
                                             CGeneralSettingsPane::RateValue* rate)
  {
    std::unique_ptr<CGeneralSettingsPane> pane(new CGeneralSettingsPane(mPath, useGlobal, rate));
    pane->SetSize(Core::C2DSize(685, 510));
    EXPECT_TRUE(pane->Create(mParent.Get()));
    return pane;
  }

  FineEditTestSupport::SNativeParent mParent;
  DataModel::CCaptureText mPath;
};

TEST_F(GeneralSettingsPaneTest, PresetPageDisablesThePathWhileTheGlobalSkinIsUsed)
{
  CGeneralSettingsPane::FlagValue useGlobal(false);
  std::unique_ptr<CGeneralSettingsPane> pane = Open(&useGlobal, nullptr);
  EXPECT_EQ(pane->GetRefreshRateBox(), nullptr);
  ASSERT_NE(pane->GetUseGlobalSkinBox(), nullptr);
  EXPECT_TRUE(pane->GetPathBox().IsEnabled());
  EXPECT_TRUE(pane->GetBrowseButton().IsEnabled());
  EXPECT_EQ(FieldText(&pane->GetPathBox()), "/skins/missing.xml");

  Click(pane->GetUseGlobalSkinBox());
  EXPECT_TRUE(useGlobal.GetValue());
  EXPECT_FALSE(pane->GetPathBox().IsEnabled());
  EXPECT_FALSE(pane->GetBrowseButton().IsEnabled());
  EXPECT_EQ(FieldText(&pane->GetPathBox()), "/skins/missing.xml");
  EXPECT_STREQ(mPath.GetValue(), "/skins/missing.xml");

  Click(pane->GetUseGlobalSkinBox());
  EXPECT_TRUE(pane->GetPathBox().IsEnabled());
  EXPECT_TRUE(pane->GetBrowseButton().IsEnabled());
}

TEST_F(GeneralSettingsPaneTest, GlobalPageShowsTheRefreshRateWithoutDecimals)
{
  CGeneralSettingsPane::RateValue rate(20.0);
  std::unique_ptr<CGeneralSettingsPane> pane = Open(nullptr, &rate);
  EXPECT_EQ(pane->GetUseGlobalSkinBox(), nullptr);
  ASSERT_NE(pane->GetRefreshRateBox(), nullptr);
  EXPECT_EQ(FieldText(pane->GetRefreshRateBox()), "20");
  EXPECT_EQ(pane->GetRefreshRateBox()->GetSize().mWidth, 35);
  // Changing the value alone refreshes the field, and the text is rounded, not cut: 42.7 shows as
  // 43, where truncation would give 42.
  rate.SetValue(42.7);
  EXPECT_EQ(FieldText(pane->GetRefreshRateBox()), "43");
  EXPECT_TRUE(pane->GetPathBox().IsEnabled());
  EXPECT_TRUE(pane->GetBrowseButton().IsEnabled());
}

TEST_F(GeneralSettingsPaneTest, BrowsePreselectsOnlyAnExistingFileAndKeepsThePathOnCancel)
{
  std::string const existing = ::testing::TempDir() + "general_pane_skin.xml";
  std::FILE* file = std::fopen(existing.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("<SKIN/>", file);
  std::fclose(file);

  std::unique_ptr<CGeneralSettingsPane> pane = Open(nullptr, nullptr);
  struct SCase
  {
    std::string mPath;
    bool mPreselected;
  };
  // Only the third path names a file on disk, written just above, so it alone is expected to be
  // preselected.
  SCase const cases[] = {{"", false}, {"/skins/missing.xml", false}, {existing, true}};
  for (SCase const& c : cases)
  {
    mPath.SetValue(c.mPath.c_str());
    // Forgets the previous panel, so the check below proves that this click opened one.
    Platform::AppKit::ResetFilePanelInfo();
    // A null answer acts as Cancel. It has to be queued before the click, because the click runs
    // the panel to its end.
    Platform::AppKit::PushFilePanelAnswer(nullptr);
    Click(&pane->GetBrowseButton());
    Platform::AppKit::SFilePanelInfo info;
    ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info)) << "'" << c.mPath << "'";
    EXPECT_TRUE(info.mOpen);
    EXPECT_EQ(info.mHasFile, c.mPreselected) << "'" << c.mPath << "'";
    EXPECT_EQ(std::string(mPath.GetValue()), c.mPath) << "a cancel keeps the path";
  }

  Platform::AppKit::PushFilePanelAnswer("/skins/picked.xml");
  Click(&pane->GetBrowseButton());
  EXPECT_STREQ(mPath.GetValue(), "/skins/picked.xml");
  EXPECT_EQ(FieldText(&pane->GetPathBox()), "/skins/picked.xml");
  std::remove(existing.c_str());
}

} // namespace
} // namespace CGeneralSettingsPaneTestUnit
