/*
 * Pins down the conversion between parameter values and text in both directions. Table rows drive
 * the free functions by parameter type, while the converter objects are checked by printing a
 * value, reading the text back and printing the result again. Both tables run a second time under
 * a comma-decimal locale, so a new row also becomes a check of locale independence. A failed read
 * must leave its output argument alone, which a preset of -99 makes visible.
 */
#include "Corvel/DataModel/Controls/ParamValueText.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Core/CommaDecimalLocale.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamDataToText.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

using namespace Corvel::DataModel;
using Controls::FormatParamValue;
using Controls::TextToParamValue;
using Objects::EParamType;

namespace {

std::string Format(EParamType type, double value)
{
  // The returned text is an array owned by the caller, so it is copied into the string before
  // delete[] releases it.
  char* text = FormatParamValue(type, value);
  std::string result = text;
  delete[] text;
  return result;
}

std::string ToText(Objects::IParamValueToText const& converter, double value)
{
  // The converter stores its text through this pointer, and the array is released here with
  // delete[], as in Format.
  char* text = nullptr;
  converter.ToText(text, value);
  std::string result = text;
  delete[] text;
  return result;
}

struct SReadCase
{
  char const* text;
  EParamType type;
  bool ok;
  // Expected result when ok is true; for a failed read the tests compare with their preset
  // instead.
  double value;
};

// Numbers are read from the longest leading part that fits, so "7abc" gives 7 and "12.7" as an
// integer drops the fraction. The words for the boolean types must match whole and in lower case:
// "TRUE" and "yes please" fail. A type outside the enumeration reads as a real. The last two rows
// would turn into 0 and 1 if the integer wrapped at 32 bits, which is why they expect the upper
// int limit.
const SReadCase kReadCases[] = {
    {"7abc", Objects::kParamTypeInteger, true, 7.0},
    {"12.7", Objects::kParamTypeInteger, true, 12.0},
    {"  -3", Objects::kParamTypeInteger, true, -3.0},
    {"x1", Objects::kParamTypeInteger, false, 0.0},
    {"1", Objects::kParamTypeBoolean, true, 1.0},
    {"true", Objects::kParamTypeBoolean, true, 1.0},
    {"yes", Objects::kParamTypeTwoState, true, 1.0},
    {"false", Objects::kParamTypeTwoState, true, 0.0},
    {"no", Objects::kParamTypeBoolean, true, 0.0},
    {"TRUE", Objects::kParamTypeBoolean, false, 0.0},
    {"yes please", Objects::kParamTypeBoolean, false, 0.0},
    {"2.5e3", Objects::kParamTypeReal, true, 2500.0},
    {"-0.125 dB", Objects::kParamTypeReal, true, -0.125},
    {"1,5", Objects::kParamTypeReal, true, 1.0},
    {"dB", Objects::kParamTypeReal, false, 0.0},
    {"4.5", static_cast<EParamType>(9), true, 4.5},
    {"", Objects::kParamTypeBoolean, false, 0.0},
    {"", Objects::kParamTypeInteger, false, 0.0},
    {"", Objects::kParamTypeReal, false, 0.0},
    {"", Objects::kParamTypeTwoState, false, 0.0},
    // Integers beyond the int range saturate rather than wrap modulo 2^32.
    {"3000000000", Objects::kParamTypeInteger, true, 2147483647.0},
    {"-3000000000", Objects::kParamTypeInteger, true, -2147483648.0},
    {"4294967296", Objects::kParamTypeBoolean, true, 2147483647.0},
    {"4294967297", Objects::kParamTypeBoolean, true, 2147483647.0},
};

TEST(ParamValueTextTest, ReadsTextByParameterType)
{
  for (SReadCase const& row : kReadCases)
  {
    // No row yields -99, so a write made by a failing read shows up in the second check.
    double value = -99.0;
    EXPECT_EQ(TextToParamValue(row.text, value, row.type), row.ok) << "'" << row.text << "' type " << row.type;
    EXPECT_EQ(value, row.ok ? row.value : -99.0) << "'" << row.text << "' type " << row.type;
  }
  // A null text is a failed read like the empty one, and again leaves the value untouched.
  double value = -99.0;
  EXPECT_FALSE(TextToParamValue(nullptr, value, Objects::kParamTypeReal));
  EXPECT_EQ(value, -99.0);
}

TEST(ParamValueTextTest, PrintsByParameterType)
{
  EXPECT_EQ(Format(Objects::kParamTypeInteger, 3.0), "3");
  EXPECT_EQ(Format(Objects::kParamTypeReal, 3.0), "3.00");
  EXPECT_EQ(Format(Objects::kParamTypeBoolean, 1.0), "1");
  EXPECT_EQ(Format(Objects::kParamTypeTwoState, 0.0), "0");
  // As in reading, an unknown type falls back to the real format with two decimals.
  EXPECT_EQ(Format(static_cast<EParamType>(-4), 2.5), "2.50");
}

// The texts of the worked examples read back as the values they show, and show the same text again.
struct SRoundTripCase
{
  char const* name;
  std::shared_ptr<Objects::IParamValueToText> converter;
  double value;
  char const* text;
  // Differs from value where the text has lost precision: 567.8 shown with two significant digits
  // is "570" and reads back as 570.
  double readBack;
};

// Passing -1 for digits leaves the precision to the format. With drop set, a positive count also
// acts as a minimum length: 1.5 printed by "%.3f" with three digits becomes "1.50", not "1.5". The
// content template surrounds the number, and a prefix stays attached to it, as in "f = 2.0 kHz".
std::shared_ptr<Objects::IParamValueToText> MakeFormatter(char const* format, bool suffix, int digits, bool drop,
                                                          bool space = false, char const* content = "{value}")
{
  auto converter = std::make_shared<Objects::CParamValueToText>(format, suffix, content);
  converter->SetSignificantDigits(digits);
  converter->SetDropTrailingZeros(drop);
  converter->SetAddSpaceAfterValue(space);
  return converter;
}

std::shared_ptr<Objects::IParamValueToText> MakeDataToText(char const* format, char const* content,
                                                           Objects::IParamValueToText* converter)
{
  auto dataToText = std::make_shared<Objects::CParamDataToText>(format, false, content);
  // The parameter supplies the name, the unit "dB" and the converter that produces {text_value};
  // with a null converter that placeholder shows the default real text, so -6 gives "-6.00 dB"
  // although the outer format has one decimal.
  Objects::CParamInfo info(Objects::kParamTypeReal, "Gain", "dB", "", converter, nullptr, -60.0, 12.0, 0.0);
  dataToText->SetParamInfo(info);
  return dataToText;
}

std::shared_ptr<Objects::IParamValueToText> CloneOf(Objects::IParamValueToText const& converter)
{
  // Clone returns a new object that the shared pointer takes over. A row needs its own copy
  // because the parameter infos it comes from are locals of RoundTripCases and are gone when the
  // rows are used.
  return std::shared_ptr<Objects::IParamValueToText>(converter.Clone());
}

std::vector<SRoundTripCase> RoundTripCases()
{
  const Objects::CParamInfo realInfo;
  const Objects::CParamInfo integerInfo(Objects::kParamTypeInteger, "", "", "", nullptr, nullptr, 0, 10, 0);
  // The rows for small values follow an exponent cut towards zero. The logarithm of 0.0005 is
  // about -3.3, cut to -3, so milli gives "0.50m"; that of 0.002 is about -2.7, cut to -2, so no
  // prefix is used and two decimals leave "0.00", which can read back as nothing but 0. Negative
  // values and values beyond tera get no prefix either. The bytes C2 B5 are the micro sign in
  // UTF-8. In the first enumeration row 0.5 selects entry 1, hence the read-back of 1.
  return {
      {"kilo", MakeFormatter("%.2f", true, -1, false), 1500.0, "1.50k", 1500.0},
      {"milli", MakeFormatter("%.2f", true, -1, false), 0.0005, "0.50m", 0.0005},
      {"micro", MakeFormatter("%.2f", true, -1, false), 2.5e-7, "0.25\xC2\xB5", 2.5e-7},
      {"nano", MakeFormatter("%.2f", true, -1, false), 2.5e-10, "0.25n", 2.5e-10},
      {"tera", MakeFormatter("%.2f", true, -1, false), 1e12, "1.00T", 1e12},
      {"beyond tera", MakeFormatter("%.2f", true, -1, false), 1e15, "1000000000000000.00", 1e15},
      {"below a thousand", MakeFormatter("%.2f", true, -1, false), 999.9, "999.90", 999.9},
      {"truncated exponent", MakeFormatter("%.2f", true, -1, false), 0.002, "0.00", 0.0},
      {"negative", MakeFormatter("%.2f", true, -1, false), -1500.0, "-1500.00", -1500.0},
      {"spaced prefix", MakeFormatter("%.2f", true, -1, false, true), 1500.0, "1.50 k", 1500.0},
      {"significant digits", MakeFormatter("%.2f", false, 2, true), 567.8, "570", 570.0},
      {"dropped zeros", MakeFormatter("%.2f", false, -1, true), 1.5, "1.5", 1.5},
      {"dropped zeros and point", MakeFormatter("%.2f", false, -1, true), 100.0, "100", 100.0},
      {"minimum length", MakeFormatter("%.3f", false, 3, true), 1.5, "1.50", 1.5},
      {"template around the value", MakeFormatter("%.1f", true, -1, false, true, "f = {value}Hz"), 2000.0,
       "f = 2.0 kHz", 2000.0},
      {"enumeration", std::make_shared<Objects::CEnumToText>("Off;On", 0), 0.5, "On", 1.0},
      {"enumeration from 1", std::make_shared<Objects::CEnumToText>("normal;diff", 1), 2.0, "diff", 2.0},
      {"description text", MakeDataToText("%.1f", "Gain: {value} {unit}", nullptr), 3.0, "Gain: 3.0 dB", 3.0},
      {"text view", MakeDataToText("%.1f", "{text_value} {unit}", nullptr), -6.0, "-6.00 dB", -6.0},
      {"text view of an enumeration",
       MakeDataToText("%.0f", "{text_value} {unit}", new Objects::CEnumToText("Off;On", 0)), 1.0, "On dB", 1.0},
      {"default description", CloneOf(realInfo.GetValueToText()), 1.5, "1.50", 1.5},
      {"integer description", CloneOf(integerInfo.GetValueToText()), 2.0, "2", 2.0},
  };
}

void CheckRoundTrips()
{
  for (SRoundTripCase const& row : RoundTripCases())
  {
    EXPECT_EQ(ToText(*row.converter, row.value), row.text) << row.name;
    double value = -99.0;
    // A fatal check, because the comparisons below mean nothing without a value that was read. It
    // leaves this function at the first such row, so later rows are then not run.
    ASSERT_TRUE(row.converter->TextToValue(row.text, value)) << row.name;
    EXPECT_DOUBLE_EQ(value, row.readBack) << row.name;
    // Printing the value that was read must give the same text, even in rows where the first print
    // rounded.
    EXPECT_EQ(ToText(*row.converter, value), row.text) << row.name;
  }
}

TEST(ParamValueTextTest, TextToValueAndBackRoundTrips)
{
  CheckRoundTrips();
}

TEST(ParamValueTextTest, TextsThatDoNotFitTheTemplateReadFromTheirStart)
{
  auto gain = MakeDataToText("%.1f", "Gain: {value} {unit}", nullptr);
  double value = 0.0;
  // The text lacks "Gain: " and the unit, so the template cannot match and the number is taken
  // from the beginning.
  EXPECT_TRUE(gain->TextToValue("4.5", value));
  EXPECT_EQ(value, 4.5);
  // Here the template fits but holds no number; the read fails and the 4.5 from before survives.
  EXPECT_FALSE(gain->TextToValue("Gain: loud dB", value));
  EXPECT_EQ(value, 4.5);

  // Without SI prefixes a letter behind the number is not a prefix.
  Objects::CParamValueToText plain("%.2f", false, "{value}");
  EXPECT_TRUE(plain.TextToValue("1.5k", value));
  EXPECT_EQ(value, 1.5);
}

TEST(ParamValueTextTest, CommaDecimalProcessLocaleChangesNothing)
{
  // The C library's printf and strtod follow the process locale: with a decimal comma, 3.25 would
  // print as "3,25" and reading "3.25" would stop at 3. The guard has to be alive for all checks
  // below.
  CorvelTest::CCommaDecimalLocale locale;
  if (!locale.IsActive())
    GTEST_SKIP() << "no comma-decimal locale installed";

  CheckRoundTrips();
  EXPECT_EQ(Format(Objects::kParamTypeReal, 3.25), "3.25");
  Objects::CParamValueToText micro("%.2f", true, "{value}");
  EXPECT_EQ(ToText(micro, 2.5e-7), "0.25\xC2\xB5");
  // The row "1,5" matters most here, since a locale-aware read would return 1.5 instead of 1.
  for (SReadCase const& row : kReadCases)
  {
    double value = -99.0;
    EXPECT_EQ(TextToParamValue(row.text, value, row.type), row.ok) << "'" << row.text << "'";
    EXPECT_EQ(value, row.ok ? row.value : -99.0) << "'" << row.text << "'";
  }
}

} // namespace
