/*
 * Reduces the values of an iterator to one double, and finds such a reduction by its text. Extreme
 * keeps a running winner and InOrder compares neighbours, each steered by a small lambda, while
 * the mean has its own loop. Each walk begins with First, so the iterator may arrive in any
 * position and is left moved.
 */
#include "Corvel/DataModel/Objects/MuxFunctions.h"

#include <cstring>

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

template <class Pick>
double Extreme(IMuxValues& values, Pick pick)
{
  // Tells a real result from the initial 0, which would otherwise beat -3 and -5 as their maximum.
  bool any = false;
  double result = 0.0;
  for (values.First(); !values.IsDone(); values.Next())
  {
    const double value = values.GetValue()->GetValue();
    result = any ? pick(result, value) : value;
    any = true;
  }
  return result;
}

// 1 when every consecutive pair satisfies ordered, else 0.
template <class Ordered>
double InOrder(IMuxValues& values, Ordered ordered)
{
  bool any = false;
  double previous = 0.0;
  for (values.First(); !values.IsDone(); values.Next())
  {
    const double value = values.GetValue()->GetValue();
    // The first value has no predecessor to compare with. For 1, 3, 2 under a < b, the pair 3, 2
    // ends the walk with 0. A NaN fails its pair, since these comparisons are false for it.
    if (any && !ordered(previous, value))
      return 0.0;
    previous = value;
    any = true;
  }
  return 1.0;
}

struct SNamedMux
{
  char const* mName;
  MuxFunction mFunction;
};

const SNamedMux kNamedMuxes[] = {
    {"max", &MuxMax},          {"min", &MuxMin},     {"mean", &MuxMean},         {"-max", &MuxNegativeMax},
    {"-min", &MuxNegativeMin}, {"-mean", &MuxNegativeMean}, {"<", &MuxLess}, {"<=", &MuxLessOrEqual},
    {">", &MuxGreater},        {">=", &MuxGreaterOrEqual},  {"=", &MuxEqual},
};

} // namespace

double MuxMax(IMuxValues& values)
{
  // The comparison is false for NaN, so a NaN in first place stays the result and a later one is
  // skipped.
  return Extreme(values, [](double a, double b) { return b > a ? b : a; });
}

double MuxMin(IMuxValues& values)
{
  return Extreme(values, [](double a, double b) { return b < a ? b : a; });
}

double MuxMean(IMuxValues& values)
{
  double sum = 0.0;
  int count = 0;
  for (values.First(); !values.IsDone(); values.Next())
  {
    sum += values.GetValue()->GetValue();
    ++count;
  }
  // Without the test, no values would give 0.0 / 0, a NaN.
  return count == 0 ? 0.0 : sum / count;
}

double MuxNegativeMax(IMuxValues& values)
{
  return -MuxMax(values);
}

double MuxNegativeMin(IMuxValues& values)
{
  return -MuxMin(values);
}

double MuxNegativeMean(IMuxValues& values)
{
  return -MuxMean(values);
}

double MuxLess(IMuxValues& values)
{
  return InOrder(values, [](double a, double b) { return a < b; });
}

double MuxLessOrEqual(IMuxValues& values)
{
  return InOrder(values, [](double a, double b) { return a <= b; });
}

double MuxGreater(IMuxValues& values)
{
  return InOrder(values, [](double a, double b) { return a > b; });
}

double MuxGreaterOrEqual(IMuxValues& values)
{
  return InOrder(values, [](double a, double b) { return a >= b; });
}

double MuxEqual(IMuxValues& values)
{
  return InOrder(values, [](double a, double b) { return a == b; });
}

MuxFunction FindMuxFunction(char const* name)
{
  // strcmp must not be given null.
  if (name == nullptr)
    return nullptr;
  for (SNamedMux const& entry : kNamedMuxes)
    if (std::strcmp(entry.mName, name) == 0)
      return entry.mFunction;
  return nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
