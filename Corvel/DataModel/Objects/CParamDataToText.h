#pragma once
// CParamDataToText: the number formatter that also shows the facts of a parameter description. Besides
// "{value}" its content template knows "{unit}", "{min}", "{max}", "{default}" (formatted like the
// value), "{comment}", "{name}" and "{text_value}" (the text the description's own converter makes of the
// value, for example an enumeration item). Text views and text controls of parameters hold one; their
// owner keeps its copy of the description up to date with SetParamInfo.

#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CParamDataToText : public CParamValueToText
{
public:
  // The formatter's settings and the default description.
  CParamDataToText(char const* valueFormat, bool valueSuffix, char const* content,
                   Core::IMessageLog* log = nullptr);
  CParamDataToText& operator=(CParamDataToText const&) = delete;
  ~CParamDataToText() override;

  // Reads through the description's converter first, then as a value of the description's type. A text
  // that fits the content template is read from the part standing for "{text_value}" that way, or from
  // the part standing for "{value}" as this formatter's own number.
  bool TextToValue(char const* text, double& value) const override;
  // The same formatting settings with the default description (not a copy of this one's).
  IParamValueToText* Clone() const override;

  // Copies info into the own description and notifies the change event.
  void SetParamInfo(IConstParamInfo const& info);
  IConstParamInfo const& GetParamInfo() const { return mParamInfo; }

protected:
  bool AppendToken(Core::CCharString const& token, double value, Core::CCharString& out) const override;
  bool IsValueToken(Core::CCharString const& token) const override;

private:
  // A formatter with the settings of other and the default description.
  explicit CParamDataToText(CParamValueToText const& other);
  // Reads text with the description's converter, then as a value of the description's type.
  bool ReadDescribedValue(char const* text, double& value) const;

  CParamInfo mParamInfo;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
