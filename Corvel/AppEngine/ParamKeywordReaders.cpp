/*
 * Turns attribute keywords into integer codes by a linear search of a constant table. Both readers
 * share FindKeyword and differ in table and fallback.
 */
#include "Corvel/AppEngine/ParamKeywordReaders.h"

#include <cstring>

namespace Corvel {
namespace AppEngine {
namespace {

struct SKeyword
{
  char const* mText;
  int mCode;
};

// Codes 3, 6 and 9 have no row; 6 is what ParseResponseCurve passes as its fallback.
const SKeyword kResponseCurves[] = {
    {"log3", 0}, {"log2", 1},   {"log1", 2}, {"square_root", 4}, {"log", 5},
    {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},      {"exp3", 12},
};

const SKeyword kParamTypes[] = {
    {"boolean", 0},
    {"integer", 1},
    {"enumeration", 1},
};

// N is taken from the array, so an added row is searched without further change.
template <std::size_t N>
int FindKeyword(SKeyword const (&table)[N], char const* value, int fallback)
{
  if (value == nullptr)
    return fallback;
  for (SKeyword const& keyword : table)
  {
    if (std::strcmp(keyword.mText, value) == 0)
      return keyword.mCode;
  }
  return fallback;
}

} // namespace

int ParseResponseCurve(Containers::IConstNamedAttributes const& attributes, char const* attributeName)
{
  return FindKeyword(kResponseCurves, attributes.GetValue(attributeName), 6);
}

int ParseParamType(Containers::IConstNamedAttributes const& attributes, char const* attributeName)
{
  return FindKeyword(kParamTypes, attributes.GetValue(attributeName), 2);
}

} // namespace AppEngine
} // namespace Corvel
