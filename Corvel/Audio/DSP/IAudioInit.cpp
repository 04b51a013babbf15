#include "Corvel/Audio/DSP/IAudioInit.h"

namespace Corvel {
namespace Audio {
namespace DSP {

char const* const IAudioInit::kInterfaceID = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";

} // namespace DSP
} // namespace Audio
} // namespace Corvel
