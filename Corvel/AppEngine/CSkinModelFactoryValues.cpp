// The value object elements of a MODEL section: PARAM, PARAM_ANIMATOR, CURVE, CURVE_FROM_PARAM_OVER_TIME,
// CURVE_VALUE_PARAM, SURFACE, SURFACE_FROM_CURVE_OVER_TIME, SURFACE_VALUE_PARAM, STRING and PROPERTY.

#include <cmath>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCurveValueParam.h"
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"
#include "Corvel/DataModel/Objects/CCaptureSurfaceValueParam.h"
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel
{
namespace AppEngine
{

namespace Objects = DataModel::Objects;

namespace
{

constexpr int kDefaultHistoryDurationMs = 5000;

// The script command of a parameter on its value-changed event; Disconnect takes it off the event.
class CEventConnector : public virtual Core::IDisconnect
{
public:
  CEventConnector(Core::IEventProvider* event, Core::ICommand* command) : mEvent(event), mCommand(command)
  {
    mEvent->AddListener(mCommand);
  }
  ~CEventConnector() override { Disconnect(); }
  void Disconnect() override
  {
    // Clearing mEvent afterwards makes a second call do nothing, which is needed because the
    // destructor calls Disconnect again after an explicit disconnect.
    if (mEvent != nullptr)
      mEvent->RemoveAllListenersOf(mCommand);
    mEvent = nullptr;
  }

private:
  // Both pointers are borrowed: the event is part of the parameter and the command is handed to
  // the model, so nothing is deleted here.
  Core::IEventProvider* mEvent;
  Core::ICommand* mCommand;
};

// Folds an empty attribute into null, so callers have a single case to test for "no name".
char const* NonEmptyId(Containers::IConstNamedAttributes const& attributes, char const* name = "id")
{
  char const* const id = attributes.GetValue(name);
  return id != nullptr && id[0] != '\0' ? id : nullptr;
}

// The common start of a value element: a null id is reported with emptyIdMessage and fails the element; an
// id the model does not reference is skipped; otherwise build(id) creates the object.
template <class TBuild>
bool BuildIfReferenced(CSkinModelFactory& factory, char const* id, char const* emptyIdMessage, TBuild build)
{
  if (id == nullptr)
  {
    factory.AddMessage(0, emptyIdMessage);
    return false;
  }
  ISkinModelExposure* const referenced = factory.GetReferencedNames();
  // An unreferenced id is a success, not a failure, since nothing would use the object. Past this
  // line build can use the model and the names without testing them again.
  if (referenced == nullptr || !referenced->HasName(id) || factory.GetDefaultModel() == nullptr)
    return true;
  return build(id);
}

// Queues the link of target's member to the object registered as identifier.
template <class TTarget, class TObject, class TResult>
void QueueLink(CSkinModelFactory& factory, TTarget* target, TResult (TTarget::*member)(TObject*),
               char const* identifier)
{
  factory.AddLinkCommand(new TConnectCommand<TTarget, TObject, TResult>(factory.GetObjectsDictionary(), target,
                                                                         member, identifier));
}

// QueueLink for the object named by the attribute name; a missing attribute is reported with missingMessage and
// fails the element.
template <class TTarget, class TObject, class TResult>
bool QueueRequiredLink(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes,
                       char const* name, char const* missingMessage, TTarget* target,
                       TResult (TTarget::*member)(TObject*))
{
  char const* const identifier = attributes.GetValue(name);
  // Only a missing attribute fails at this point. A name that matches no object is still queued,
  // as the lookup belongs to the command.
  if (identifier == nullptr)
  {
    factory.AddMessage(0, missingMessage);
    return false;
  }
  QueueLink(factory, target, member, identifier);
  return true;
}

// The pause switch of a recording object, published as "<id>.paused" when the model references that name.
template <class TRecorder>
bool PublishPaused(ISkinModel& model, ISkinModelExposure* referenced, char const* id, TRecorder* recorder,
                   bool paused)
{
  // An object id of "hist" gives "hist.paused". If the pre-parse pass has not recorded that name,
  // no switch is created, and that counts as success.
  std::string const name = std::string(id) + ".paused";
  if (!referenced->HasName(name.c_str()))
    return true;
  typedef DataModel::TCaptureValueWrapper<TRecorder, Objects::IConstParamInfo, Objects::CParamInfo, bool>
      CPausedWrapper;
  CPausedWrapper* const wrapper =
      new CPausedWrapper(recorder, &TRecorder::IsPaused, &TRecorder::SetPaused, nullptr, nullptr, nullptr);
  Objects::CParamInfo& info = wrapper->GetInfoObject();
  info.SetName(name.c_str());
  info.SetType(Objects::kParamTypeBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetDefault(paused ? 1.0 : 0.0);
  info.SetValueToText(new Objects::CEnumToText("running;paused", 0), 1);
  return model.AddParamWrapper(name.c_str(), wrapper, referenced, 1);
}

} // namespace

int CSkinModelFactory::ReadHistoryDuration(Containers::IConstNamedAttributes const& attributes, char const* id,
                                           int periodMs, int maxSamples)
{
  const int duration = Containers::GetIntAttribute(attributes, "duration_ms", kDefaultHistoryDurationMs);
  // The number of samples is duration over period with the fraction cut off: 5000 ms at 30 ms
  // gives 166. A period of zero or less is replaced by 1, which keeps the division defined.
  const double samples = std::trunc(static_cast<double>(duration) / (periodMs > 0 ? periodMs : 1));
  // The limit itself is still allowed. With a limit of 1000 and a period of 10 ms, 10000 ms is
  // kept, while 10010 ms gives 1001 samples and falls back to 5000 ms.
  if (samples <= maxSamples)
    return duration;
  std::string const message = std::string(GetCurrentElementName()) + ", '" + id + "' : a duration_ms of " +
                              std::to_string(duration) + " at " + std::to_string(periodMs) +
                              " ms keeps more than " + std::to_string(maxSamples) +
                              " samples. Using default duration.";
  // The element goes on with the default duration, so this is reported with 1 and not with the 0
  // used where an element fails.
  AddMessage(1, message.c_str());
  return kDefaultHistoryDurationMs;
}

// The history is configured before add registers it, and its source comes later through a queued
// command. The two callers differ in the info object, the sample limit, the registration and the
// source setter they pass in.
template <class THistory, class TInfo, class TAdd, class TSource>
bool CSkinModelFactory::BuildHistory(Containers::IConstNamedAttributes const& attributes, char const* id,
                                     THistory* history, TInfo& info, int maxSamples, TAdd add,
                                     void (THistory::*connect)(TSource*), char const* sourceAttribute)
{
  int period = Containers::GetIntAttribute(attributes, "refresh_time_ms", history->GetRefreshTime());
  // The raised period serves only the sample count. If the shortest time were 10 ms, a request for
  // 1 ms over 5000 ms would be counted as 500 samples and not as 5000.
  if (period < THistory::kShortestRefreshTimeMs)
    period = THistory::kShortestRefreshTimeMs;
  history->SetDurationMs(ReadHistoryDuration(attributes, id, period, maxSamples));
  // A bad refresh time does not stop the build: the history is still registered and its source
  // queued, but the element fails at the end and no pause switch is published.
  const bool refreshed = ParseRefreshTime(*this, history, attributes, nullptr);
  info.SetComment(attributes.GetValue("comment"));
  info.SetName(attributes.GetValue("name"));
  const bool paused = Containers::AttributeEquals(attributes, "paused", "true");
  history->SetPaused(paused);
  // After a refused registration the history is not used again; a command queued for it would hold
  // a pointer the model has not accepted.
  if (!add())
    return false;
  MarkPersistentAndExposed(attributes, id);
  QueueLink(*this, history, connect, attributes.GetValue(sourceAttribute));
  return refreshed && PublishPaused(*mDefaultModel, mReferencedNames, id, history, paused);
}

bool CSkinModelFactory::OnParamStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create parameter, id field is empty.",
                           [&](char const* id) {
    Objects::CCaptureParam* const param = new Objects::CCaptureParam();
    const bool parsed = ParseParamInfo(*this, param->GetParamInfo(), attributes, nullptr);
    // The default is known only once ParseParamInfo has filled the info, so these two calls cannot
    // change places.
    param->SetValue(param->GetInfo().GetDefault());
    if (!mDefaultModel->AddParam(id, param, mReferencedNames, 1))
      return false;
    MarkPersistentAndExposed(attributes, id);
    // A parameter with faulty attributes stays registered under its id, so links to it can still
    // be connected, but it gets no script and the element fails.
    if (!parsed)
      return false;
    char const* const script = attributes.GetValue("on_value_changed_script");
    if (script == nullptr || mPrototypeMode)
      return true;
    // Neither a missing script engine nor a null command fails the element; the parameter then
    // works without its script.
    IAppScriptEngine* const engine = GetScriptEngine();
    if (engine == nullptr)
      return true;
    char const* const file = mParser != nullptr ? mParser->GetCurrentFile() : nullptr;
    // The line passed on is one less than the parser's, 11 for a current line of 12; without a
    // parser it is -1 and the file is null.
    const int line = mParser != nullptr ? mParser->GetCurrentLine() - 1 : -1;
    Core::ICommand* const command = engine->CreateCommand(script, id, file, line);
    if (command == nullptr)
      return true;
    mDefaultModel->AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    // Listening starts in the connector's constructor, so the default value set earlier does not
    // run the script. The command goes to the model separately, one line above, because the
    // connector does not own it.
    mDefaultModel->AddDisconnectable(new CEventConnector(&param->GetValueChangedEvent(), command), 1);
    return true;
  });
}

bool CSkinModelFactory::OnParamAnimatorStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const target = NonEmptyId(attributes, "param_id");
  // Either name missing turns the id into null, so one message covers both cases and nothing is
  // built without a target.
  return BuildIfReferenced(*this, target != nullptr ? NonEmptyId(attributes) : nullptr,
                           "Cannot create parameter animator, id or param_id field is empty.", [&](char const* id) {
    Objects::CCaptureParamAnimation* const animator =
        new Objects::CCaptureParamAnimation(mDefaultModel->GetTimerProvider(), nullptr);
    if (!mDefaultModel->AddParamWrapper(id, animator, mReferencedNames, 1))
      return false;
    MarkPersistentAndExposed(attributes, id);
    // The animator is registered a second time, now as a link. The argument is 0 and not the 1
    // with which HandLinkToModel gives a link away: AddParamWrapper has already received this
    // object.
    mDefaultModel->AddLink(animator, 0);
    QueueLink(*this, animator, &Objects::CCaptureParamAnimation::Connect, target);
    const bool refreshed = ParseRefreshTime(*this, animator, attributes, nullptr);
    const bool enabled = ParseEnabled(*this, animator, attributes, nullptr);
    const int duration = Containers::GetIntAttribute(attributes, "duration_ms", -1);
    if (duration != -1)
      animator->SetDurationMs(duration);
    return refreshed && enabled;
  });
}

