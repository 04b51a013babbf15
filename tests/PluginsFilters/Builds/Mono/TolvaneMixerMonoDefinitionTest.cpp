/*
 * Runs the shared product definition checks with the mono build's values, among them 51 input
 * parameters and its own view bundle.
 */
#include "PluginsFilters/Builds/ProductDefinitionChecks.h"

namespace {

TEST(TolvaneMixerMonoDefinitionTest, IdentityHooksAndSharedStatics)
{
  TolvaneTest::CheckProductDefinition({"TolvaneMixerMono", "QV Tolvane Mixer 2 (Mono)", "Mono",
                                       "QVTolvaneMixer2MonoCocoaUI_ViewFactory", "QVTolvaneMixer2MonoCocoaUI.bundle",
                                       "Spectrum Shaper", 51});
}

} // namespace
