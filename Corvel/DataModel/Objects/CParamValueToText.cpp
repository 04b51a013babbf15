/*
 * Turns a number into text through a content template and reads such texts back. For output, the
 * template is expanded piece by piece, and a virtual hook writes each token, which lets derived
 * classes add their own. For input, the same expansion produces the fixed text before and after
 * the value, and what remains between them is read as a number. A derived class that adds a token
 * standing for the value must therefore support it in both AppendToken and IsValueToken. Setters
 * notify only when the stored setting really changes.
 */
#include "Corvel/DataModel/Objects/CParamValueToText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/Controls/ParamValueText.h"
#include "Corvel/DataModel/Private/NumberText.h"
#include "Corvel/Math/FunctionsLibrary.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

// SI prefixes by the value's power of a thousand, from 10^-12 (index 0) to 10^12 (index 8).
constexpr char const* kPrefixes[] = {"p", "n", "\xC2\xB5", "m", "", "k", "M", "G", "T"};
constexpr int kPrefixCount = static_cast<int>(sizeof(kPrefixes) / sizeof(kPrefixes[0]));
// Index of the empty prefix. An index minus this is the power of a thousand: "k" at 5 gives 1, "m"
// at 3 gives -1.
constexpr int kNoPrefixIndex = 4;

char const* const kValueToken = "{value}";

// The accepted format for valueFormat; a refused one is reported to log.
char const* CheckedValueFormat(char const* valueFormat, Core::IMessageLog* log)
{
  if (Private::IsValidValueFormat(valueFormat))
    return valueFormat;
  if (log != nullptr)
  {
    Core::CCharString message("Invalid value format \"");
    message.Append(valueFormat != nullptr ? valueFormat : "", false);
    message.Append("\": using \"", false);
    message.Append(Private::kDefaultValueFormat, false);
    message.Append("\".", false);
    log->AddMessage(Core::IMessageLog::kWarning, message.GetText(), 0);
  }
  return Private::kDefaultValueFormat;
}

// Removes trailing zeros of a decimal fraction (and then a dangling separator) while text is longer than
// minimumLength. Only a fraction made of digits alone is touched, so an exponent keeps its digits.
void DropTrailingZeros(Core::CCharString& text, int minimumLength)
{
  const int length = text.GetLength();
  if (length == 0)
    return;
  char const* chars = text.GetText();
  int separator = -1;
  for (int i = length - 1; i >= 0; --i)
  {
    if (chars[i] == '.' || chars[i] == ',')
    {
      separator = i;
      break;
    }
  }
  if (separator < 0)
    return;
  // A text such as "1.50e+10" stops here at the "e" and stays whole, because its last zero belongs
  // to the exponent.
  for (int i = separator + 1; i < length; ++i)
  {
    if (chars[i] < '0' || chars[i] > '9')
      return;
  }
  int newLength = length;
  // The separator ends the loop, so zeros of the integer part are never removed: "10.00" with
  // minimum 1 becomes "10." and then "10". The minimum can end it earlier: with 4, "2.50000"
  // becomes "2.50".
  while (newLength > minimumLength && chars[newLength - 1] == '0')
    --newLength;
  // This may go one below the minimum length: "100.00" with minimum 4 is cut to "100." and then to
  // "100".
  if (newLength > 0 && (chars[newLength - 1] == '.' || chars[newLength - 1] == ','))
    --newLength;
  text.Truncate(newLength, false);
}

} // namespace

CParamValueToText::CParamValueToText(char const* valueFormat, bool valueSuffix, char const* content,
                                     Core::IMessageLog* log)
    : mContent(content),
      mValueFormat(CheckedValueFormat(valueFormat, log)),
      mValueSuffix(valueSuffix),
      mSignificantDigits(-1),
      mDropTrailingZeros(false),
      mAddSpaceAfterValue(false)
{
}

CParamValueToText::CParamValueToText(CParamValueToText const& other)
    : IParamValueToText(),
      mContent(other.mContent),
      mValueFormat(other.mValueFormat),
      mValueSuffix(other.mValueSuffix),
      mSignificantDigits(other.mSignificantDigits),
      mDropTrailingZeros(other.mDropTrailingZeros),
      mAddSpaceAfterValue(other.mAddSpaceAfterValue)
{
}

CParamValueToText::~CParamValueToText() = default;

void CParamValueToText::ToText(char*& text, double value) const
{
  Core::CCharString out("");
  ExpandTemplate(mContent.GetText(), mContent.GetLength(), value, out);
  // The caller receives a new array and releases it with delete[].
  text = out.Duplicate();
}

bool CParamValueToText::TextToValue(char const* text, double& value) const
{
  if (text == nullptr)
    return false;
  Core::CCharString token;
  Core::CCharString valueText;
  // If the template does not fit, the whole text is tried, so with the content "{value} dB" a
  // plain "12" is accepted as well as "12 dB".
  if (ExtractValueText(text, token, valueText) && ReadNumber(valueText.GetText(), value))
    return true;
  return ReadNumber(text, value);
}

