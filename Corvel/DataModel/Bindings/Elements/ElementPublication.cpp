/*
 * Turns an element id, a property name and a spec into a registered skin object, one step per
 * function. PublishParamProperty calls them in sequence: the name is made first, tested against
 * the referenced names, and when it passes, the info is filled from the spec and the wrapper is
 * registered. An empty name stands for "nothing to publish" throughout.
 */
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

// With id "pad", prefix "x_" and suffix "zoom" the result is "pad.x_zoom"; a null prefix gives
// "pad.zoom".
std::string MakeExposedName(char const* id, char const* prefix, char const* suffix)
{
  if (id == nullptr || id[0] == '\0')
    return std::string();
  std::string name(id);
  name += '.';
  if (prefix != nullptr)
    name += prefix;
  if (suffix != nullptr)
    name += suffix;
  return name;
}

bool IsPropertyReferenced(AppEngine::ISkinModel& model, std::string const& name)
{
  // The empty test comes first, so the set is not searched for an element without an id.
  return !name.empty() && model.GetReferencedNames().HasName(name.c_str());
}

void FillParamInfo(Objects::CParamInfo& info, char const* name, SParamInfoSpec const& spec, double defaultValue)
{
  info.SetName(name);
  info.SetMin(spec.minimum);
  info.SetMax(spec.maximum);
  if (spec.converter != nullptr)
    info.SetValueToText(spec.converter, 1);
  info.SetDefault(defaultValue);
  info.SetType(spec.type);
}

Objects::IParamValueToText* NewIntegerText()
{
  return new Objects::CParamValueToText("%.0f", false, "{value}");
}

Objects::IParamValueToText* NewTextFormat(char const* format)
{
  return new Objects::CParamValueToText(format, false, "{value}");
}

Objects::IParamValueToText* NewEnumText(char const* items)
{
  // The item order fixes the numbers: in "Hide;Show", 0 is Hide and 1 is Show.
  return new Objects::CEnumToText(items, 0);
}

bool RegisterParam(AppEngine::ISkinModel& model, std::string const& name, AppEngine::ParamKind::Wrapper* wrapper)
{
  return model.AddParamWrapper(name.c_str(), wrapper, &model.GetReferencedNames(), 1);
}

bool RegisterConstParam(AppEngine::ISkinModel& model, std::string const& name,
                        AppEngine::ParamKind::ConstWrapper* wrapper)
{
  return model.AddConstParamWrapper(name.c_str(), wrapper, &model.GetReferencedNames(), 1);
}

bool RegisterString(AppEngine::ISkinModel& model, std::string const& name, AppEngine::StringKind::Wrapper* wrapper)
{
  return model.AddStringWrapper(name.c_str(), wrapper, &model.GetReferencedNames(), 1);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
