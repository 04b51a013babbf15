#pragma once
// The number formatter: a content template in which "{value}" stands for the value printed with a printf
// number format, optionally rounded to significant digits, with trailing zeros dropped and an SI prefix
// (p, n, µ, m, k, M, G, T) chosen by the value's power of ten. "{{" gives a brace; other brace groups are
// copied as they are. Skins set these options through their "value_format", "value_suffix",
// "significant_digits", "drop_trailing_zeros" and "add_space_after_value" attributes.
//
// The value format comes from skins: only a format with exactly one floating-point conversion and small
// width and precision is accepted (see Private/NumberText.h); any other falls back to "%.2f" with a
// warning in the message log given. Numbers are printed in the C locale.

#include <cstddef>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/IParamValueToText.h"

namespace Corvel {
namespace Core {
class IMessageLog;
}
namespace DataModel {
namespace Objects {

class CParamValueToText : public virtual IParamValueToText
{
public:
  // A refused format is replaced by "%.2f" and reported to log (when given) as a warning.
  CParamValueToText(char const* valueFormat, bool valueSuffix, char const* content,
                    Core::IMessageLog* log = nullptr);
  // Copies every setting; the copy has its own, empty change event.
  CParamValueToText(CParamValueToText const& other);
  CParamValueToText& operator=(CParamValueToText const&) = delete;
  ~CParamValueToText() override;

  void ToText(char*& text, double value) const override;
  // The text read as a real number. With SI prefixes on, a prefix right behind the number (or behind one
  // blank) scales it, so shown texts read back as the values they show. A text that fits the content
  // template around "{value}" (its literal parts as they are shown) is read from the part standing for
  // the value; any other text is read from its start.
  bool TextToValue(char const* text, double& value) const override;
  IParamValueToText* Clone() const override;

  // The setters store and notify the change event only when the setting changes.
  void SetContent(char const* content);
  void SetValueFormat(char const* valueFormat, Core::IMessageLog* log = nullptr);
  void SetValueSuffix(bool valueSuffix);
  // Values below 1 switch the rounding off.
  void SetSignificantDigits(int significantDigits);
  void SetDropTrailingZeros(bool dropTrailingZeros);
  void SetAddSpaceAfterValue(bool addSpaceAfterValue);

  char const* GetContent() const { return mContent.GetText(); }
  char const* GetValueFormat() const { return mValueFormat.GetText(); }
  Core::IEventProvider& GetChangedEvent() { return mChangedEvent; }

protected:
  // Appends the expansion of a known token ("{value}" and the braces included) to out; returns false for
  // an unknown token, which the expansion then copies unchanged.
  virtual bool AppendToken(Core::CCharString const& token, double value, Core::CCharString& out) const;
  // Appends value formatted with the settings of this formatter.
  void AppendFormattedValue(double value, Core::CCharString& out) const;
  // Appends the expansion of length characters of a content template to out.
  void ExpandTemplate(char const* content, int length, double value, Core::CCharString& out) const;
  // True for the tokens that stand for the value being converted ("{value}").
  virtual bool IsValueToken(Core::CCharString const& token) const;
  // When the content holds exactly one value token and text starts and ends with the expansions of the
  // content's parts before and after it, sets token and valueText (the part of text between) and returns
  // true.
  bool ExtractValueText(char const* text, Core::CCharString& token, Core::CCharString& valueText) const;
  // Reads a real number from the start of text, scaled by an SI prefix behind it when value suffix is on.
  bool ReadNumber(char const* text, double& value) const;
  void NotifyChanged() const { mChangedEvent.Notify(); }

private:
  Core::CCharString mContent;
  Core::CCharString mValueFormat;
  bool mValueSuffix;
  Core::CEventProvider mChangedEvent;
  int mSignificantDigits;   // -1 (off) at construction; below 1 means off
  bool mDropTrailingZeros;
  bool mAddSpaceAfterValue;
};

// The SI prefix the formatter prints (p, n, µ, m, k, M, G, T) at the start of text: its power of a
// thousand (-4 for p ... 4 for T) and its length in bytes; false when text starts with none.
bool ReadSIPrefix(char const* text, int& thousands, std::size_t& length);
// number scaled by a power of a thousand, as a prefix read by ReadSIPrefix means it.
double ScaledBySIPrefix(double number, int thousands);

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
