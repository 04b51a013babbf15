/*
 * Routes a plug-in's edit calls to the host's parameter objects. Each edit call takes the lock,
 * checks that the parameter collection is still attached and looks the id up there: begin and end
 * drive the capture of one parameter, perform stores the value and announces it. The remaining
 * notifications change nothing, and the object deletes itself when its last reference is released.
 */
#include "Corvel/Audio/VST3Host/CVST3ComponentHandler.h"

#include "Corvel/Core/CAutoLock.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

CVST3ComponentHandler::CVST3ComponentHandler(CVST3HostParamsAdapter* params) : mRefCount(1), mParams(params) {}

CVST3ComponentHandler::~CVST3ComponentHandler() {}

tresult CVST3ComponentHandler::queryInterface(TUID const _iid, void** obj)
{
  if (obj == nullptr)
    return kInvalidArgument;
  // Each interface base has its own address inside the object, so the cast decides which pointer
  // the plug-in gets.
  if (IIDEqual(_iid, Vst::IComponentHandler::iid))
    *obj = static_cast<Vst::IComponentHandler*>(this);
  else if (IIDEqual(_iid, Vst::IUnitHandler::iid))
    *obj = static_cast<Vst::IUnitHandler*>(this);
  else if (IIDEqual(_iid, Vst::IComponentHandler2::iid))
    *obj = static_cast<Vst::IComponentHandler2*>(this);
  else if (IIDEqual(_iid, FUnknown::iid))
    *obj = static_cast<VST3FUnknown*>(this);
  else
  {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 CVST3ComponentHandler::addRef() { return ++mRefCount; }

uint32 CVST3ComponentHandler::release()
{
  // Kept in a local because the object, and the counter with it, is gone after the delete.
  const uint32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

tresult CVST3ComponentHandler::beginEdit(Vst::ParamID id)
{
  Core::CAutoLock lock(mLock);
  if (mParams != nullptr)
  {
    const int index = mParams->FindIndexByID(id);
    // Parameters that cannot be automated give -1 here, as unknown ids do, and begin no capture.
    if (index >= 0 && index < mParams->GetCount())
      mParams->GetItem(index).BeginCapture();
  }
  return kResultOk;
}

tresult CVST3ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
  Core::CAutoLock lock(mLock);
  // Reaches parameters that cannot be automated too: their value is stored, without a change event
  // unless they are exposed.
  if (mParams != nullptr)
    mParams->SetValueByID(id, valueNormalized);
  return kResultOk;
}

tresult CVST3ComponentHandler::endEdit(Vst::ParamID id)
{
  Core::CAutoLock lock(mLock);
  if (mParams != nullptr)
  {
    const int index = mParams->FindIndexByID(id);
    if (index >= 0 && index < mParams->GetCount())
      mParams->GetItem(index).EndCapture();
  }
  return kResultOk;
}

tresult CVST3ComponentHandler::restartComponent(int32) { return kResultOk; }

tresult CVST3ComponentHandler::notifyUnitSelection(Vst::UnitID) { return kResultOk; }

tresult CVST3ComponentHandler::notifyProgramListChange(Vst::ProgramListID, int32) { return kResultOk; }

tresult CVST3ComponentHandler::setDirty(TBool) { return kResultOk; }

tresult CVST3ComponentHandler::requestOpenEditor(FIDString) { return kNotImplemented; }

tresult CVST3ComponentHandler::startGroupEdit() { return kResultOk; }

tresult CVST3ComponentHandler::finishGroupEdit() { return kResultOk; }

void CVST3ComponentHandler::Detach()
{
  Core::CAutoLock lock(mLock);
  mParams = nullptr;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
