#include "Corvel/DataModel/Objects/ParamTextInput.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Core/StringFunctions.h"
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

std::string ShownText(IConstParamInfo const& info, double value)
{
  char* raw = nullptr;
  info.GetValueToText().ToText(raw, value);
  std::unique_ptr<char[]> owned(raw);
  return raw != nullptr ? Trimmed(raw) : std::string();
}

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
  // Past an end step by more than half a step: carried on at that end's spacing.
  if (steps.size() >= 2 && (nearest == 0 || nearest == steps.size() - 1))
  {
    const std::size_t inner = nearest == 0 ? 1 : steps.size() - 2;
    const double spacing = (steps[nearest].number - steps[inner].number) / (steps[nearest].value - steps[inner].value);
    const double beyond = (typed - steps[nearest].number) / spacing;
    const bool outward = nearest == 0 ? beyond < -0.5 : beyond > 0.5;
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
  if (WholeNumber(text, number))
  {
    // A number outside the range stays outside, for the caller to refuse.
    value = number < min || number > max ? number : SwitchEnd(info, number);
    return true;
  }
  double converted = 0.0;
  if (!info.GetValueToText().TextToValue(text.c_str(), converted) || !std::isfinite(converted))
    return false;
  value = SwitchEnd(info, converted);
  return true;
}

} // namespace

bool ParamValueFromText(IConstParamInfo const& info, char const* text, double& value)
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
      read = info.GetValueToText().TextToValue(typed.c_str(), result) || WholeNumber(typed, result);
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
