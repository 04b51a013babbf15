// Slot clipboard and parameter mapping commands of the load-plug-in action.

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include <cstring>
#include <list>
#include <memory>
#include <string>

#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/IClipboard.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {
namespace SlotClipboard {

// Parameter indices in mapping table order. PastePluginWithMap assigns them in this same order, so
// the sequence carries meaning and must survive the round trip.
typedef std::list<std::int32_t> CParamsList;
char const* const kItemName = "item";

// CopyPlugin and PastePlugin both take the name from here, so the writing and the reading side
// cannot drift apart.
Core::CCharString CustomNameFormat()
{
  Core::CCharString name;
  System::MakeClipboardFormatName(CLoadAudioPluginAction::kCustomNameTypeID,
                                  CLoadAudioPluginAction::kCustomNameDataType, name);
  return name;
}

// Reads the list only when its stored count is at most maxCount.
class CBoundedListReader : public virtual Serialization::IDeSerialize
{
public:
  CBoundedListReader(CParamsList& list, int maxCount) : mList(list), mMaxCount(maxCount) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    int count = 0;
    // The count is looked up under "itemCount" and checked before an element is read, so a huge or
    // negative stored count cannot make the list grow. With maxCount 8, a count of 8 is read and a
    // count of 9 is refused as a whole, not cut short.
    if (!stream.ReadInt((std::string(kItemName) + "Count").c_str(), count) || count < 0 || count > mMaxCount)
      return false;
    Serialization::TStdContainerDeSerializer<std::int32_t, CParamsList> reader(&mList, kItemName);
    return reader.DeSerialize(stream);
  }

private:
  CParamsList& mList;
  int mMaxCount;
};

} // namespace SlotClipboard
} // namespace

// Takes the bytes up to the first zero, or the whole buffer if it holds none, so the data need not
// be terminated. The four bytes of "Amp" plus its zero give "Amp", and so do the three letters
// alone. A null buffer gives an empty string.
std::string CLoadAudioPluginAction::ReadCustomNameData(Core::IConstBuffer const* data)
{
  if (data == nullptr || data->GetData() == nullptr)
    return std::string();
  char const* const bytes = static_cast<char const*>(data->GetData());
  std::size_t const size = data->GetSize();
  void const* const zero = std::memchr(bytes, 0, size);
  return std::string(bytes, zero != nullptr ? static_cast<std::size_t>(static_cast<char const*>(zero) - bytes) : size);
}

// The list is empty whenever this returns false: it is cleared up front, and again after a failed
// paste because the reader may already have appended some elements.
bool CLoadAudioPluginAction::ReadParamsMap(Serialization::IObjectClipboard const& clipboard, int maxCount,
                                           std::list<std::int32_t>& list)
{
  list.clear();
  SlotClipboard::CBoundedListReader reader(list, maxCount);
  if (!clipboard.PasteObject(reader, kParamsMapDataType, nullptr))
  {
    list.clear();
    return false;
  }
  return true;
}

// Puts up to three items on the clipboard: the slot value, the custom name and the list of mapped
// parameters. An empty slot returns before Clear, so the previous clipboard content stays.
void CLoadAudioPluginAction::CopyPlugin()
{
  IAudioPluginPropertyValue const* const value = GetSlotValue();
  if (value == nullptr)
    return;
  System::IClipboard& system = System::CClipboard::GetInstance();
  Serialization::CObjectClipboard clipboard(&system);
  // Comes before the writes so that a slot without a name or mappings does not leave those of an
  // earlier copy beside the new plug-in.
  clipboard.Clear();
  clipboard.CopyTypedObject(*value, IAudioPluginPropertyValue::kInterfaceID, nullptr);
  if (mCustomName != nullptr)
  {
    char const* const name = mCustomName->GetValue();
    std::string const text = name != nullptr ? name : "";
    // The size includes the terminating zero, so an empty name is still written as one byte.
    system.SetData(text.c_str(), static_cast<std::int32_t>(text.size() + 1), SlotClipboard::CustomNameFormat());
  }
  CParamsMappingTable const* const table = GetMappingTable();
  if (table != nullptr && table->GetSize() > 0)
  {
    SlotClipboard::CParamsList list;
    // Keeps the parameter indices but not the controls they sit on. For slot 2, entries (slot 2,
    // parameter 5), (slot 0, parameter 1), (slot 2, parameter 7) give the list 5, 7.
    for (int j = 0; j < table->GetSize(); ++j)
      if (table->GetEntry(j).pluginPropIndex == mSlotIndex)
        list.push_back(table->GetEntry(j).paramIndex);
    if (!list.empty())
    {
      Serialization::TStdContainerSerializer<SlotClipboard::CParamsList> writer(&list, SlotClipboard::kItemName);
      clipboard.CopyObject(writer, kParamsMapDataType, nullptr);
    }
  }
}

