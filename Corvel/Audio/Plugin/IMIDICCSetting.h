#pragma once
// IMIDICCSetting: the MIDI CC assignment of one parameter: which channel and controller drive it (or which
// it sends, for an output parameter), through which response curve and between which bounds, and whether
// the parameter's automation is enabled. Setters fire the changed event only when the value changes.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

// Kinds of assignment, saved as "CC", "NoteOnOff" and "Note". Only kCC takes part in incoming matching.
enum EMIDICCType
{
  kMIDICCTypeCC = 0,
  kMIDICCTypeNoteOnOff = 1,
  kMIDICCTypeNote = 2
};

class IMIDICCSetting
{
public:
  virtual void SetMidiEnabled(bool enabled) = 0;
  virtual bool IsMidiEnabled() const = 0;
  // An EMIDICCType.
  virtual int GetType() const = 0;
  virtual void SetType(int type) = 0;
  // 1 to 16; 0: any channel (input assignments).
  virtual int GetChannel() const = 0;
  virtual void SetChannel(int channel) = 0;
  // Controller number 0 to 127 (a note number for the note kinds).
  virtual int GetNumber() const = 0;
  virtual void SetNumber(int number) = 0;
  virtual void SetAutomationEnabled(bool enabled) = 0;
  virtual bool IsAutomationEnabled() const = 0;
  // Response curve code 0 to 12 (DataModel::Objects::EParamValueCurve).
  virtual int GetCurve() const = 0;
  virtual void SetCurve(int curve) = 0;
  // Parameter value at the lowest controller value.
  virtual double GetMin() const = 0;
  virtual void SetMin(double value) = 0;
  // Parameter value at the highest controller value; below min reverses the direction.
  virtual double GetMax() const = 0;
  virtual void SetMax(double value) = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~IMIDICCSetting() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
