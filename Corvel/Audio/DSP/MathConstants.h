#pragma once
// Constants shared by the DSP kernels and response functions.

namespace Corvel {
namespace Audio {
namespace DSP {

constexpr double kPi = 3.14159265358979323846;

} // namespace DSP
} // namespace Audio
} // namespace Corvel
