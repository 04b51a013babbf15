/*
 * Presents one program of a plug-in through its index and the effect pointer, asking the plug-in
 * anew at each GetName. The effect is not owned and has to outlive the preset.
 */
#include "Corvel/Audio/VSTHost/CVSTPreset.h"

#include <cstring>

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

CVSTPreset::CVSTPreset(int programIndex, AEffect* effect) : mProgramIndex(programIndex), mEffect(effect)
{
  std::memset(mName, 0, sizeof(mName));
}

CVSTPreset::CVSTPreset(CVSTPreset const& other) : IPreset(), mProgramIndex(other.mProgramIndex), mEffect(other.mEffect)
{
  // The name is not copied, since GetName refills the buffer before returning it.
  std::memset(mName, 0, sizeof(mName));
}

CVSTPreset& CVSTPreset::operator=(CVSTPreset const& other)
{
  mProgramIndex = other.mProgramIndex;
  mEffect = other.mEffect;
  return *this;
}

CVSTPreset::~CVSTPreset() {}

char const* CVSTPreset::GetName() const
{
  // The returned pointer stays good until the next GetName on this preset, which overwrites the
  // buffer.
  std::memset(mName, 0, sizeof(mName));
  if (mEffect != nullptr)
    mEffect->dispatcher(mEffect, effGetProgramNameIndexed, mProgramIndex, 0, mName, 0.0f);
  mName[sizeof(mName) - 1] = 0;
  return mName;
}

bool CVSTPreset::Load()
{
  // With 8 programs, indexes 0 to 7 pass.
  if (mEffect == nullptr || mProgramIndex < 0 || mProgramIndex >= mEffect->numPrograms)
    return false;
  mEffect->dispatcher(mEffect, effSetProgram, 0, mProgramIndex, nullptr, 0.0f);
  return true;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
