// The product definition of the mono build (deliverable TolvaneMixerMono).

#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneBuildDefinition.h"

namespace PluginsFilters {

TOLVANE_BUILD_DEFINITION(CTolvaneMixer, "TolvaneMixerMono", "QV Tolvane Mixer 2 (Mono)", "Mono",
                         "QVTolvaneMixer2MonoCocoaUI_ViewFactory", "QVTolvaneMixer2MonoCocoaUI.bundle", "TvMo")

} // namespace PluginsFilters
