// The common attribute readers of the MODEL elements (declared with CSkinModelFactory).

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ParamKeywordReaders.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamTextEnumValueBuilderString.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Reads the attributes that model elements have in common and applies them to the objects and
// infos the caller passes in. Each reader first sets the value from the attribute, then asks
// whether some other element refers to that property as id, dot and attribute name. If so, a small
// helper and a wrapper around it are registered in the default model, so the property can be used
// like a parameter. The value is set before the wrapper's info is filled, because the switch infos
// take their default from the object's state. Problems are reported through the factory's messages
// or a log, and the result tells the caller whether to go on.
std::string PrefixedName(char const* prefix, char const* name)
{
  return (prefix != nullptr ? std::string(prefix) : std::string()) + name;
}

// The value of the prefixed attribute, or null.
char const* GetPrefixedAttribute(Containers::IConstNamedAttributes const& attributes, char const* prefix,
                                 char const* name)
{
  return attributes.GetValue(PrefixedName(prefix, name).c_str());
}

// The name under which a property of the element's object is published (id + "." + prefix + base name), or
// empty when the element has no id or nothing references that name.
std::string ReferencedPropertyName(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes,
                                   char const* prefix, char const* name)
{
  char const* const id = attributes.GetValue("id");
  ISkinModelExposure* const referenced = factory.GetReferencedNames();
  // Also empty when there is no list of referenced names or no default model, so a caller that
  // gets a name back may use the model without checking it. With id "osc", prefix "mod_" and name
  // "enabled", the name looked up is "osc.mod_enabled".
  if (id == nullptr || id[0] == '\0' || referenced == nullptr || factory.GetDefaultModel() == nullptr)
    return std::string();
  std::string const full = std::string(id) + "." + PrefixedName(prefix, name);
  return referenced->HasName(full.c_str()) ? full : std::string();
}

// A switch property of an object, with its getter and setter on one class (member pointers do not
// convert through the objects' virtual bases).
class CEnableSwitch
{
public:
  explicit CEnableSwitch(Core::IEnable* object) : mObject(object) {}
  bool IsEnabled() const { return mObject->IsEnabled(); }
  void Enable(bool enabled) { mObject->Enable(enabled); }

private:
  // Borrowed: the helper never deletes it, so the object has to live as long as the wrapper can
  // call the helper.
  Core::IEnable* mObject;
};

// The same adapter for the reverse flag; it borrows its object too.
class CReverseSwitch
{
public:
  explicit CReverseSwitch(DataModel::IReverse* object) : mObject(object) {}
  bool IsReversed() const { return mObject->IsReversed(); }
  void SetReverse(bool reverse) { mObject->SetReverse(reverse); }

private:
  DataModel::IReverse* mObject;
};

// The same adapter for a period, with int in place of bool as the value type.
class CRefreshPeriod
{
public:
  explicit CRefreshPeriod(Core::IRefreshTime* object) : mObject(object) {}
  int GetRefreshTime() const { return mObject->GetRefreshTime(); }
  void SetRefreshTime(int ms) { mObject->SetRefreshTime(ms); }

private:
  Core::IRefreshTime* mObject;
};

// The wrapper types differ in helper and value type; the getter and setter given to each
// constructor must be members of that helper with exactly this value type.
typedef DataModel::TCaptureValueWrapper<CEnableSwitch, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool>
    CEnableWrapper;
typedef DataModel::TCaptureValueWrapper<CReverseSwitch, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool>
    CReverseWrapper;
typedef DataModel::TCaptureValueWrapper<CRefreshPeriod, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, int>
    CRefreshWrapper;

// Publishes a wrapper over helper (which the model owns, registered before the wrapper so that it
// outlives it) under name.
template <class THelper, class TWrapper>
bool PublishProperty(CSkinModelFactory& factory, std::string const& name, THelper* helper, TWrapper* wrapper)
{
  // Not checked for null: the callers come here only with a name from ReferencedPropertyName,
  // which is empty when there is no model.
  ISkinModel* const model = factory.GetDefaultModel();
  model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<THelper>(helper));
  wrapper->GetInfoObject().SetName(name.c_str());
  // A refused registration is passed up as false, and the Parse method that called returns it
  // unchanged.
  return model->AddParamWrapper(name.c_str(), wrapper, factory.GetReferencedNames(), 1);
}

// Describes a two-state parameter: 0 is off and 1 is on, so texts lists the off word first, as in
// "disabled;enabled". The state becomes the default, which is why callers read it back from the
// object after applying the attribute: reverse="true" gives a default of 1.0.
void MakeSwitchInfo(DataModel::Objects::CParamInfo& info, bool state, char const* texts)
{
  info.SetType(DataModel::Objects::kParamTypeBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetDefault(state ? 1.0 : 0.0);
  info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0), 1);
}

