// The product definition of the stereo build (deliverable TolvaneMixerStereo).

#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneBuildDefinition.h"

namespace PluginsFilters {

TOLVANE_BUILD_DEFINITION(CStereoTolvaneMixer, "TolvaneMixerStereo", "QV Tolvane Mixer 2 (Stereo)", "Stereo",
                         "QVTolvaneMixer2StereoCocoaUI_ViewFactory", "QVTolvaneMixer2StereoCocoaUI.bundle", "TvSt")

} // namespace PluginsFilters
