/*
 * Checks the formatter that turns a parameter value into text and reads a number back. A value may
 * be scaled to an SI prefix and rounded to significant digits, goes through a printf-style format,
 * may lose trailing zeros, and is finally put into a content template. Tables of rows drive most
 * of the tests: each row builds its own converter, so no setting carries over to the next. Formats
 * that could misread printf's arguments are replaced by "%.2f", with a warning if a log was
 * passed.
 */
#include "Corvel/DataModel/Objects/CParamValueToText.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

using Corvel::DataModel::Objects::CParamValueToText;
using Corvel::DataModel::Objects::IParamValueToText;

namespace CParamValueToTextTestUnit {
namespace {

std::string ToText(IParamValueToText const& converter, double value)
{
  char* text = nullptr;
  converter.ToText(text, value);
  // A converter that leaves the pointer null yields a visible marker in the failure message
  // instead of undefined behaviour; delete[] accepts null, so the release needs no test.
  std::string result = text != nullptr ? text : "<null>";
  delete[] text;
  return result;
}

// The prefix comes from the decimal exponent divided by 3 and cut toward zero. For 0.0005 that is
// -3.3 / 3, cut to -1, so the text is 0.50m; for 0.002 it is -2.7 / 3, cut to 0, so the value
// stays unscaled and prints 0.00. Zero, negative and infinite values, and those past tera, get no
// prefix.
struct SFormatCase
{
  char const* name;
  char const* format;
  bool valueSuffix;
  // -1 turns the rounding off. With 2, 567.8 becomes 570 before it is formatted.
  int significantDigits;
  // Removal works on decimals only: "570.00" becomes "570" and keeps its integer zero, and
  // "1.00e+00" keeps its exponent. With significant digits set, that many digits survive, so 1.5
  // under "%.3f" with 3 digits ends as 1.50.
  bool dropTrailingZeros;
  // The space is added even if no prefix follows, which is why 5 gives "5.00 " with a trailing
  // blank.
  bool addSpace;
  double value;
  char const* expected;
};

// The worked examples of the formatter, and the neighbours that pin down its rules.
const SFormatCase kFormatCases[] = {
    {"kilo", "%.2f", true, -1, false, false, 1500.0, "1.50k"},
    {"milli", "%.2f", true, -1, false, false, 0.0005, "0.50m"},
    {"micro is UTF-8", "%.2f", true, -1, false, false, 2.5e-7, "0.25\xC2\xB5"},
    {"nano", "%.2f", true, -1, false, false, 2.5e-10, "0.25n"},
    {"pico", "%.2f", true, -1, false, false, 5e-13, "0.50p"},
    {"tera", "%.2f", true, -1, false, false, 1e12, "1.00T"},
    {"beyond tera unscaled", "%.2f", true, -1, false, false, 1e15, "1000000000000000.00"},
    {"below a thousand", "%.2f", true, -1, false, false, 999.9, "999.90"},
    {"exponent truncated toward zero", "%.2f", true, -1, false, false, 0.002, "0.00"},
    {"negative unscaled", "%.2f", true, -1, false, false, -1500.0, "-1500.00"},
    {"zero unscaled", "%.2f", true, -1, false, false, 0.0, "0.00"},
    {"suffix off", "%.2f", false, -1, false, false, 1500.0, "1500.00"},
    {"significant digits and dropped zeros", "%.2f", false, 2, true, false, 567.8, "570"},
    {"dropped zeros 1.50", "%.2f", false, -1, true, false, 1.5, "1.5"},
    {"dropped zeros 1.00", "%.2f", false, -1, true, false, 1.0, "1"},
    {"dropped zeros 100.00", "%.2f", false, -1, true, false, 100.0, "100"},
    {"minimum length with significant digits", "%.3f", false, 3, true, false, 1.5, "1.50"},
    {"no separator keeps zeros", "%.0f", false, -1, true, false, 100.0, "100"},
    {"exponent digits are kept", "%.2e", false, -1, true, false, 1.0, "1.00e+00"},
    {"space before prefix", "%.2f", true, -1, false, true, 1500.0, "1.50 k"},
    {"space without prefix", "%.2f", true, -1, false, true, 5.0, "5.00 "},
    {"significant digits, suffix", "%.2f", true, 2, true, false, 1234.0, "1.2k"},
    {"infinity unscaled", "%.1f", true, -1, false, false, std::numeric_limits<double>::infinity(), "inf"},
};

TEST(CParamValueToTextTest, FormatsTheWorkedExamples)
{
  for (SFormatCase const& row : kFormatCases)
  {
    CParamValueToText converter(row.format, row.valueSuffix, "{value}");
    converter.SetSignificantDigits(row.significantDigits);
    converter.SetDropTrailingZeros(row.dropTrailingZeros);
    converter.SetAddSpaceAfterValue(row.addSpace);
    EXPECT_EQ(ToText(converter, row.value), row.expected) << row.name;
  }
}

// Only the exact token {value} is replaced, each time it occurs. A doubled opening brace yields
// one literal brace, so "{{value}" ends as "{value}" without a number; unknown or unclosed tokens
// and stray closing braces are copied through.
struct STemplateCase
{
  char const* name;
  char const* content;
  char const* expected;
};

const STemplateCase kTemplateCases[] = {
    {"plain token", "{value}", "1.50"},
    {"text around", "x = {value} dB", "x = 1.50 dB"},
    {"doubled brace", "{{value}", "{value}"},
    {"unclosed brace", "a {value} b {val", "a 1.50 b {val"},
    {"unknown token", "{unit} {value}", "{unit} 1.50"},
    {"token is case-sensitive", "{Value}", "{Value}"},
    {"twice", "{value}/{value}", "1.50/1.50"},
    {"empty", "", ""},
    {"lone closing brace", "} {value}", "} 1.50"},
};

TEST(CParamValueToTextTest, ExpandsTheContentTemplate)
{
  for (STemplateCase const& row : kTemplateCases)
  {
    CParamValueToText converter("%.2f", false, row.content);
    EXPECT_EQ(ToText(converter, 1.5), row.expected) << row.name;
  }
}

// Leading blanks are skipped and text after the number is ignored, so "  2.75 dB" reads as 2.75.
// Without a number the output argument must stay untouched, which the -1 preset makes visible.
TEST(CParamValueToTextTest, ReadsTextAsARealNumber)
{
  CParamValueToText converter("%.2f", true, "{value}");
  double value = -1.0;
  EXPECT_TRUE(converter.TextToValue("  2.75 dB", value));
  EXPECT_EQ(value, 2.75);
  value = -1.0;
  EXPECT_FALSE(converter.TextToValue("dB", value));
  EXPECT_EQ(value, -1.0);
}

// Local counter bound through TCommand, so the converter's event is tested directly.
class CountingListener
{
public:
  void OnChanged() { ++mCount; }
  int mCount = 0;
};

TEST(CParamValueToTextTest, SettersNotifyOnlyChanges)
{
  CParamValueToText converter("%.2f", false, "{value}");
  CountingListener listener;
  Corvel::Core::TCommand<CountingListener> command(&listener, &CountingListener::OnChanged);
  converter.GetChangedEvent().AddListener(&command);

  converter.SetContent("{value} Hz");
  converter.SetContent("{value} Hz");
  EXPECT_EQ(listener.mCount, 1);
  converter.SetValueFormat("%.1f");
  converter.SetValueFormat("%.1f");
  EXPECT_EQ(listener.mCount, 2);
  converter.SetValueSuffix(true);
  converter.SetValueSuffix(true);
  converter.SetSignificantDigits(3);
  converter.SetSignificantDigits(3);
  converter.SetDropTrailingZeros(true);
  converter.SetDropTrailingZeros(true);
  converter.SetAddSpaceAfterValue(true);
  converter.SetAddSpaceAfterValue(true);
  // Two from the content and the format, then one from each of the four remaining setters; every
  // second, equal call is silent.
  EXPECT_EQ(listener.mCount, 6);

  // The event was given the address of a local. Locals die in reverse order, so command goes
  // before converter, and without this call the event would still hold its address.
  converter.GetChangedEvent().RemoveAllListenersOf(&command);
}

TEST(CParamValueToTextTest, CloneCopiesEverySettingWithItsOwnEvent)
{
  CParamValueToText converter("%.3f", true, "[{value}]");
  converter.SetSignificantDigits(3);
  converter.SetDropTrailingZeros(true);
  converter.SetAddSpaceAfterValue(true);
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  EXPECT_EQ(ToText(*clone, 1500.0), ToText(converter, 1500.0));
  // Shows the settings working together: 1500 scales to 1.5, "%.3f" gives 1.500, dropping zeros
  // down to three digits leaves 1.50, then come the space, the prefix and the template's brackets.
  // Losing one of the copied settings would change this text.
  EXPECT_EQ(ToText(*clone, 1500.0), "[1.50 k]");

  CountingListener listener;
  Corvel::Core::TCommand<CountingListener> command(&listener, &CountingListener::OnChanged);
  converter.GetChangedEvent().AddListener(&command);
  // The reference form of dynamic_cast throws if Clone returned another class, so a wrong type
  // can't go unnoticed.
  dynamic_cast<CParamValueToText&>(*clone).SetContent("{value}");
  EXPECT_EQ(listener.mCount, 0);
  converter.GetChangedEvent().RemoveAllListenersOf(&command);
}

// Value formats come from skins: only one floating-point conversion with small width and precision.
struct SValueFormatCase
{
  char const* format;
  bool accepted;
};

// Exactly one floating-point conversion is required, since a single double is passed: "%s" or "%n"
// would take it for a pointer, "*" would fetch an extra int, and "%Lf" expects a long double.
// Width and precision stop at 99, so "%-99.99f" passes while "%100f" and "%.100f" don't. "%%"
// counts as plain text: fine beside a conversion, refused alone.
const SValueFormatCase kValueFormatCases[] = {
    {"%.1f", true},
    {"%+08.3e", true},
    {"%g", true},
    {"%lf", true},
    {"%.2f dB", true},
    {"100%% of %.0f", true},
    {"%-99.99f", true},
    {"%A", true},
    {"%s", false},
    {"%n", false},
    {"%d", false},
    {"%x", false},
    {"%*.2f", false},
    {"%.*f", false},
    {"%1$f", false},
    {"%.2f %.2f", false},
    {"%.2f%n", false},
    {"%.100f", false},
    {"%100f", false},
    {"%Lf", false},
    {"%'.2f", false},
    {"no conversion", false},
    {"%%", false},
    {"%", false},
    {"%.2", false},
    {"", false},
};

TEST(CParamValueToTextTest, RefusesUnsafeValueFormatsWithAWarning)
{
  for (SValueFormatCase const& row : kValueFormatCases)
  {
    Corvel::CoreUtilities::CMemMessageLog log;
    CParamValueToText converter(row.format, false, "{value}", &log);
    if (row.accepted)
    {
      EXPECT_STREQ(converter.GetValueFormat(), row.format) << row.format;
      EXPECT_EQ(log.GetMessagesCount(), 0) << row.format;
    }
    else
    {
      // The getter reports the replacement rather than the refused text, so callers can see which
      // format is really in use.
      EXPECT_STREQ(converter.GetValueFormat(), "%.2f") << row.format;
      EXPECT_EQ(log.GetMessagesCount(Corvel::Core::IMessageLog::kWarning), 1) << row.format;
      EXPECT_EQ(ToText(converter, 1.5), "1.50") << row.format;
    }
  }
}

TEST(CParamValueToTextTest, RefusedFormatKeepsWorkingThroughSetValueFormat)
{
  Corvel::CoreUtilities::CMemMessageLog log;
  CParamValueToText converter("%.1f", false, "{value}");
  converter.SetValueFormat("%s%s%s", &log);
  EXPECT_STREQ(converter.GetValueFormat(), "%.2f");
  ASSERT_EQ(log.GetMessagesCount(), 1);
  // The warning has to quote the refused format, otherwise the user couldn't tell which setting to
  // correct.
  EXPECT_NE(std::string(log.GetMessages()[0].mText.GetText()).find("%s%s%s"), std::string::npos);
  EXPECT_EQ(ToText(converter, 2.0), "2.00");

  // Without a log the fallback is silent.
  converter.SetValueFormat(nullptr);
  // Null is handled like a refused format. The log argument was left out here, so there is nowhere
  // to report it.
  EXPECT_STREQ(converter.GetValueFormat(), "%.2f");
}

TEST(CParamValueToTextTest, WidestAcceptedFormatFitsTheBuffer)
{
  // Width 99 adds nothing, as the number is already longer than that. The precision and the size
  // of the value set the length, and -1.7e308 is close to the largest magnitude a double holds.
  CParamValueToText converter("%99.99f", false, "{value}");
  const std::string text = ToText(converter, -1.7e308);
  EXPECT_EQ(text.size(), 410u); // sign, 309 digits, point, 99 decimals
  // The value is a whole number, so its decimals are zeros; finding them at the end shows that the
  // text wasn't cut.
  EXPECT_EQ(text.substr(text.size() - 3), "000");
}

} // namespace
} // namespace CParamValueToTextTestUnit
