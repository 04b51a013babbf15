#pragma once
// The response-curve codes. A response curve bends the mapping between a normalised position (the travel
// of a control) and a normalised value; skins select one by name with the "response_curve" attribute, MIDI
// controller settings store the code. The codes are symmetric about kLinear: code 12 - c is the curve of
// code c with function and inverse exchanged. Codes 3 and 9 (and any code outside 0..12) are linear.
// GetMappingFunctions (GetMappingFunctions.h) gives the function pair of a code.

namespace Corvel {
namespace DataModel {
namespace Objects {

enum EParamValueCurve
{
  kLog3 = 0,       // "log3"
  kLog2 = 1,       // "log2"
  kLog1 = 2,       // "log1"
  kLog0 = 3,       // no skin name; linear
  kSquareRoot = 4, // "square_root"
  kLog = 5,        // "log"
  kLinear = 6,     // no attribute, or a name not listed here
  kExp = 7,        // "exp"
  kSquare = 8,     // "square"
  kExp0 = 9,       // no skin name; linear
  kExp1 = 10,      // "exp1"
  kExp2 = 11,      // "exp2"
  kExp3 = 12       // "exp3"
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
