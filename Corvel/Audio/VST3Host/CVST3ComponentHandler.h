#pragma once
// CVST3ComponentHandler: the host object given to a hosted VST3 controller. It brings the plug-in's own
// edits (begin, perform, end) into the parameter captures of CVST3HostParamsAdapter; the unit, program,
// dirty and restart notifications are accepted and ignored. After Detach every call does nothing, so a
// plug-in that keeps the handler beyond its unloading never reaches freed host objects.
//
// Threads: any (editor thread, plug-in threads). The reference count is atomic; the collection pointer is
// guarded by the handler's lock, which Detach takes, so a call in progress finishes before Detach returns.

#include <atomic>

#include "Corvel/Audio/VST3Host/CVST3HostParamsAdapter.h"
#include "Corvel/Audio/VST3Host/VST3FUnknown.h"
#include "Corvel/System/CCriticalSection.h"
#include "Platform/VST3/IEditController.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3ComponentHandler : public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IUnitHandler,
                              public Steinberg::Vst::IComponentHandler2,
                              public VST3FUnknown
{
public:
  // Reference count 1, held by the creator.
  explicit CVST3ComponentHandler(CVST3HostParamsAdapter* params);

  Steinberg::tresult queryInterface(Steinberg::TUID const _iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;
  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult restartComponent(Steinberg::int32 flags) override;
  Steinberg::tresult notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
  Steinberg::tresult notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                             Steinberg::int32 programIndex) override;
  Steinberg::tresult setDirty(Steinberg::TBool state) override;
  // Not implemented (kNotImplemented).
  Steinberg::tresult requestOpenEditor(Steinberg::FIDString name) override;
  Steinberg::tresult startGroupEdit() override;
  Steinberg::tresult finishGroupEdit() override;

  // Forgets the parameter collection; later calls from the plug-in do nothing.
  void Detach();

protected:
  virtual ~CVST3ComponentHandler();

private:
  std::atomic<Steinberg::uint32> mRefCount;
  CVST3HostParamsAdapter* mParams;  // guarded by mLock
  System::CCriticalSection mLock;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
