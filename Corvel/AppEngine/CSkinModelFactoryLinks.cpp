// The link elements of a MODEL section: PARAM_LINK, PARAM_TO_STRING_LINK, PARAM_MULTI_LINK,
// PARAM_CONNECTION, CURVE_LINK, SURFACE_LINK, CURVE_MULTI_LINK, STRING_LINK, STRING_MULTI_LINK,
// PARAM_ANIMATED_LINK and PROPERTY_LINK. A link is created without ends, handed to the model (which pauses
// it while the model is disabled) and configured; its ends are found by connect commands in "Linking
// objects...". Only the ".mode" switch of a parameter link or connection is named in the model.

#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/MuxFunctionReaders.h"
#include "Corvel/AppEngine/ParamKeywordReaders.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CCaptureCurveLink.h"
#include "Corvel/DataModel/Objects/CCaptureParamConnection.h"
#include "Corvel/DataModel/Objects/CCaptureParamLink.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimeLink.h"
#include "Corvel/DataModel/Objects/CCaptureParamToStringLink.h"
#include "Corvel/DataModel/Objects/CCaptureStringLink.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureCurveLink.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureStringLink.h"
#include "Corvel/DataModel/TCaptureObjectLink.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

namespace Corvel
{
namespace AppEngine
{

namespace Objects = DataModel::Objects;

namespace
{

// Queues the connection of one end of a link to the object named identifier.
template <class TLink, class TObject>
void QueueEnd(CSkinModelFactory& factory, TLink* link, void (TLink::*member)(TObject*), char const* identifier)
{
  // TLink is deduced from both link and member, so the two must name the same class. A setter
  // inherited from a base template therefore needs a pointer converted to that base first, as
  // CreateSingleLink and QueueMultipleLinkEnds do.
  factory.AddLinkCommand(
      new TConnectCommand<TLink, TObject>(factory.GetObjectsDictionary(), link, member, identifier));
}

// Calls visit with every ";"-separated piece of text, empty pieces included.
template <class TVisit>
void ForEachListEntry(std::string const& text, TVisit visit)
{
  // For "a;;b" visit receives "a", "" and "b"; for an empty text it is called once with "".
  std::size_t start = 0;
  for (;;)
  {
    std::size_t const end = text.find(';', start);
    // The visit comes before the end test so that the last piece, which has no ";" behind it, is
    // not lost. For "a;" the second round starts at 2, the length of the text, where substr still
    // gives an empty string instead of throwing.
    visit(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return;
    start = end + 1;
  }
}

// Hands a new link to the model, which owns it from now on.
template <class TLink>
TLink* HandLinkToModel(CSkinModelFactory& factory, TLink* link)
{
  if (ISkinModel* const model = factory.GetDefaultModel())
    model->AddLink(link, 1);
  return link;
}

template <class TLink>
void ReadTriggerCondition(Containers::IConstNamedAttributes const& attributes, TLink* link)
{
  link->SetTriggerOnModifyOnly(Containers::AttributeEquals(attributes, "trigger_condition", "modify"));
}

// "formula" (with "variable") as the link's function, or without it "response_curve". False, with the link's
// function left as it was, for a formula that does not compile.
template <class TLink>
bool ReadLinkFunction(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, TLink* link)
{
  // A formula takes precedence: when it is present, "response_curve" is not looked at, not even
  // after a compile error.
  char const* const formula = attributes.GetValue("formula");
  if (formula == nullptr)
  {
    link->SetResponseCurve(ParseResponseCurve(attributes, "response_curve"));
    return true;
  }
  char const* const variable = attributes.GetValue("variable");
  Math::IFunction* const function = Math::ParseFunctionFormula(formula, variable != nullptr ? variable : "x");
  // The callers have already handed the link to the model, so a formula that does not compile does
  // not remove it; it only makes the element's result false.
  if (function == nullptr)
  {
    factory.AddMessage(0, "Cannot create curve for link, invalid formula.");
    return false;
  }
  link->SetFunction(function, true);
  return true;
}

// Publishes the relative-mode switch of a parameter link or connection as "<id>.mode" when that name is
// referenced.
template <class TLink>
bool PublishMode(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, TLink* link)
{
  // Having nothing to publish is a success: an element without an id, or one whose switch nobody
  // refers to, must not fail because of it.
  char const* const id = attributes.GetValue("id");
  ISkinModelExposure* const referenced = factory.GetReferencedNames();
  ISkinModel* const model = factory.GetDefaultModel();
  if (id == nullptr || id[0] == '\0' || referenced == nullptr || model == nullptr)
    return true;
  std::string const name = std::string(id) + ".mode";
  // For an id of "gain" the name looked up is "gain.mode". The wrapper is created only behind this
  // test, so an unused switch costs no object.
  if (!referenced->HasName(name.c_str()))
    return true;
  typedef DataModel::TCaptureValueWrapper<TLink, Objects::IConstParamInfo, Objects::CParamInfo, bool> CModeWrapper;
  // The wrapper is bound to the link's own getter and setter, so reading or changing the published
  // parameter acts on the link itself.
  CModeWrapper* const wrapper =
      new CModeWrapper(link, &TLink::IsDiffMode, &TLink::SetDiffMode, nullptr, nullptr, nullptr);
  Objects::CParamInfo& info = wrapper->GetInfoObject();
  info.SetName(name.c_str());
  info.SetType(Objects::kParamTypeBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  // The default is the mode the link has at this moment, so SetDiffMode has to run before
  // PublishMode. With a mode of "diff" the default becomes 1.0, otherwise 0.0.
  info.SetDefault(link->IsDiffMode() ? 1.0 : 0.0);
  info.SetValueToText(new Objects::CEnumToText("normal;diff", 0), 1);
  return model->AddParamWrapper(name.c_str(), wrapper, referenced, 1);
}

// The single-link steps over the base template, which declares SetSource and SetDestination.
template <class TLink>
TLink* CreateSingleLink(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, TLink* link)
{
  // SourceType and DestinationType have to match the base template's arguments, or the conversion
  // of link to TBase below does not compile.
  typedef typename TLink::SourceType TSource;
  typedef typename TLink::DestinationType TDestination;
  typedef DataModel::TBaseCaptureObjectLink<TSource, TDestination> TBase;
  // Until the ends have been read the link belongs to this guard, so the early return below
  // deletes it. After the release to the model, the raw pointer link is still used for the
  // remaining steps.
  std::unique_ptr<TLink> created(link);
  std::string from;
  std::string to;
  if (!ReadLinkEnds(factory, attributes, from, to))
    return nullptr;
  HandLinkToModel(factory, created.release());
  TBase* const base = link;
  QueueEnd(factory, base, &TBase::SetSource, from.c_str());
  QueueEnd(factory, base, &TBase::SetDestination, to.c_str());
  ReadTriggerCondition(attributes, link);
  return link;
}

// Serves the link types that have no settings beyond ends, trigger condition and enabled state. A
// null link means the ends could not be read, and ParseEnabled must not be reached then.
template <class TLink>
bool BuildEnabledLink(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes)
{
  TLink* const link = CreateSingleLink(factory, attributes, new TLink());
  return link != nullptr && ParseEnabled(factory, link, attributes, nullptr);
}

} // namespace

// ---- single links --------------------------------------------------------------------------------------

bool CSkinModelFactory::OnParamLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  Objects::CCaptureParamLink* const link = CreateSingleLink(*this, attributes, new Objects::CCaptureParamLink());
  if (link == nullptr)
    return false;
  link->SetDiffMode(Containers::AttributeEquals(attributes, "mode", "diff"));
  bool result = ReadLinkFunction(*this, attributes, link);
  // The call stands left of "&& result" so that it runs even after an earlier failure. With the
  // operands swapped, a bad formula would keep the reverse and enabled settings from being read.
  result = ParseReverse(*this, link, attributes, nullptr) && result;
  result = ParseEnabled(*this, link, attributes, nullptr) && result;
  link->SetNormalized(Containers::AttributeEquals(attributes, "normalized", "true"));
  // The switch is published only when the function, reverse and enabled settings were read without
  // error, so a faulty element adds no ".mode" parameter.
  if (result)
    result = PublishMode(*this, attributes, link);
  return result;
}

bool CSkinModelFactory::OnParamToStringLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  Objects::CCaptureParamToStringLink* const link =
      CreateSingleLink(*this, attributes, new Objects::CCaptureParamToStringLink());
  if (link == nullptr)
    return false;
  // Once the link exists, only the enabled state decides the result; the value format goes to the
  // link's converter and is read even when ParseEnabled fails.
  const bool result = ParseEnabled(*this, link, attributes, nullptr);
  ParseValueFormat(*this, link->GetConverter(), attributes);
  return result;
}

bool CSkinModelFactory::OnCurveLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildEnabledLink<Objects::CCaptureCurveLink>(*this, attributes);
}

bool CSkinModelFactory::OnSurfaceLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildEnabledLink<Objects::CCaptureSurfaceLink>(*this, attributes);
}

