#pragma once
// Reading a parameter value typed as text the way the parameter shows it: the one reader for values that
// arrive as text from outside (a host's value-from-string request, the offline renderer's settings).
//
// - The parameter's unit may follow the value ("-6 dB" for a parameter whose unit is "dB").
// - Switches (boolean, two-state): a shown text ("On") or a number, on above the middle of the range.
// - Stepped parameters (integer): a shown text ("24 dB/oct"), or a number in the unit the texts show it
//   ("24" is "24 dB/oct"), which goes to the step whose shown number is nearest (40 dB/oct is 42 dB/oct);
//   a number beyond the shown range is carried on past the end steps, so that it stays outside the range.
//   Steps whose texts show no number (word lists) read a number as the step itself, rounded half away
//   from zero.
// - Real parameters: a text the parameter shows at its ends or default ("Off"), or a number followed by
//   nothing, by what the parameter shows after its numbers, or by an SI prefix of the formatter and either
//   ("20 kHz" is 20000 for a parameter in Hz; "1.20k" as a formatter with SI prefixes shows 1200). An end's
//   own text reads as that end.
// Any other text after the number is refused ("100 dB" for a parameter in Hz). Numbers are read in the C
// locale; a result that is not finite is refused. The value is not limited to the parameter's range:
// callers clamp or refuse.

#include "Corvel/DataModel/Objects/IParamInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

// Stores the value text stands for and returns true; false (value untouched) when text is none of it.
bool ParamValueFromText(IConstParamInfo const& info, char const* text, double& value);
// The same, also reading the texts shownBy (a text control's own converter) shows.
bool ParamValueFromText(IConstParamInfo const& info, char const* text, double& value, IParamValueToText const* shownBy);

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
