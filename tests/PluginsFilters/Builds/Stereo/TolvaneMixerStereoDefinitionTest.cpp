/*
 * Runs the shared product definition checks with the stereo build's values, among them 66 input
 * parameters and its own view bundle.
 */
#include "PluginsFilters/Builds/ProductDefinitionChecks.h"

namespace {

TEST(TolvaneMixerStereoDefinitionTest, IdentityHooksAndSharedStatics)
{
  TolvaneTest::CheckProductDefinition({"TolvaneMixerStereo", "QV Tolvane Mixer 2 (Stereo)", "Stereo",
                                       "QVTolvaneMixer2StereoCocoaUI_ViewFactory",
                                       "QVTolvaneMixer2StereoCocoaUI.bundle", "Spectrum Shaper", 66});
}

} // namespace