bool CSkinModelFactory::OnStringLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildEnabledLink<Objects::CCaptureStringLink>(*this, attributes);
}

bool CSkinModelFactory::OnPropertyLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildEnabledLink<Objects::CCaptureCustomPropertyLink>(*this, attributes);
}

bool CSkinModelFactory::OnParamAnimatedLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  ISkinModel* const model = GetDefaultModel();
  // Unlike the other single links, this one is constructed with the model's timer provider, or
  // with null when there is no default model.
  Objects::CCaptureParamTimeLink* const link = CreateSingleLink(
      *this, attributes,
      new Objects::CCaptureParamTimeLink(model != nullptr ? model->GetTimerProvider() : nullptr, nullptr, nullptr));
  if (link == nullptr)
    return false;
  bool result = ParseRefreshTime(*this, link, attributes, nullptr);
  // -1 stands for a missing attribute: the link then keeps the duration it was constructed with,
  // and writing -1 explicitly has the same effect.
  const int duration = Containers::GetIntAttribute(attributes, "duration_ms", -1);
  if (duration != -1)
    link->SetDurationMs(duration);
  result = ParseEnabled(*this, link, attributes, nullptr) && result;
  return result;
}

// ---- connection --------------------------------------------------------------------------------------

bool CSkinModelFactory::OnParamConnectionStart(Containers::IConstNamedAttributes const& attributes)
{
  std::string first;
  std::string second;
  // The ends are read before anything is created, so a failure here leaves neither a connection in
  // the model nor a queued command.
  if (!ReadConnectionEnds(*this, attributes, first, second))
    return false;
  typedef Objects::CCaptureParamConnection CConnection;
  CConnection* const connection = HandLinkToModel(*this, new CConnection());
  QueueEnd(*this, connection, &CConnection::SetFirstParam, first.c_str());
  QueueEnd(*this, connection, &CConnection::SetSecondParam, second.c_str());
  connection->SetResponseCurve(ParseResponseCurve(attributes, "response_curve"));
  connection->SetDiffMode(Containers::AttributeEquals(attributes, "mode", "diff"));
  // This switch is on by default, the reverse of "normalized" below: only "false" releases the
  // constraint.
  connection->SetConstrained(!Containers::AttributeEquals(attributes, "constraint", "false"));
  bool result = ParseReverse(*this, connection, attributes, nullptr);
  result = ParseEnabled(*this, connection, attributes, nullptr) && result;
  connection->SetNormalized(Containers::AttributeEquals(attributes, "normalized", "true"));
  if (result)
    result = PublishMode(*this, attributes, connection);
  return result;
}