IParamValueToText* CParamValueToText::Clone() const
{
  return new CParamValueToText(*this);
}

void CParamValueToText::SetContent(char const* content)
{
  if (mContent == content)
    return;
  mContent = content;
  NotifyChanged();
}

void CParamValueToText::SetValueFormat(char const* valueFormat, Core::IMessageLog* log)
{
  char const* checked = CheckedValueFormat(valueFormat, log);
  // Compares the accepted format, so a refused one notifies only if falling back to the default
  // changes the stored format. The warning is logged either way.
  if (mValueFormat == checked)
    return;
  mValueFormat = checked;
  NotifyChanged();
}

void CParamValueToText::SetValueSuffix(bool valueSuffix)
{
  if (mValueSuffix == valueSuffix)
    return;
  mValueSuffix = valueSuffix;
  NotifyChanged();
}

void CParamValueToText::SetSignificantDigits(int significantDigits)
{
  if (mSignificantDigits == significantDigits)
    return;
  mSignificantDigits = significantDigits;
  NotifyChanged();
}

void CParamValueToText::SetDropTrailingZeros(bool dropTrailingZeros)
{
  if (mDropTrailingZeros == dropTrailingZeros)
    return;
  mDropTrailingZeros = dropTrailingZeros;
  NotifyChanged();
}

void CParamValueToText::SetAddSpaceAfterValue(bool addSpaceAfterValue)
{
  if (mAddSpaceAfterValue == addSpaceAfterValue)
    return;
  mAddSpaceAfterValue = addSpaceAfterValue;
  NotifyChanged();
}

// Returning false tells ExpandTemplate that the token is unknown, and it then copies the token to
// the output unchanged.
bool CParamValueToText::AppendToken(Core::CCharString const& token, double value, Core::CCharString& out) const
{
  if (token != kValueToken)
    return false;
  AppendFormattedValue(value, out);
  return true;
}

void CParamValueToText::AppendFormattedValue(double value, Core::CCharString& out) const
{
  // Rounding comes before the choice of prefix: with 3 significant digits 999.6 becomes 1000, gets
  // "k" and prints with "%.2f" as "1.00k".
  if (mSignificantDigits >= 1)
    value = Math::RoundToSignificantDigits(mSignificantDigits, value);

  char const* prefix = kPrefixes[kNoPrefixIndex];
  if (mValueSuffix)
  {
    // Zero, negative, infinite and not-a-number values have no exponent in range.
    const double logarithm = std::log10(value);
    if (std::isfinite(logarithm))
    {
      // Truncation makes small values switch late. 0.002 has the logarithm -2.7, exponent -2 and
      // no prefix, while 0.0005 has -3.3, exponent -3 and becomes 0.5 with "m". Upwards, 1500 has
      // 3.2, exponent 3 and becomes 1.5 with "k".
      const int exponent = static_cast<int32_t>(logarithm); // truncated toward zero
      const int thousands = exponent / 3;
      const int index = thousands + kNoPrefixIndex;
      // Values beyond the table are printed unscaled without a prefix: 1e15 gives index 9, one
      // past "T".
      if (index >= 0 && index < kPrefixCount && index != kNoPrefixIndex)
      {
        prefix = kPrefixes[index];
        const float factor = std::pow(10.0f, static_cast<float>(-3 * thousands));
        value *= static_cast<double>(factor);
      }
    }
  }

  char buffer[Private::kNumberTextSize];
  Private::PrintNumber(buffer, mValueFormat.GetText(), value);
  Core::CCharString number(buffer);
  // The extra character is the decimal separator: 3 significant digits keep at least 4 characters
  // while zeros are dropped.
  if (mDropTrailingZeros)
    DropTrailingZeros(number, mSignificantDigits >= 1 ? mSignificantDigits + 1 : 1);

  out.Append(number, false);
  // The space goes between number and prefix and is written even without a prefix, so "{value}Hz"
  // gives "1.5 kHz" and "20 Hz". ReadNumber skips one such space.
  if (mAddSpaceAfterValue)
    out.Append(" ", false);
  out.Append(prefix, false);
}

// Copies plain text, turns "{{" into a single brace and passes each "{...}" to AppendToken. A lone
// "}" is plain text, so "{{{value}}" prints 5 with "%.0f" as "{5}".
void CParamValueToText::ExpandTemplate(char const* content, int length, double value, Core::CCharString& out) const
{
  int i = 0;
  while (i < length)
  {
    if (content[i] != '{')
    {
      int run = i;
      while (run < length && content[run] != '{')
        ++run;
      out.Append(content + i, run - i, false);
      i = run;
      continue;
    }
    if (i + 1 < length && content[i + 1] == '{')
    {
      out.Append("{", false);
      i += 2;
      continue;
    }
    // The search is bounded by length because ExtractValueText passes slices of the template; an
    // unbounded one could find a brace behind the slice. Without a closing brace the rest is
    // copied as it stands.
    char const* close = static_cast<char const*>(std::memchr(content + i + 1, '}', length - i - 1));
    if (close == nullptr)
    {
      out.Append(content + i, length - i, false);
      break;
    }
    const int end = static_cast<int>(close - content);
    Core::CCharString token;
    token.Append(content + i, end - i + 1, false);
    if (!AppendToken(token, value, out))
      out.Append(token, false);
    i = end + 1;
  }
}

