#pragma once
// The mux functions of the multiple parameter link: each reduces the values of the link's sources, walked
// in source order, to one number. The skin names of the table below select them ("mux_function").
//
//   "max", "min", "mean"      the largest, smallest and mean value; 0 for no values
//   "-max", "-min", "-mean"   the same, negated
//   "<", "<=", ">", ">=", "=" 1 when every consecutive pair compares so, else 0 (stopping at the first pair
//                             that fails); 1 for a single value and for no values

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Core/TValue.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

// The values handed to a mux function; each element is valid while the iterator stands on it.
typedef Containers::IConstValueIterator<Core::TIConstValue<double> const*> IMuxValues;
typedef double (*MuxFunction)(IMuxValues& values);

double MuxMax(IMuxValues& values);
double MuxMin(IMuxValues& values);
double MuxMean(IMuxValues& values);
double MuxNegativeMax(IMuxValues& values);
double MuxNegativeMin(IMuxValues& values);
double MuxNegativeMean(IMuxValues& values);
double MuxLess(IMuxValues& values);
double MuxLessOrEqual(IMuxValues& values);
double MuxGreater(IMuxValues& values);
double MuxGreaterOrEqual(IMuxValues& values);
double MuxEqual(IMuxValues& values);

// The mux function of a skin name (compared exactly), or null for any other text.
MuxFunction FindMuxFunction(char const* name);

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