// A missing attribute and an empty one count the same. Both texts are written even when the result
// is false, so a caller may still see the end that was present.
bool ReadEnds(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, char const* first,
              char const* second, char const* what, std::string& firstText, std::string& secondText)
{
  char const* const a = attributes.GetValue(first);
  char const* const b = attributes.GetValue(second);
  firstText = a != nullptr ? a : "";
  secondText = b != nullptr ? b : "";
  if (!firstText.empty() && !secondText.empty())
    return true;
  // One message is enough for the element: the second name is reported whenever the second text is
  // empty, even if the first is empty as well. A link with only "from" ends in "missing to
  // attribute."
  std::string const message = std::string(factory.GetCurrentElementName()) + what +
                              (secondText.empty() ? second : first) + " attribute.";
  factory.AddMessage(0, message.c_str());
  return false;
}

} // namespace

bool ReadLinkEnds(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, std::string& from,
                  std::string& to)
{
  return ReadEnds(factory, attributes, "from", "to", ": invalid link, missing ", from, to);
}

bool ReadConnectionEnds(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes,
                        std::string& id1, std::string& id2)
{
  return ReadEnds(factory, attributes, "id1", "id2", ": invalid connection, missing ", id1, id2);
}

bool IsAcceptedValueFormat(char const* valueFormat)
{
  // strspn gives the length of the leading run of accepted characters, so finding the terminator
  // there means the whole text consists of them. ".2" passes, while ".2f" stops at the letter and
  // is refused. An empty text passes too. Letters, '%' and '*' are kept out because the text is
  // later placed inside a printf-style format.
  return valueFormat != nullptr && valueFormat[std::strspn(valueFormat, ".#+- 0123456789")] == '\0';
}

// Always returns true: a bad value_format costs only a message, and the remaining attributes are
// still read.
bool ParseValueFormat(CSkinModelFactory& factory, DataModel::Objects::CParamValueToText& format,
                      Containers::IConstNamedAttributes const& attributes)
{
  if (char const* const valueFormat = attributes.GetValue("value_format"))
  {
    // On refusal the format keeps what it had before, which is "%.1f" when the call comes from
    // ParseParamInfo.
    if (!IsAcceptedValueFormat(valueFormat))
    {
      std::string const message = std::string(factory.GetCurrentElementName()) + ", '" + valueFormat +
                                  "' : Invalid value format. Using default.";
      factory.AddMessage(1, message.c_str());
    }
    else
    {
      // ".2" becomes "%.2f", and an empty text becomes "%f".
      format.SetValueFormat((std::string("%") + valueFormat + "f").c_str());
    }
  }
  // Set only when present, so the "{value}" content given at construction survives a missing
  // attribute. The switches below are different: they are written on every call, and a text other
  // than "true" turns them off.
  if (char const* const content = attributes.GetValue("content"))
    format.SetContent(content);
  format.SetValueSuffix(Containers::AttributeEquals(attributes, "value_suffix", "true"));
  format.SetDropTrailingZeros(Containers::AttributeEquals(attributes, "drop_trailing_zeros", "true"));
  format.SetSignificantDigits(Containers::GetIntAttribute(attributes, "significant_digits", -1));
  format.SetAddSpaceAfterValue(Containers::AttributeEquals(attributes, "add_space_after_value", "true"));
  return true;
}