// The clipboard value is built and read completely before the slot is touched, so content that
// cannot be pasted leaves the mapping, the name and the property as they were.
void CLoadAudioPluginAction::PastePlugin()
{
  if (mPluginProperty == nullptr)
    return;
  System::IClipboard& system = System::CClipboard::GetInstance();
  Serialization::CObjectClipboard clipboard(&system);
  std::unique_ptr<IAudioPluginPropertyValue> value(static_cast<IAudioPluginPropertyValue*>(
      clipboard.CreateTypedObject(IAudioPluginPropertyValue::kInterfaceID, nullptr)));
  if (value == nullptr)
    return;
  DSP::AudioInitSettings const settings = GetAudioInitSettings();
  // The context has to be in place before PasteObject fills the value, the same order the load
  // commands follow.
  Plugin::SetObjectContext(*value, &mPluginProperty->GetInfo(), mServices.GetPreferences(), &settings);
  if (!clipboard.PasteObject(*value, IAudioPluginPropertyValue::kInterfaceID, nullptr))
    return;
  SetParamMapping(-1);
  if (mCustomName != nullptr)
  {
    std::unique_ptr<Core::IConstBuffer const> data(system.GetData(SlotClipboard::CustomNameFormat()));
    // Without name data on the clipboard this sets an empty name, so the old plug-in's name does
    // not stay on the pasted one.
    mCustomName->SetValue(ReadCustomNameData(data.get()).c_str());
  }
  mPluginProperty->SetValue(*value);
  if (mEditorWindow == nullptr || !mEditorWindow->IsVisible())
    ShowEditorOrReport(true, true);
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
  // Runs first because it calls SetParamMapping; the table copied below must be the one left after
  // that.
  PastePlugin();
  if (mMappingProperty == nullptr)
    return;
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  SlotClipboard::CParamsList list;
  // The limit is the number of mappable controls, since a longer list could not be placed anyway.
  if (!ReadParamsMap(clipboard, static_cast<int>(mMappingParamIds.size()), list))
    return;
  CParamsMappingTable const* const current = GetMappingTable();
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  // The assignments are collected in the copy and written with one SetValue inside the bracket.
  // The loop leaves by break, not return, so that EndCapture is reached after a failure too.
  mMappingProperty->BeginCapture();
  bool assigned = false;
  bool failed = false;
  for (std::int32_t paramIndex : list)
  {
    if (!AssignParam(copy, paramIndex))
    {
      failed = true;
      break;
    }
    assigned = true;
  }
  // Parameters placed before a failure are kept. If the first one already fails, the property is
  // not written.
  if (assigned)
    mMappingProperty->SetValue(copy);
  mMappingProperty->EndCapture();
  if (failed && mWidget != nullptr)
    GUI::ShowErrorMessageBox(GetParentWindow(), "Could not map all parameters: all controls are already assigned.",
                             "Incomplete Parameter Mapping");
}

// Rebuilds this slot's mapping from nothing, while entries of other slots stay in the copy. With
// no loaded plug-in the loop is skipped, and the result is simply that the slot's mappings are
// cleared.
void CLoadAudioPluginAction::MapAllParams()
{
  if (mMappingProperty == nullptr)
    return;
  CParamsMappingTable const* const current = GetMappingTable();
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  mMappingProperty->BeginCapture();
  // Resetting first frees the controls this slot held, so AssignParam can hand them out again.
  for (int j = 0; j < copy.GetSize(); ++j)
    if (copy[j].pluginPropIndex == mSlotIndex)
      copy[j].Reset();
  bool failed = false;
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  if (mPluginProperty != nullptr && mSlotIndex != -1 && GetSlotValue() != nullptr && plugin != nullptr)
  {
    int const count = plugin->GetProcessor().GetParams().GetCount();
    // Stops at the first parameter that finds no control. If the fifth of ten fails, parameters 0
    // to 3 stay mapped and are written below.
    for (int paramIndex = 0; paramIndex < count && !failed; ++paramIndex)
      failed = !AssignParam(copy, paramIndex);
  }
  if (failed)
  {
    // A bound message parameter takes the place of the message box; with neither it nor a widget
    // the shortage goes unreported.
    if (mMessage != nullptr)
      SetGesture(mMessage, "Not enough controls for all parameters.");
    else if (mWidget != nullptr)
      GUI::ShowWarningMessageBox(GetParentWindow(), "All parameters could not be mapped: not enough controls available.",
                                 "Not Enough Controls for All Parameters");
  }
  mMappingProperty->SetValue(copy);
  mMappingProperty->EndCapture();
}

// SetParamMapping does the work and returns false when it cannot; without a widget that failure is
// silent.
void CLoadAudioPluginAction::ToggleParamMapping(int paramIndex)
{
  if (mMappingProperty == nullptr)
    return;
  if (!SetParamMapping(paramIndex) && mWidget != nullptr)
    GUI::ShowErrorMessageBox(GetParentWindow(), "Could not map parameter: all controls are already assigned.",
                             "Parameter Mapping Failed");
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
