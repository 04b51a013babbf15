// The paste commands' clipboard readers of a plug-in slot: the input is put on the clipboard as the slot
// value entry, the "PluginParamsMap" entry and the custom-name entry; each is then read as the paste
// commands read it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/IClipboard.h"

namespace {

using Corvel::Audio::PluginHost::CLoadAudioPluginAction;
using Corvel::Audio::PluginHost::IAudioPluginPropertyValue;
using Corvel::Serialization::CObjectClipboard;

// Joins the object clipboard's type prefix, its separator and dataName, in that order. The result
// is a temporary where it is used below, so its c_str() holds only until that SetData call
// returns.
std::string EntryType(char const* dataName)
{
  // Starting from a std::string makes each + append text instead of adding to a pointer.
  return std::string(CObjectClipboard::kTypePrefix) + CObjectClipboard::kTypeSeparator + dataName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  Corvel::System::IClipboard& system = Corvel::System::CClipboard::GetInstance();
  // The clipboard is not local to this call, so entries left from before are dropped first.
  system.Clear();
  // The cap is applied before the narrowing cast, so the length always fits 32 bits: 1500000 bytes
  // give 1000000.
  std::int32_t const length = static_cast<std::int32_t>(size > 1000000 ? 1000000 : size);
  Corvel::Core::CCharString nameType;
  // Fills nameType, which must stay unchanged until GetData looks the entry up under the same
  // name.
  Corvel::System::MakeClipboardFormatName(CLoadAudioPluginAction::kCustomNameTypeID,
                                          CLoadAudioPluginAction::kCustomNameDataType, nameType);
  system.SetData(data, length, EntryType(IAudioPluginPropertyValue::kInterfaceID).c_str());
  system.SetData(data, length, EntryType(CLoadAudioPluginAction::kParamsMapDataType).c_str());
  system.SetData(data, length, nameType.GetText());

  CObjectClipboard clipboard(&system);
  std::unique_ptr<IAudioPluginPropertyValue> value(static_cast<IAudioPluginPropertyValue*>(
      clipboard.CreateTypedObject(IAudioPluginPropertyValue::kInterfaceID, nullptr)));
  // The null test must come first, since PasteObject is given *value; the name is asked for only
  // after a successful paste.
  if (value && clipboard.PasteObject(*value, IAudioPluginPropertyValue::kInterfaceID, nullptr))
    (void)value->GetPluginName();

  std::list<std::int32_t> map;
  (void)CLoadAudioPluginAction::ReadParamsMap(clipboard, 8, map);

  // The returned buffer is owned here; the reader gets its pointer without a null check.
  std::unique_ptr<Corvel::Core::IConstBuffer const> name(system.GetData(nameType.GetText()));
  (void)CLoadAudioPluginAction::ReadCustomNameData(name.get());
  system.Clear();
  return 0;
}
