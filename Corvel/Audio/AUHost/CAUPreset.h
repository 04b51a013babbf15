#pragma once
// CAUPreset: one factory preset of a hosted Audio Unit, numbered by its position in the unit's list.

#include "Corvel/Audio/Plugin/IPreset.h"
#include "Corvel/Core/CCharString.h"
#include "Platform/AudioUnit/ComponentEntry.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUPreset : public virtual Plugin::IPreset
{
public:
  CAUPreset() = default;
  CAUPreset(int number, AudioUnit unit) : mNumber(number), mUnit(unit) {}
  CAUPreset(CAUPreset const& other) : IPreset(), mNumber(other.mNumber), mUnit(other.mUnit), mName(other.mName) {}
  CAUPreset& operator=(CAUPreset const& other);
  ~CAUPreset() override = default;

  // The presetName of the unit's factory preset whose presetNumber is this preset's number, cached; the
  // cached text when the unit has none.
  char const* GetName() const override;
  // Sets the unit's present preset to this number (empty name); false without a unit or when the unit
  // refuses.
  bool Load() override;

  int GetNumber() const { return mNumber; }

private:
  int mNumber = 0;
  AudioUnit mUnit = nullptr;
  mutable Core::CCharString mName;
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
