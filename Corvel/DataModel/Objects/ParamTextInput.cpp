#include "Corvel/DataModel/Objects/ParamTextInput.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/DataModel/Objects/IParamPositionMapper.h"
#include "Corvel/DataModel/Objects/IParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

// More steps than this are read as plain numbers rounded to a step, without looking at their texts.
constexpr double kMaxListedSteps = 4096.0;

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Trimmed(std::string const& text)
{
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsSpace(text[first]))
    ++first;
  while (last > first && IsSpace(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

bool SameIgnoringCase(std::string const& a, std::string const& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Core::ToLowerAscii(a[i]) != Core::ToLowerAscii(b[i]))
      return false;
  return true;
}

// A number at the start of text (C locale) and the trimmed rest; false without a number.
bool LeadingNumber(std::string const& text, double& number, std::string& rest)
{
  double read = 0.0;
  const int consumed = Core::StrToDouble(text.c_str(), read);
  if (consumed <= 0 || !std::isfinite(read))
    return false;
  number = read;
  rest = Trimmed(text.substr(static_cast<std::size_t>(consumed)));
  return true;
}

// A whole number (nothing but spaces after it).
bool WholeNumber(std::string const& text, double& number)
{
  std::string rest;
  return LeadingNumber(text, number, rest) && rest.empty();
}

std::string ShownText(IParamValueToText const& converter, double value)
{
  char* raw = nullptr;
  converter.ToText(raw, value);
  std::unique_ptr<char[]> owned(raw);
  return raw != nullptr ? Trimmed(raw) : std::string();
}

std::string ShownText(IConstParamInfo const& info, double value) { return ShownText(info.GetValueToText(), value); }

// text without the parameter's unit at its end ("-6 dB" -> "-6"); text itself when it does not end so.
std::string WithoutUnit(IConstParamInfo const& info, std::string const& text)
{
  char const* unit = info.GetUnit();
  const std::string unitText = unit != nullptr ? Trimmed(unit) : std::string();
  if (unitText.empty() || text.size() <= unitText.size())
    return text;
  const std::string tail = text.substr(text.size() - unitText.size());
  if (!SameIgnoringCase(tail, unitText))
    return text;
  const std::string head = Trimmed(text.substr(0, text.size() - unitText.size()));
  return head.empty() ? text : head;
}

double RoundHalfAway(double value)
{
  return value >= 0.0 ? std::floor(value + 0.5) : -std::floor(-value + 0.5);
}

struct CStep
{
  double value;
  std::string text;
  bool numeric;
  double number;
  std::string suffix;
};

bool ReadStepped(IConstParamInfo const& info, std::string const& text, double& value)
{
  const double min = info.GetMin();
  const double max = info.GetMax();
  if (!(max - min <= kMaxListedSteps))
  {
    double number = 0.0;
    if (!WholeNumber(text, number))
      return false;
    value = RoundHalfAway(number);
    return true;
  }
  std::vector<CStep> steps;
  bool numeric = true;
  for (double step = min; step <= max; step += 1.0)
  {
    CStep entry{step, ShownText(info, step), false, 0.0, std::string()};
    entry.numeric = LeadingNumber(entry.text, entry.number, entry.suffix);
    numeric = numeric && entry.numeric;
    steps.push_back(entry);
  }
  for (CStep const& step : steps)
    if (SameIgnoringCase(step.text, text))
    {
      value = step.value;
      return true;
    }

  double typed = 0.0;
  std::string rest;
  if (!LeadingNumber(text, typed, rest))
    return false;
  if (!numeric || steps.empty())
  {
    if (!rest.empty())
      return false;
    value = RoundHalfAway(typed);
    return true;
  }
  bool suffixMatches = rest.empty();
  for (std::size_t i = 0; i < steps.size() && !suffixMatches; ++i)
    suffixMatches = SameIgnoringCase(steps[i].suffix, rest);
  if (!suffixMatches)
    return false;

  // The nearest shown number; a tie goes to the number farther from zero.
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < steps.size(); ++i)
  {
    const double distance = std::fabs(steps[i].number - typed);
    const double best = std::fabs(steps[nearest].number - typed);
    if (distance < best || (distance == best && std::fabs(steps[i].number) > std::fabs(steps[nearest].number)))
      nearest = i;
  }
  value = steps[nearest].value;
  // Past an end step: carried on at that end's spacing, so that it lies outside the range.
  if (steps.size() >= 2 && (nearest == 0 || nearest == steps.size() - 1))
  {
    const std::size_t inner = nearest == 0 ? 1 : steps.size() - 2;
    const double spacing = (steps[nearest].number - steps[inner].number) / (steps[nearest].value - steps[inner].value);
    const double beyond = (typed - steps[nearest].number) / spacing;
    const bool outward = nearest == 0 ? beyond < 0.0 : beyond > 0.0;
    if (spacing != 0.0 && std::isfinite(beyond) && outward)
      value = steps[nearest].value + beyond;
  }
  return true;
}

// A switch's end for a value inside its range, where the parameter's own position mapper puts it: a switch
// follows the threshold of what it drives (a bypass switch is on from the middle up, others above it).
double SwitchEnd(IConstParamInfo const& info, double value)
{
  IParamPositionMapper const& mapper = info.GetPositionMapper();
  return mapper.ValueToPosition(value) >= 0.5 ? info.GetMax() : info.GetMin();
}

