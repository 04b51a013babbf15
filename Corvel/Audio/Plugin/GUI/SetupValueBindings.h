#pragma once
// The value bindings of the code-built settings and setup windows: plain values (fields of a MIDI CC
// assignment, enable flags, held numbers and flags) seen as observable parameters, so that the standard
// parameter widgets can show and edit them. None has begin- or end-capture members of its own: a binding
// tracks a gesture alone and fires exactly one begin and one end event per gesture. Ints and curve codes
// are written truncated toward zero, flags as "value != 0". The bound object must outlive its binding.
// GUI thread only.

#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
} // namespace AppEngine
namespace Audio {
namespace Plugin {

template <class TObject, class TExternal>
using TSetupBinding = DataModel::TCaptureValueWrapper<TObject, DataModel::Objects::IConstParamInfo,
                                                      DataModel::Objects::CParamInfo, TExternal, TExternal,
                                                      Core::CEventProvider>;

// Channel, CC number and response curve code of an assignment (over its changed event).
typedef TSetupBinding<IMIDICCSetting, int> CMIDICCIntBinding;
// Automation and MIDI enable flags of an assignment.
typedef TSetupBinding<IMIDICCSetting, bool> CMIDICCFlagBinding;
// Min and Max of an assignment.
typedef TSetupBinding<IMIDICCSetting, double> CMIDICCRangeBinding;
// Reads and writes an enable flag through members of its own (IEnable's getter lives in a virtual base).
class CEnableAccess
{
public:
  explicit CEnableAccess(Core::IEnable& object) : mObject(object) {}
  bool IsEnabled() const { return mObject.IsEnabled(); }
  void Enable(bool on) { mObject.Enable(on); }
  Core::IEnable& GetObject() const { return mObject; }

private:
  Core::IEnable& mObject;
};

namespace Detail {
struct SEnableAccessHolder
{
  explicit SEnableAccessHolder(Core::IEnable& object) : mAccess(object) {}
  CEnableAccess mAccess;
};
} // namespace Detail

// The enable flag of a learner, a link or a control (over its enable-changed event); boolean 0..1.
class CEnableBinding : private Detail::SEnableAccessHolder, public TSetupBinding<CEnableAccess, bool>
{
public:
  explicit CEnableBinding(Core::IEnable& object);
  Core::IEnable& GetEnableObject() const { return mAccess.GetObject(); }
};
// A free-standing parameter (the response master).
typedef TSetupBinding<DataModel::Objects::CCaptureParam, double> CCaptureParamBinding;
// Held values (refresh rate, use-global flags), over their own value-changed event.
typedef TSetupBinding<Core::TValue<double, Core::CEventProvider>, double> CDoubleValueBinding;
typedef TSetupBinding<Core::TValue<bool, Core::CEventProvider>, bool> CBoolValueBinding;

// A description of type (0 boolean, 1 integer, 2 real) with empty name, unit and comment.
DataModel::Objects::CParamInfo MakeSetupInfo(int type, double minimum, double maximum, double defaultValue);

// Bindings over an assignment's fields, each with the given description.
CMIDICCIntBinding* BindChannel(IMIDICCSetting& setting, DataModel::Objects::IConstParamInfo const& info);
CMIDICCIntBinding* BindNumber(IMIDICCSetting& setting, DataModel::Objects::IConstParamInfo const& info);
CMIDICCIntBinding* BindCurve(IMIDICCSetting& setting, DataModel::Objects::IConstParamInfo const& info);
CMIDICCFlagBinding* BindMidiEnabled(IMIDICCSetting& setting, DataModel::Objects::IConstParamInfo const& info);
CMIDICCFlagBinding* BindAutomationEnabled(IMIDICCSetting& setting, DataModel::Objects::IConstParamInfo const& info);
CMIDICCRangeBinding* BindRange(IMIDICCSetting& setting, bool upper, DataModel::Objects::IConstParamInfo const& info);
// The enable flag of object (boolean 0..1, default 0).
CEnableBinding* BindEnable(Core::IEnable& object);
// A held value with the given description.
CDoubleValueBinding* BindValue(Core::TValue<double, Core::CEventProvider>& value,
                               DataModel::Objects::IConstParamInfo const& info);
CBoolValueBinding* BindValue(Core::TValue<bool, Core::CEventProvider>& value);

// The writable parameter registered under name in model, or null; with report set, a missing name or a
// wrong kind is written to the model's log.
DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>*
FindSetupParam(AppEngine::ISkinModel& model, char const* name, bool report);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