bool CParamValueToText::IsValueToken(Core::CCharString const& token) const
{
  return token == kValueToken;
}

// Finds the part of text that stands for the value. With the content "Gain {value} dB" and the
// text "Gain 3.5 dB", the lead is "Gain " and the tail " dB", so 11 - 5 - 3 = 3 characters, "3.5",
// remain. The scan must split the template exactly as ExpandTemplate does, or lead and tail would
// not match the printed text.
bool CParamValueToText::ExtractValueText(char const* text, Core::CCharString& token,
                                         Core::CCharString& valueText) const
{
  char const* content = mContent.GetText();
  const int length = mContent.GetLength();
  int valueStart = -1;
  int valueEnd = -1;
  int valueTokens = 0;
  int i = 0;
  while (i < length)
  {
    if (content[i] != '{')
    {
      ++i;
      continue;
    }
    // At the last character this reads the terminating null, which is still inside the text.
    if (content[i + 1] == '{')
    {
      i += 2;
      continue;
    }
    char const* close = std::strchr(content + i + 1, '}');
    if (close == nullptr)
      break;
    const int end = static_cast<int>(close - content);
    Core::CCharString candidate;
    candidate.Append(content + i, end - i + 1, false);
    if (IsValueToken(candidate))
    {
      ++valueTokens;
      valueStart = i;
      valueEnd = end;
      token = candidate;
    }
    i = end + 1;
  }
  // Without a value token there is nothing to read, and with several it is unclear where one value
  // ends and the next begins.
  if (valueTokens != 1)
    return false;

  Core::CCharString lead("");
  Core::CCharString tail("");
  // The value token is cut out of both slices, so the 0.0 is only a filler argument.
  ExpandTemplate(content, valueStart, 0.0, lead);
  ExpandTemplate(content + valueEnd + 1, length - valueEnd - 1, 0.0, tail);
  const int textLength = Core::SafeStrLen(text);
  const int leadLength = lead.GetLength();
  const int tailLength = tail.GetLength();
  // Keeps lead and tail from matching the same characters: with "-{value}-" the text "-" would fit
  // both and leave a length of -1.
  if (textLength < leadLength + tailLength)
    return false;
  if (std::strncmp(text, lead.GetText(), leadLength) != 0 ||
      std::strcmp(text + textLength - tailLength, tail.GetText()) != 0)
    return false;
  valueText.Clear(false);
  valueText.Append(text + leadLength, textLength - leadLength - tailLength, false);
  return true;
}

bool CParamValueToText::ReadNumber(char const* text, double& value) const
{
  // Without prefixes the text is read as a plain real value; the rest of this method undoes the
  // scaling of AppendFormattedValue.
  if (!mValueSuffix)
    return Controls::TextToParamValue(text, value, kParamTypeReal);
  double number = 0.0;
  const int consumed = Core::StrToDouble(text, number);
  if (consumed <= 0)
    return false;
  char const* rest = text + consumed;
  // For "1.5 k" the number takes 3 characters, the space is skipped and "k" makes it 1500. Only
  // the start of the rest is compared, so "1.5 Hz" reads as 1.5.
  if (*rest == ' ')
    ++rest;
  int thousands = 0;
  std::size_t length = 0;
  if (ReadSIPrefix(rest, thousands, length))
    number = ScaledBySIPrefix(number, thousands);
  value = number;
  return true;
}

// Leaves thousands and length untouched when no prefix matches. The length is in bytes, which
// matters for the two-byte micro sign.
bool ReadSIPrefix(char const* text, int& thousands, std::size_t& length)
{
  if (text == nullptr)
    return false;
  for (int index = 0; index < kPrefixCount; ++index)
  {
    const std::size_t prefixLength = std::strlen(kPrefixes[index]);
    // The empty prefix would match every text and end the search before "k" is reached. The others
    // all start with different bytes, so their order does not affect the match.
    if (prefixLength == 0 || std::strncmp(text, kPrefixes[index], prefixLength) != 0)
      continue;
    thousands = index - kNoPrefixIndex;
    length = prefixLength;
    return true;
  }
  return false;
}

double ScaledBySIPrefix(double number, int thousands)
{
  // The power is always taken with a positive exponent and then divided by for small prefixes,
  // since 1000 is exact in a double and 0.001 is not: 5 with thousands -1 gives 5 / 1000.
  const double factor = std::pow(10.0, 3.0 * (thousands < 0 ? -thousands : thousands));
  return thousands < 0 ? number / factor : number * factor;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
