#pragma once
// CVSTPreset: one program of a hosted VST 2 plug-in as a preset: its name as the plug-in gives it, and
// Load selects the program.

#include "Corvel/Audio/Plugin/IPreset.h"
#include "Platform/VST2/VST2.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

class CVSTPreset : public virtual Plugin::IPreset
{
public:
  CVSTPreset(int programIndex = 0, Platform::VST2::AEffect* effect = nullptr);
  CVSTPreset(CVSTPreset const& other);
  CVSTPreset& operator=(CVSTPreset const& other);
  ~CVSTPreset() override;

  // effGetProgramNameIndexed into the name buffer; empty when the plug-in writes nothing.
  char const* GetName() const override;
  // effSetProgram when the program exists; true when it was selected.
  bool Load() override;

private:
  int mProgramIndex;
  Platform::VST2::AEffect* mEffect;
  mutable char mName[96];
};

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
