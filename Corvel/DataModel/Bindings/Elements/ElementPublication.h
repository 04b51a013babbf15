#pragma once
// The steps every element property goes through when a skin element publishes it: the exposed name
// ("<id>.<prefix><suffix>"), the check against the skin model's referenced names, the info, the wrapper
// and its registration with ownership handed to the model. A property that nothing refers to is not built
// and counts as published. Used on the thread that builds the skin.

#include <string>
#include <type_traits>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/DataModel/Objects/IParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

// "<id>.<prefix><suffix>"; empty when id is null or empty (the element publishes nothing).
std::string MakeExposedName(char const* id, char const* prefix, char const* suffix);

// Whether the model's referenced-names set holds name (as such, as a prefix, or through a pattern).
bool IsPropertyReferenced(AppEngine::ISkinModel& model, std::string const& name);

// What a published parameter's info holds besides its name; converter is owned by the info (null: the
// built-in "%.2f" of a real parameter).
struct SParamInfoSpec
{
  Objects::EParamType type;
  double minimum;
  double maximum;
  Objects::IParamValueToText* converter;
};

// Fills info in the order of the publication: name, range, converter, default, then type (set last, so
// a boolean or integer info without a converter of its own keeps the real one).
void FillParamInfo(Objects::CParamInfo& info, char const* name, SParamInfoSpec const& spec, double defaultValue);

// A new "%.0f" converter with content "{value}".
Objects::IParamValueToText* NewIntegerText();
// A new converter of the given format with content "{value}".
Objects::IParamValueToText* NewTextFormat(char const* format);
// A new enumeration converter over ";"-separated items, first value 0.
Objects::IParamValueToText* NewEnumText(char const* items);

// Registration with ownership mode 1 and the referenced names as filter; the model owns the wrapper
// whatever the result.
bool RegisterParam(AppEngine::ISkinModel& model, std::string const& name, AppEngine::ParamKind::Wrapper* wrapper);
bool RegisterConstParam(AppEngine::ISkinModel& model, std::string const& name,
                        AppEngine::ParamKind::ConstWrapper* wrapper);
bool RegisterString(AppEngine::ISkinModel& model, std::string const& name, AppEngine::StringKind::Wrapper* wrapper);

// Publishes one parameter wrapper: make() builds it over its object (nothing is built when the name is not
// referenced); displayName null gives the exposed name; withDefault false takes explicitDefault instead of
// the object's current value; readOnly registers the read-only interface.
template <class TWrapper, class TMake>
bool PublishParamProperty(AppEngine::ISkinModel& model, std::string const& name, char const* displayName,
                          SParamInfoSpec const& spec, bool readOnly, TMake make, bool currentDefault = true,
                          double explicitDefault = 0.0)
{
  if (name.empty() || !IsPropertyReferenced(model, name))
  {
    delete spec.converter;
    return true;
  }
  TWrapper* const wrapper = make();
  Objects::CParamInfo info;
  FillParamInfo(info, displayName != nullptr ? displayName : name.c_str(), spec,
                currentDefault ? wrapper->GetValue() : explicitDefault);
  wrapper->GetInfoObject().CopyFrom(info);
  if constexpr (std::is_convertible<TWrapper*, AppEngine::ParamKind::Wrapper*>::value)
  {
    if (!readOnly)
      return RegisterParam(model, name, wrapper);
  }
  return RegisterConstParam(model, name, wrapper);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
