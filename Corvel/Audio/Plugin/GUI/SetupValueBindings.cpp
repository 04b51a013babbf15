/*
 * Turns single values into parameters that widgets can show and edit. A Bind function hands a new
 * wrapper the object's address, a getter, a setter and the object's change event, then has the
 * description filled in. The value stays in the bound object, and the bindings made over one
 * assignment share its single changed event rather than having one per field.
 */
#include "Corvel/Audio/Plugin/GUI/SetupValueBindings.h"

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/TConnectCommand.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Returns the binding with its concrete type, so a Bind function can create, describe and return
// it in one expression. The flag overload of BindValue passes a temporary as info, so no reference
// to info may be kept here.
template <class TBinding>
TBinding* WithInfo(TBinding* binding, IConstParamInfo const& info)
{
  binding->GetInfoObject().CopyFrom(info);
  return binding;
}

} // namespace

CParamInfo MakeSetupInfo(int type, double minimum, double maximum, double defaultValue)
{
  // The type is cast unchecked, so the caller must pass a valid code.
  return CParamInfo(static_cast<DataModel::Objects::EParamType>(type), "", "", "", nullptr, nullptr, minimum, maximum,
                    defaultValue);
}

CMIDICCIntBinding* BindChannel(IMIDICCSetting& setting, IConstParamInfo const& info)
{
  // The two nulls stand in the places of the begin- and end-capture members, which the setting
  // does not have.
  return WithInfo(new CMIDICCIntBinding(&setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, nullptr,
                                        nullptr, &setting.GetChangedEvent()),
                  info);
}

CMIDICCIntBinding* BindNumber(IMIDICCSetting& setting, IConstParamInfo const& info)
{
  // Edits to 12.2 and then 12.9 both write 12; the second write changes nothing and so raises no
  // changed event.
  return WithInfo(new CMIDICCIntBinding(&setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, nullptr,
                                        nullptr, &setting.GetChangedEvent()),
                  info);
}

CMIDICCIntBinding* BindCurve(IMIDICCSetting& setting, IConstParamInfo const& info)
{
  // Carries the stored curve code with no mirroring. On an output page, item 2 of the response
  // list is code 10 ("Slow 3"), so the list side has to convert.
  return WithInfo(new CMIDICCIntBinding(&setting, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, nullptr,
                                        nullptr, &setting.GetChangedEvent()),
                  info);
}

CMIDICCFlagBinding* BindMidiEnabled(IMIDICCSetting& setting, IConstParamInfo const& info)
{
  // A written value of 0.3 counts as on, since only 0 means off.
  return WithInfo(new CMIDICCFlagBinding(&setting, &IMIDICCSetting::IsMidiEnabled, &IMIDICCSetting::SetMidiEnabled,
                                         nullptr, nullptr, &setting.GetChangedEvent()),
                  info);
}

CMIDICCFlagBinding* BindAutomationEnabled(IMIDICCSetting& setting, IConstParamInfo const& info)
{
  return WithInfo(new CMIDICCFlagBinding(&setting, &IMIDICCSetting::IsAutomationEnabled,
                                         &IMIDICCSetting::SetAutomationEnabled, nullptr, nullptr,
                                         &setting.GetChangedEvent()),
                  info);
}

CMIDICCRangeBinding* BindRange(IMIDICCSetting& setting, bool upper, IConstParamInfo const& info)
{
  // Both bounds use one binding type and differ only in the member pointers. Nothing here keeps
  // Min below Max: Min 1 with Max 0 is a valid, reversed range.
  CMIDICCRangeBinding* const binding =
      upper ? new CMIDICCRangeBinding(&setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, nullptr, nullptr,
                                      &setting.GetChangedEvent())
            : new CMIDICCRangeBinding(&setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, nullptr, nullptr,
                                      &setting.GetChangedEvent());
  return WithInfo(binding, info);
}

// The holder must stay the first base: bases are built in declaration order, so mAccess exists
// before the wrapper is given its address. As an ordinary member it would be built too late.
CEnableBinding::CEnableBinding(Core::IEnable& object)
    : SEnableAccessHolder(object),
      TSetupBinding<CEnableAccess, bool>(&mAccess, &CEnableAccess::IsEnabled, &CEnableAccess::Enable, nullptr, nullptr,
                                         &object.GetEnableChangedEvent())
{
  // The default is 0 whatever state the object is in now; the current state is read through
  // IsEnabled.
  GetInfoObject().CopyFrom(MakeSetupInfo(0, 0.0, 1.0, 0.0));
}

CEnableBinding* BindEnable(Core::IEnable& object)
{
  return new CEnableBinding(object);
}

CDoubleValueBinding* BindValue(Core::TValue<double, Core::CEventProvider>& value, IConstParamInfo const& info)
{
  typedef Core::TValue<double, Core::CEventProvider> Value;
  return WithInfo(new CDoubleValueBinding(&value, &Value::GetValue, &Value::SetValue, nullptr, nullptr,
                                          &value.GetValueChangedEvent()),
                  info);
}

// A flag takes no description from the caller, because its range 0..1 and default 0 are fixed
// here.
CBoolValueBinding* BindValue(Core::TValue<bool, Core::CEventProvider>& value)
{
  typedef Core::TValue<bool, Core::CEventProvider> Value;
  return WithInfo(new CBoolValueBinding(&value, &Value::GetValue, &Value::SetValue, nullptr, nullptr,
                                        &value.GetValueChangedEvent()),
                  MakeSetupInfo(0, 0.0, 1.0, 0.0));
}

DataModel::TICaptureObject<double, IConstParamInfo>* FindSetupParam(AppEngine::ISkinModel& model, char const* name,
                                                                     bool report)
{
  // Unlike the Bind functions this creates nothing; it looks up an object the model already has.
  // Without report a failed lookup is silent, so the caller must test for null either way.
  return AppEngine::FindObject<DataModel::Objects::ICaptureParam>(model.GetObjects(), name, report);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