bool CSkinModelFactory::OnCurveStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create curve, id field is empty.",
                           [&](char const* id) {
    Objects::CCaptureCurve* const curve = new Objects::CCaptureCurve();
    Objects::CCurveInfo& info = curve->GetCurveInfo();
    bool result = ParseParamInfo(*this, info.GetXParamInfo(), attributes, "x_");
    result = ParseParamInfo(*this, info.GetYParamInfo(), attributes, "y_") && result;
    // The curve starts flat at the y default, so the y info has to be read first: a default of 0.5
    // gives 0.5 for each x.
    curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefault()));
    result = mDefaultModel->AddCurve(id, curve, mReferencedNames, 1) && result;
    MarkPersistentAndExposed(attributes, id);
    return result;
  });
}

bool CSkinModelFactory::OnSurfaceStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create surface, id field is empty.",
                           [&](char const* id) {
    Objects::CCaptureSurface* const surface = new Objects::CCaptureSurface();
    Objects::CSurfaceInfo& info = surface->GetSurfaceInfo();
    bool result = ParseParamInfo(*this, info.GetXParamInfo(), attributes, "x_");
    result = ParseParamInfo(*this, info.GetYParamInfo(), attributes, "y_") && result;
    result = ParseParamInfo(*this, info.GetZParamInfo(), attributes, "z_") && result;
    // For a surface z is the value and x and y are the inputs, so the start value is the z default
    // over the whole plane.
    surface->SetValue(Math::CConstantBinaryFunction(info.GetZInfo().GetDefault()));
    result = mDefaultModel->AddSurface(id, surface, mReferencedNames, 1) && result;
    MarkPersistentAndExposed(attributes, id);
    return result;
  });
}

