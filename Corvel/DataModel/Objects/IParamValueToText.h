#pragma once
// The converter between a parameter's values and texts that every parameter description holds. Text views
// and text controls show values and read typed texts through it.

namespace Corvel {
namespace DataModel {
namespace Objects {

class IParamValueToText
{
public:
  // Sets text to a new array (freed by the caller with delete[]) holding the text of value.
  virtual void ToText(char*& text, double value) const = 0;
  // Returns true and sets value when text reads as a value; false (value untouched) otherwise.
  virtual bool TextToValue(char const* text, double& value) const = 0;
  // A new converter with the same settings, owned by the caller.
  virtual IParamValueToText* Clone() const = 0;
  virtual ~IParamValueToText() {}
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