// Returns false only when the enumeration list cannot be registered under its referenced name; a
// mismatched range or a bad value format still gives true.
bool ParseParamInfo(CSkinModelFactory& factory, DataModel::Objects::CParamInfo& info,
                    Containers::IConstNamedAttributes const& attributes, char const* prefix)
{
  std::string const typeName = PrefixedName(prefix, "type");
  info.SetType(static_cast<DataModel::Objects::EParamType>(ParseParamType(attributes, typeName.c_str())));
  // Must come before the range attributes are read, since the current minimum and maximum serve as
  // their fallbacks. A boolean thus gets 0 to 1 unless the element says otherwise.
  if (info.GetType() == DataModel::Objects::kParamTypeBoolean)
  {
    info.SetMin(0.0);
    info.SetMax(1.0);
  }
  std::string const maxName = PrefixedName(prefix, "max");
  // Remembered now because after SetMax a maximum from the element can no longer be told from the
  // fallback.
  const bool hasMax = attributes.GetValue(maxName.c_str()) != nullptr;
  info.SetMax(Containers::GetDoubleAttribute(attributes, maxName.c_str(), info.GetMax()));
  info.SetMin(Containers::GetDoubleAttribute(attributes, PrefixedName(prefix, "min").c_str(), info.GetMin()));
  info.SetDefault(
      Containers::GetDoubleAttribute(attributes, PrefixedName(prefix, "default").c_str(), info.GetDefault()));
  info.SetUnit(GetPrefixedAttribute(attributes, prefix, "unit"));
  ParseNameAndComment(info, attributes, prefix);

  // These are the starting values; ParseValueFormat replaces only the parts the element gives in
  // an acceptable form.
  DataModel::Objects::CParamValueToText* const format =
      new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
  ParseValueFormat(factory, *format, attributes);
  // The list object owns the format and lends it to the info for as long as it follows the info.
  std::unique_ptr<DataModel::Objects::CParamTextEnumValueBuilderString> list(
      new DataModel::Objects::CParamTextEnumValueBuilderString(&info, format));
  list->SetCaseSensitive(Containers::AttributeEquals(attributes, "case_sensitive", "true"));

  char const* const enumValues = GetPrefixedAttribute(attributes, prefix, "enum_values");
  char const* const typeText = attributes.GetValue(typeName.c_str());
  // The list is taken only when the type attribute reads exactly "enumeration"; with another type
  // the enum_values text is ignored.
  if (enumValues != nullptr && typeText != nullptr && std::strcmp(typeText, "enumeration") == 0)
  {
    // The number of separators is the number of values less one, which is the distance from the
    // first value to the last: "low;mid;high" has two.
    int separators = 0;
    for (char const* c = enumValues; *c != '\0'; ++c)
      separators += *c == ';' ? 1 : 0;
    // Checked only against a maximum that was written out. With min 0, max 3 and three values the
    // message appears and the maximum becomes 2, since the list wins over the attribute.
    if (hasMax && info.GetMax() - info.GetMin() != separators)
      factory.AddMessage(1, "the number of values in the enumeration list is different from specified min/max range");
    info.SetMax(info.GetMin() + separators);
    list->GetStringInfo().SetDefaultValue(enumValues);
    list->SetValue(enumValues);
  }
  list->GetStringInfo().SetName("Enum Values");

  ISkinModel* const model = factory.GetDefaultModel();
  // With no model to take the list, the unique_ptr destroys it on return.
  if (model == nullptr)
    return true;
  std::string const name = ReferencedPropertyName(factory, attributes, prefix, "enum_values");
  // Even when nobody refers to the list it has to stay alive, because it lends the format to the
  // info; the model takes it over here.
  if (name.empty())
  {
    model->AddDisconnectable(list.release(), 1);
    return true;
  }
  // A refused registration would leave the list unlisted, so that it would still follow the info when the
  // model destroys them: a taken name keeps the list among the disconnected objects instead.
  if (model->GetObjects().FindObject(name.c_str()) != nullptr)
  {
    model->AddDisconnectable(list.release(), 1);
    factory.AddMessage(0, ("'" + name + "' : this object identifier already exists, use another identifier.").c_str());
    return false;
  }
  return model->AddStringWrapper(name.c_str(), list.release(), factory.GetReferencedNames(), 1);
}

bool ParseReverse(CSkinModelFactory& factory, DataModel::IReverse* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix)
{
  if (object == nullptr)
    return false;
  // Applied whether or not the attribute exists: a text other than "true" sets the object to not
  // reversed.
  object->SetReverse(Containers::AttributeEquals(attributes, PrefixedName(prefix, "reverse").c_str(), "true"));
  std::string const name = ReferencedPropertyName(factory, attributes, prefix, "reverse");
  if (name.empty())
    return true;
  CReverseSwitch* const helper = new CReverseSwitch(object);
  // The object's own change event goes to the wrapper, so a change made directly on the object can
  // be noticed as well as one made through the wrapper.
  CReverseWrapper* const wrapper = new CReverseWrapper(helper, &CReverseSwitch::IsReversed, &CReverseSwitch::SetReverse,
                                                       nullptr, nullptr, &object->GetReverseChangedEvent());
  MakeSwitchInfo(wrapper->GetInfoObject(), object->IsReversed(), "normal;reverse");
  return PublishProperty(factory, name, helper, wrapper);
}

