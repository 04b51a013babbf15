/*
 * Runs the shared product definition checks with the dual build's values, among them 92 input
 * parameters and its own filter description.
 */
#include "PluginsFilters/Builds/ProductDefinitionChecks.h"

namespace {

TEST(TolvaneMixerDualDefinitionTest, IdentityHooksAndSharedStatics)
{
  TolvaneTest::CheckProductDefinition({"TolvaneMixerDual", "QV Tolvane Mixer 2 (Dual)", "Dual",
                                       "QVTolvaneMixer2DualCocoaUI_ViewFactory", "QVTolvaneMixer2DualCocoaUI.bundle",
                                       "Dual Channels Spectrum Shaper", 92});
}

} // namespace
