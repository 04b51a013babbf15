// The product definition of the dual build (deliverable TolvaneMixerDual).

#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneBuildDefinition.h"

namespace PluginsFilters {

TOLVANE_BUILD_DEFINITION(CDualTolvaneMixer, "TolvaneMixerDual", "QV Tolvane Mixer 2 (Dual)", "Dual",
                         "QVTolvaneMixer2DualCocoaUI_ViewFactory", "QVTolvaneMixer2DualCocoaUI.bundle", "TvDu")

} // namespace PluginsFilters
