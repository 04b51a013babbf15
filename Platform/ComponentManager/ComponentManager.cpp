#include "Platform/ComponentManager/ComponentManager.h"

#include "Platform/AudioUnit/Host/AUEventListener.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

OSStatus OpenComponentFromEntry(ComponentEntryProc entry, AudioComponentDescription const& description,
                                ComponentInstance* outInstance)
{
  if (!entry || !outInstance)
    return paramErr;
  *outInstance = nullptr;
  auto* record = new ComponentInstanceRecord{};
  record->entry = entry;
  record->storage = nullptr;
  record->description = description;
  record->hostServices = AUEventListenerHostServices();
  const OSStatus status = AudioComponentInstanceOpen(record);
  if (status != noErr || !record->storage) {
    delete record;
    return status != noErr ? status : kAudioUnitErr_FailedInitialization;
  }
  *outInstance = record;
  return noErr;
}

OSStatus OpenComponentFromBundle(Platform::AUHost::CAUBundle const& bundle, ComponentInstance* outInstance)
{
  if (!bundle.IsLoaded())
    return paramErr;
  AudioComponentDescription description = bundle.GetDescription();
  if (description.componentType == 0)
    description.componentType = kAudioUnitType_MusicEffect;
  return OpenComponentFromEntry(bundle.GetEntry(), description, outInstance);
}

OSStatus CloseComponent(ComponentInstance instance)
{
  if (!instance)
    return paramErr;
  const OSStatus status = instance->storage ? AudioComponentInstanceClose(instance) : noErr;
  delete instance;
  return status;
}
