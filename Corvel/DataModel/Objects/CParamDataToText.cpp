/*
 * Extends the number formatter's template in both directions with the facts of an embedded
 * parameter description. For output, AppendToken handles the description's tokens and leaves the
 * others to the base class. For input, the base class cuts the value's part out of the text by
 * expanding everything around it, so texts are matched against the current unit, name and range.
 */
#include "Corvel/DataModel/Objects/CParamDataToText.h"

#include "Corvel/DataModel/Controls/ParamValueText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

char const* const kTextValueToken = "{text_value}";

} // namespace

CParamDataToText::CParamDataToText(char const* valueFormat, bool valueSuffix, char const* content,
                                   Core::IMessageLog* log)
    : CParamValueToText(valueFormat, valueSuffix, content, log)
{
}

CParamDataToText::CParamDataToText(CParamValueToText const& other) : IParamValueToText(), CParamValueToText(other) {}

CParamDataToText::~CParamDataToText() = default;

bool CParamDataToText::TextToValue(char const* text, double& value) const
{
  if (text == nullptr)
    return false;
  Core::CCharString token;
  Core::CCharString valueText;
  if (ExtractValueText(text, token, valueText))
  {
    const bool read = token == kTextValueToken ? ReadDescribedValue(valueText.GetText(), value)
                                                : ReadNumber(valueText.GetText(), value);
    if (read)
      return true;
  }
  // Also reached when the template fitted but its part could not be read; the whole text then gets
  // its own try.
  return ReadDescribedValue(text, value);
}

bool CParamDataToText::ReadDescribedValue(char const* text, double& value) const
{
  if (mParamInfo.GetValueToText().TextToValue(text, value))
    return true;
  return Controls::TextToParamValue(text, value, mParamInfo.GetType());
}

// A template holding both tokens, such as "{value} ({text_value})", has two value tokens, so
// ExtractValueText refuses it and the whole text is read.
bool CParamDataToText::IsValueToken(Core::CCharString const& token) const
{
  return token == kTextValueToken || CParamValueToText::IsValueToken(token);
}

IParamValueToText* CParamDataToText::Clone() const
{
  // The cast picks the private constructor; plain *this would select the copy constructor and take
  // the description along.
  return new CParamDataToText(static_cast<CParamValueToText const&>(*this));
}

void CParamDataToText::SetParamInfo(IConstParamInfo const& info)
{
  mParamInfo.CopyFrom(info);
  NotifyChanged();
}

bool CParamDataToText::AppendToken(Core::CCharString const& token, double value, Core::CCharString& out) const
{
  if (token == "{unit}")
    out.Append(mParamInfo.GetUnit(), false);
  else if (token == "{min}")
    AppendFormattedValue(mParamInfo.GetMin(), out);
  else if (token == "{max}")
    AppendFormattedValue(mParamInfo.GetMax(), out);
  else if (token == "{default}")
    AppendFormattedValue(mParamInfo.GetDefault(), out);
  else if (token == "{comment}")
    out.Append(mParamInfo.GetComment(), false);
  else if (token == "{name}")
    out.Append(mParamInfo.GetName(), false);
  else if (token == kTextValueToken)
  {
    // The converter hands over a new array, which must be released with delete[] once it is
    // appended.
    char* text = nullptr;
    mParamInfo.GetValueToText().ToText(text, value);
    out.Append(text, false);
    delete[] text;
  }
  else
    return CParamValueToText::AppendToken(token, value, out);
  return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