bool CSkinModelFactory::OnCurveFromParamOverTimeStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create curve, id field is empty.",
                           [&](char const* id) {
    typedef Objects::CCurveFromParamOverTime CHistory;
    // The model's not-found parameter fills the source until the queued SetParam connects the
    // named one, so the history has a parameter from the start.
    CHistory* const history = new CHistory(&mDefaultModel->GetNotFoundParam(), mDefaultModel->GetTimerProvider());
    return BuildHistory(
        attributes, id, history, history->GetCurveInfo(), kMaxHistorySamples,
        [&] { return mDefaultModel->AddConstCurveWrapper(id, history, mReferencedNames, 1); }, &CHistory::SetParam,
        "param_id");
  });
}

bool CSkinModelFactory::OnSurfaceFromCurveOverTimeStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create surface, id field is empty.",
                           [&](char const* id) {
    typedef Objects::CCaptureSurfaceFromCurveOverTime CHistory;
    CHistory* const history = new CHistory(&mDefaultModel->GetNotFoundCurve(), mDefaultModel->GetTimerProvider());
    // Each sample of this history is a whole curve, so the limit passed is kMaxHistoryCurves
    // instead of kMaxHistorySamples.
    return BuildHistory(
        attributes, id, history, history->GetSurfaceInfo(), kMaxHistoryCurves,
        [&] { return mDefaultModel->AddConstSurfaceWrapper(id, history, mReferencedNames, 1); }, &CHistory::SetCurve,
        "curve_id");
  });
}