bool ParseEnabled(CSkinModelFactory& factory, Core::IEnable* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix)
{
  if (object == nullptr)
    return false;
  // The comparison is with "false" and negated, so an element without the attribute is enabled.
  // This is the opposite of the reverse flag, which has to be asked for.
  object->Enable(!Containers::AttributeEquals(attributes, PrefixedName(prefix, "enabled").c_str(), "false"));
  std::string const name = ReferencedPropertyName(factory, attributes, prefix, "enabled");
  if (name.empty())
    return true;
  CEnableSwitch* const helper = new CEnableSwitch(object);
  CEnableWrapper* const wrapper = new CEnableWrapper(helper, &CEnableSwitch::IsEnabled, &CEnableSwitch::Enable,
                                                     nullptr, nullptr, &object->GetEnableChangedEvent());
  MakeSwitchInfo(wrapper->GetInfoObject(), object->IsEnabled(), "disabled;enabled");
  return PublishProperty(factory, name, helper, wrapper);
}

// A null attributeName stands for "refresh_time_ms". The same name serves for reading the value
// and for publishing the property, with no prefix added.
bool ParseRefreshTime(CSkinModelFactory& factory, Core::IRefreshTime* object,
                      Containers::IConstNamedAttributes const& attributes, char const* attributeName)
{
  if (object == nullptr)
    return false;
  char const* const attribute = attributeName != nullptr ? attributeName : "refresh_time_ms";
  // Kept for two uses: it is the fallback when the attribute is missing, and later the default in
  // the info. If the period was 100 and the attribute says 40, the object runs at 40 while the
  // default stays 100.
  const int previous = object->GetRefreshTime();
  object->SetRefreshTime(Containers::GetIntAttribute(attributes, attribute, previous));
  std::string const name = ReferencedPropertyName(factory, attributes, nullptr, attribute);
  if (name.empty())
    return true;
  CRefreshPeriod* const helper = new CRefreshPeriod(object);
  // No change event of its own: the wrapper notifies after every set.
  CRefreshWrapper* const wrapper = new CRefreshWrapper(helper, &CRefreshPeriod::GetRefreshTime,
                                                       &CRefreshPeriod::SetRefreshTime, nullptr, nullptr, nullptr);
  DataModel::Objects::CParamInfo& info = wrapper->GetInfoObject();
  info.SetType(DataModel::Objects::kParamTypeInteger);
  info.SetMin(0.0);
  info.SetMax(1000000.0);
  info.SetUnit("ms");
  info.SetDefault(previous);
  return PublishProperty(factory, name, helper, wrapper);
}

void ParseNameAndComment(DataModel::IObjectInfo& info, Containers::IConstNamedAttributes const& attributes,
                         char const* prefix)
{
  // A missing attribute hands null to the setter, so a name or comment set earlier is not simply
  // left in place.
  info.SetName(GetPrefixedAttribute(attributes, prefix, "name"));
  info.SetComment(GetPrefixedAttribute(attributes, prefix, "comment"));
}

// Splits the text at semicolons and adds each piece as it stands, without trimming. When names is
// null the factory's own list of referenced names receives them.
void AddIdList(CSkinModelFactory& factory, char const* text, ISkinModelExposure* names)
{
  ISkinModelExposure* const target = names != nullptr ? names : factory.GetReferencedNames();
  if (text == nullptr || text[0] == '\0' || target == nullptr)
    return;
  std::string const all(text);
  std::size_t start = 0;
  for (;;)
  {
    std::size_t const end = all.find(';', start);
    // The last piece has no separator after it and runs to the end of the text. "a;b" adds "a" and
    // "b"; "a;;b" adds an empty name between them.
    target->AddName(all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

// On success the caller owns text and must release it with delete[]. An empty file also returns
// true but leaves text null, so the result alone does not promise a buffer.
bool ReadWholeFile(char const* path, char*& text, Core::IMessageLog* log)
{
  // Cleared first so that each failure path leaves null behind.
  text = nullptr;
  std::string const shown = path != nullptr ? path : "";
  std::string content;
  const System::EReadResult read = System::ReadRegularFile(path, CSkinParser::kMaxBytesRead, content);
  if (read == System::kReadCannotOpen)
  {
    if (log != nullptr)
      log->AddMessage(0, ("Failed to open file '" + shown + "'").c_str(), 0);
    return false;
  }
  if (read != System::kReadDone)
  {
    if (log != nullptr)
      log->AddMessage(0, ("Failed to load file '" + shown + "': " + System::ReadResultText(read)).c_str(), 0);
    return false;
  }
  if (!content.empty())
  {
    // One byte more than the content, for the terminator that c_str() supplies. Copying by size
    // keeps zero bytes inside the content.
    text = new char[content.size() + 1];
    std::memcpy(text, content.c_str(), content.size() + 1);
  }
  return true;
}

} // namespace AppEngine
} // namespace Corvel
