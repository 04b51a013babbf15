/*
 * Feeds one text to both the response curve reader and the parameter type reader and compares the
 * integer code each returns.
 */
#include "Corvel/AppEngine/ParamKeywordReaders.h"

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"

namespace Corvel {
namespace AppEngine {
namespace {

TEST(ParamKeywordReadersTest, ResponseCurveAndTypeCodes)
{
  struct SRow
  {
    char const* mValue; // null: attribute absent
    int mCurve;
    int mType;
  };
  // Curve 6 and type 2 are the fallbacks for absent or unknown text. "Log" and " log" fall back to
  // 6 where "log" gives 5, so neither case nor spaces are forgiven; "enumeration" shares type 1
  // with "integer".
  const SRow rows[] = {
      {"log3", 0, 2},  {"log2", 1, 2},        {"log1", 2, 2},   {"square_root", 4, 2}, {"log", 5, 2},
      {"exp", 7, 2},   {"square", 8, 2},      {"exp1", 10, 2},  {"exp2", 11, 2},       {"exp3", 12, 2},
      {"Log", 6, 2},   {" log", 6, 2},        {nullptr, 6, 2},  {"boolean", 6, 0},     {"integer", 6, 1},
      {"enumeration", 6, 1}, {"Integer", 6, 2},
  };
  for (SRow const& row : rows)
  {
    Containers::CNamedAttributes attributes;
    if (row.mValue != nullptr)
    {
      attributes.SetValue("response_curve", row.mValue);
      attributes.SetValue("p_type", row.mValue);
    }
    const char* const shown = row.mValue != nullptr ? row.mValue : "(absent)";
    EXPECT_EQ(row.mCurve, ParseResponseCurve(attributes, "response_curve")) << shown;
    EXPECT_EQ(row.mType, ParseParamType(attributes, "p_type")) << shown;
  }
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