bool CSkinModelFactory::OnCurveValueParamStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create curve, id field is empty.",
                           [&](char const* id) {
    typedef Objects::CCaptureCurveValueParam CValue;
    // Both inputs begin as the model's not-found objects and are replaced independently, one
    // command for each.
    CValue* const value = new CValue(&mDefaultModel->GetNotFoundCurve(), &mDefaultModel->GetNotFoundParam());
    if (!mDefaultModel->AddConstParamWrapper(id, value, mReferencedNames, 1))
      return false;
    char const* const missing = "Cannot create curve, an id field is missing.";
    // The chain stops at the first missing name, so one message is given even if both are absent.
    // The value stays registered under its id in that case.
    return QueueRequiredLink(*this, attributes, "curve_id", missing, value, &CValue::SetCurve) &&
           QueueRequiredLink(*this, attributes, "x_param_id", missing, value, &CValue::SetXParam);
  });
}

bool CSkinModelFactory::OnSurfaceValueParamStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create surface, id field is empty.",
                           [&](char const* id) {
    typedef Objects::CCaptureSurfaceValueParam CValue;
    CValue* const value = new CValue(&mDefaultModel->GetNotFoundSurface(), &mDefaultModel->GetNotFoundParam(),
                                     &mDefaultModel->GetNotFoundParam());
    if (!mDefaultModel->AddConstParamWrapper(id, value, mReferencedNames, 1))
      return false;
    char const* const missing = "Cannot create surface, an id field is missing.";
    // Each name queues its own command, so when only "y_param_id" is missing, the surface and x
    // are still queued although the element fails.
    return QueueRequiredLink(*this, attributes, "surface_id", missing, value, &CValue::SetSurface) &&
           QueueRequiredLink(*this, attributes, "x_param_id", missing, value, &CValue::SetXParam) &&
           QueueRequiredLink(*this, attributes, "y_param_id", missing, value, &CValue::SetYParam);
  });
}

bool CSkinModelFactory::OnStringStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create string, id field is empty.",
                           [&](char const* id) {
    Objects::CCaptureString* const text = new Objects::CCaptureString();
    char const* const defaultText = attributes.GetValue("default");
    // A missing "default" becomes an empty text, so the info is not given a null pointer.
    text->GetStringInfo().SetDefaultValue(defaultText != nullptr ? defaultText : "");
    ParseNameAndComment(text->GetStringInfo(), attributes, nullptr);
    // Taken from the info rather than from the attribute, so the start value and the default
    // agree; this has to follow SetDefaultValue.
    text->SetValue(text->GetInfo().GetDefaultValue());
    mDefaultModel->AddString(id, text, mReferencedNames, 1);
    MarkPersistentAndExposed(attributes, id);
    return true;
  });
}

bool CSkinModelFactory::OnPropertyStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildIfReferenced(*this, NonEmptyId(attributes), "Cannot create property, id field is empty.",
                           [&](char const* id) {
    // Unlike a parameter or a string, a property has no start value assigned here; only its info
    // is filled before it is registered.
    Objects::CCaptureCustomProperty* const property = new Objects::CCaptureCustomProperty();
    ParseNameAndComment(property->GetCustomPropertyInfo(), attributes, nullptr);
    mDefaultModel->AddProperty(id, property, mReferencedNames, 1);
    MarkPersistentAndExposed(attributes, id);
    return true;
  });
}

} // namespace AppEngine
} // namespace Corvel