// ---- multi-links -------------------------------------------------------------------------------------

template <class TLink>
bool CSkinModelFactory::QueueMultipleLinkEnds(Containers::IConstNamedAttributes const& attributes, TLink* link)
{
  typedef typename TLink::SourceType TSource;
  typedef typename TLink::DestinationType TDestination;
  typedef DataModel::TMultipleCaptureObjectLink<TSource, TDestination> TBase;
  ReadTriggerCondition(attributes, link);
  std::string from;
  std::string to;
  // The caller has already handed the link to the model, so ends that cannot be read leave it
  // there unconnected, with its trigger condition set but its enabled state not read.
  if (!ReadLinkEnds(*this, attributes, from, to))
    return false;
  TBase* const base = link;
  // A from of "a;b" and a to of "c" queue three commands in list order: AddSource for a and for b,
  // then AddDestination for c.
  ForEachListEntry(from, [&](std::string const& name) { QueueEnd(*this, base, &TBase::AddSource, name.c_str()); });
  ForEachListEntry(to, [&](std::string const& name) { QueueEnd(*this, base, &TBase::AddDestination, name.c_str()); });
  return ParseEnabled(*this, link, attributes, nullptr);
}

bool CSkinModelFactory::OnParamMultiLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  Objects::CMultipleCaptureParamLink* const link = HandLinkToModel(*this, new Objects::CMultipleCaptureParamLink());
  bool result = QueueMultipleLinkEnds(attributes, link);
  result = ReadLinkFunction(*this, attributes, link) && result;
  link->SetMuxFunction(ParseMuxFunction(attributes));
  link->SetNormalized(Containers::AttributeEquals(attributes, "normalized", "true"));
  result = ParseReverse(*this, link, attributes, nullptr) && result;
  // The presence of the attribute switches the limit on, not its value, so a limit of 0 can be
  // asked for and a missing one leaves the trigger as constructed.
  if (attributes.GetValue("trigger_min") != nullptr)
  {
    link->EnableTriggerMin(true);
    link->SetTriggerMin(Containers::GetDoubleAttribute(attributes, "trigger_min", 0.0));
  }
  if (attributes.GetValue("trigger_max") != nullptr)
  {
    link->EnableTriggerMax(true);
    link->SetTriggerMax(Containers::GetDoubleAttribute(attributes, "trigger_max", 0.0));
  }
  return result;
}

bool CSkinModelFactory::OnCurveMultiLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  Objects::CMultipleCaptureCurveLink* const link = HandLinkToModel(*this, new Objects::CMultipleCaptureCurveLink());
  const bool result = QueueMultipleLinkEnds(attributes, link);
  // A null combination leaves the link's own aggregate function in place and is not an error: the
  // result depends only on the ends and the enabled state.
  std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> combination(CreateMuxCurve(attributes));
  if (combination)
    link->SetAggregateFunction(combination.get());
  return result;
}

bool CSkinModelFactory::OnStringMultiLinkStart(Containers::IConstNamedAttributes const& attributes)
{
  Objects::CMultipleCaptureStringLink* const link = HandLinkToModel(*this, new Objects::CMultipleCaptureStringLink());
  const bool result = QueueMultipleLinkEnds(attributes, link);
  // The separator is set even when the ends failed, and it has no say in the result.
  link->SetSeparator(attributes.GetValue("separator"));
  return result;
}

} // namespace AppEngine
} // namespace Corvel
