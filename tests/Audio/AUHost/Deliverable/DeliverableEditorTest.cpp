// The stereo deliverable in a band slot of the product's stereo processor shows its own editor through the
// Audio Unit editor adapter: its Cocoa view bundle's view, at the skin's size, in the parent view; Close
// takes it away and the size returns to (0, 0).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Audio/AUHost/Deliverable/DeliverableTestSupport.h"
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "CorvelExt/Deliverables/DeliverableTestSupport.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/PluginsFilters/TolvaneTestSupport.h"

namespace DeliverableEditorTestUnit {
namespace {

using namespace Corvel::Audio;
using DeliverableTestSupport::DefaultSkinSize;

class CDeliverableEditorTest : public CorvelTest::AUHostTest::CDeliverablesTest
{
};

TEST_F(CDeliverableEditorTest, TheSlotsEditorOpensThroughTheViewBundleAtTheSkinsSize)
{
  PluginsFilters::CStereoTolvaneMixer mixer;
  TolvaneTest::CHost host(mixer, 48000.0, 256, 2, 2);
  auto* value = new AUHost::CAUPluginPropertyValue();
  ASSERT_TRUE(value->LoadPlugin(MakeFourCharCode("aumf"), MakeFourCharCode("TvSt"), MakeFourCharCode("Qvra"),
                                "QV Tolvane Mixer 2 (Stereo)"));
  value->Init(CorvelTest::BandSlotSettings(48000.0, 256, 2));
  CorvelTest::InstallInBandSlot(mixer, host.GetValues(), 0, value);

  Plugin::IPluginEditor* const editor = value->GetAdapter()->GetEditor();
  ASSERT_NE(nullptr, editor) << "the unit names its Cocoa view";
  id const window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 800, 600), NSTitledWindowMask);
  id const parent = ObjCSend<id>(window, "contentView");
  int width = 0, height = 0;
  ASSERT_TRUE(DefaultSkinSize(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo", width, height));
  ASSERT_TRUE(editor->Open(parent));
  EXPECT_EQ(width, editor->GetSize().GetWidth());
  EXPECT_EQ(height, editor->GetSize().GetHeight());
  editor->Idle();
  EXPECT_EQ(width, editor->GetSize().GetWidth());

  // Closing takes the view from the parent, which closes the unit's editor; opening again works.
  editor->Close();
  EXPECT_EQ(0, editor->GetSize().GetWidth());
  EXPECT_EQ(0, editor->GetSize().GetHeight());
  ASSERT_TRUE(editor->Open(parent));
  EXPECT_EQ(height, editor->GetSize().GetHeight());
  editor->Close();
  objc_release(window);
}

} // namespace
} // namespace DeliverableEditorTestUnit