bool ReadSwitch(IConstParamInfo const& info, std::string const& text, double& value)
{
  const double min = info.GetMin();
  const double max = info.GetMax();
  if (SameIgnoringCase(ShownText(info, max), text))
  {
    value = max;
    return true;
  }
  if (SameIgnoringCase(ShownText(info, min), text))
  {
    value = min;
    return true;
  }
  double number = 0.0;
  std::string rest;
  if (!LeadingNumber(text, number, rest))
    return false;
  // After the number only what the end texts show after theirs.
  bool shownRest = rest.empty();
  for (double end : {min, max})
  {
    double endNumber = 0.0;
    std::string endRest;
    shownRest = shownRest || (LeadingNumber(ShownText(info, end), endNumber, endRest) && SameIgnoringCase(endRest, rest));
  }
  if (!shownRest)
    return false;
  // A number outside the range stays outside, for the caller to refuse.
  value = number < min || number > max ? number : SwitchEnd(info, number);
  return true;
}

// The texts after the number in what converter shows for the parameter's ends and default, with the unit
// and an SI prefix the formatter printed taken off ("" for "-6.0 dB", "dB/oct" for "24 dB/oct", "Hz" for
// "1.20kHz").
void AddShownSuffixes(IConstParamInfo const& info, IParamValueToText const& converter, std::vector<std::string>& suffixes)
{
  for (double sample : {info.GetMin(), info.GetMax(), info.GetDefault()})
  {
    double number = 0.0;
    std::string rest;
    if (!LeadingNumber(WithoutUnit(info, ShownText(converter, sample)), number, rest))
      continue;
    int thousands = 0;
    std::size_t length = 0;
    if (number != 0.0 && ReadSIPrefix(rest.c_str(), thousands, length) &&
        std::fabs(ScaledBySIPrefix(number, thousands) / sample - 1.0) < 0.5)
      rest = Trimmed(rest.substr(length));
    suffixes.push_back(rest);
  }
}

bool IsShownSuffix(std::vector<std::string> const& suffixes, std::string const& rest)
{
  if (rest.empty())
    return true;
  for (std::string const& suffix : suffixes)
    if (SameIgnoringCase(suffix, rest))
      return true;
  return false;
}

// A real value: a number, then nothing, a text the parameter shows after its numbers, or an SI prefix (the
// formatter's: "20 kHz" is 20000 Hz) followed by either; any other text after the number is refused.
bool ReadReal(IConstParamInfo const& info, IParamValueToText const* shownBy, std::string const& text, double& value)
{
  double number = 0.0;
  std::string rest;
  if (!LeadingNumber(text, number, rest))
    return false;
  std::vector<std::string> suffixes;
  AddShownSuffixes(info, info.GetValueToText(), suffixes);
  if (shownBy != nullptr)
    AddShownSuffixes(info, *shownBy, suffixes);
  if (IsShownSuffix(suffixes, rest))
  {
    value = number;
    return true;
  }
  int thousands = 0;
  std::size_t length = 0;
  if (ReadSIPrefix(rest.c_str(), thousands, length) && IsShownSuffix(suffixes, Trimmed(rest.substr(length))))
  {
    value = ScaledBySIPrefix(number, thousands);
    return true;
  }
  return false;
}

bool MatchesShownText(IConstParamInfo const& info, IParamValueToText const& converter, std::string const& text,
                      double& value)
{
  for (double sample : {info.GetMin(), info.GetMax(), info.GetDefault()})
    if (SameIgnoringCase(WithoutUnit(info, ShownText(converter, sample)), text))
    {
      value = sample;
      return true;
    }
  return false;
}

} // namespace

bool ParamValueFromText(IConstParamInfo const& info, char const* text, double& value)
{
  return ParamValueFromText(info, text, value, nullptr);
}

bool ParamValueFromText(IConstParamInfo const& info, char const* text, double& value, IParamValueToText const* shownBy)
{
  if (text == nullptr)
    return false;
  const std::string typed = WithoutUnit(info, Trimmed(text));
  if (typed.empty())
    return false;
  double result = 0.0;
  bool read = false;
  switch (info.GetType())
  {
    case kParamTypeBoolean:
    case kParamTypeTwoState:
      read = ReadSwitch(info, typed, result);
      break;
    case kParamTypeInteger:
      read = ReadStepped(info, typed, result);
      break;
    default:
      read = MatchesShownText(info, info.GetValueToText(), typed, result) ||
             (shownBy != nullptr && MatchesShownText(info, *shownBy, typed, result)) ||
             ReadReal(info, shownBy, typed, result);
      if (read)
      {
        // An end's own text reads as that end, also where its shown number lies a little beyond it.
        for (double end : {info.GetMin(), info.GetMax()})
        {
          double shown = 0.0;
          if ((result < info.GetMin() || result > info.GetMax()) &&
              ReadReal(info, shownBy, WithoutUnit(info, ShownText(info, end)), shown) && shown == result)
            result = end;
        }
      }
      break;
  }
  if (!read || !std::isfinite(result))
    return false;
  value = result;
  return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
