// The slot menu of the load-plug-in action and the small commands behind its entries.

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/IPreset.h"
#include "Corvel/Audio/PluginHost/CMIDIRoutingTable.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/GUI/OSX/CMenu.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {
namespace SlotMenu {

// Builds the popup menu of a plug-in slot and carries out what is chosen from it. Execute reads
// the slot value, the loaded plug-in, the parameter mapping and the MIDI routing, turns them into
// entries bound to this object, and shows the menu at the mouse. Most of the other methods are the
// targets of those entries and look at the slot state again when they run, not at what the menu
// saw. Routing choices go through ChangeRouting, which edits a copy of the table and sets it back
// only if something changed.
typedef CLoadAudioPluginAction::MIDIInSpec MIDIInSpec;
typedef CMIDIRoutingTable::MIDIConnection MIDIConnection;

// Loads one preset of the hosted plug-in.
class CPresetCommand : public Core::ICommand
{
public:
  explicit CPresetCommand(Plugin::IPreset& preset) : mPreset(preset) {}
  void Execute() override { mPreset.Load(); }

private:
  // Held by reference, so the preset must outlive the command. Execute makes these commands anew
  // for each menu and clears the menu before it returns.
  Plugin::IPreset& mPreset;
};

DataModel::Objects::CAction* NewAction(char const* text, Core::ICommand* command)
{
  DataModel::Objects::CAction* const action = new DataModel::Objects::CAction(command, 1);
  action->GetActionInfo().SetName(text);
  return action;
}

// Fixes the argument when the entry is made, so one method can serve many entries: the entry for
// channel 5 of port 2 carries MIDIInSpec{2, 5}.
template <class A>
DataModel::Objects::CAction* NewArgAction(char const* text, CLoadAudioPluginAction* owner,
                                          void (CLoadAudioPluginAction::*function)(A), A argument)
{
  typedef Core::TArgCommand<CLoadAudioPluginAction, A> CCommand;
  return NewAction(text, new Core::TArgCommandWrapper<CCommand>(CCommand(owner, function), argument));
}

// Compares the text, not the pointers, and a value without a class identifier matches nothing. The
// match is exact, so case and braces count.
bool IsValueOfClass(IAudioPluginPropertyValue const& value, char const* classID)
{
  char const* const id = value.GetClassID();
  return id != nullptr && std::string(id) == classID;
}

// Class identifiers of the VST 2 and VST3 slot values (the only ones that can be relocated).
char const* const kVSTValueClassID = "{37B3E375-2258-4189-8507-350088B68F4C}";
char const* const kVST3ValueClassID = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

} // namespace SlotMenu
} // namespace

using namespace SlotMenu;

// Takes the same lock under which ToggleTrackUndo flips the flag. The result is a snapshot and may
// be outdated as soon as the lock is released.
bool CLoadAudioPluginAction::GetTrackUndoFlag()
{
  Core::CAutoLock lock(mTrackLock);
  return mTrackUndoFlag;
}

// The show-editor parameter, when there is one, decides alone: any value but 0.0 counts as shown,
// whatever the window's state. The window is asked only without that parameter.
bool CLoadAudioPluginAction::IsEditorShown()
{
  if (mShowEditorParam != nullptr)
    return mShowEditorParam->GetValue() != 0.0;
  return mEditorWindow != nullptr && mEditorWindow->IsVisible();
}

void CLoadAudioPluginAction::Execute()
{
  // This test comes before the gesture test, so a slot that lacks either property returns without
  // reporting a refusal.
  if (mPluginProperty == nullptr || mSampleRate == nullptr)
    return;
  // The slot's menu pops up only on the user's click, key or menu choice, never from a skin's timer.
  if (!System::IsUserGestureOpen())
  {
    ReportRefusal("load_plugin_action: only a click, a key or a menu choice runs it; it did not run.");
    return;
  }
  IAudioPluginPropertyValue const* const value = GetSlotValue();
  // Holding a value and having a plug-in loaded are separate states. A slot can hold a value whose
  // plug-in is not loaded, and that is the case in which "More Info" and "Relocate..." are
  // offered.
  bool const holdsValue = value != nullptr;
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  bool const loaded = plugin != nullptr;

  typedef Core::TCommand<CLoadAudioPluginAction> CCommand;
  // Owns the main entries. All of them are created up front, but only some are added to the menu;
  // the ones left out are freed with this vector. Submenu entries are created with new and not
  // kept here, and they are added with 1 where the main entries are added with 0.
  std::vector<std::unique_ptr<DataModel::Objects::CAction>> entries;
  auto entry = [&](char const* text, void (CLoadAudioPluginAction::*function)()) {
    entries.emplace_back(NewAction(text, new CCommand(this, function)));
    return entries.back().get();
  };
  // The three texts share one command, ToggleEditor. A value without a loaded plug-in gives "More
  // Info" even if the editor counts as shown, because that test comes first.
  char const* const firstText = holdsValue && !loaded ? "More Info" : IsEditorShown() ? "Hide Editor" : "Show Editor";
  DataModel::Objects::CAction* const first = entry(firstText, &CLoadAudioPluginAction::ToggleEditor);
  // The two relocate entries look alike to the user but call different methods. At most one of
  // them is added, chosen by the class identifier of the slot value.
  DataModel::Objects::CAction* const relocateVST = entry("Relocate...", &CLoadAudioPluginAction::RelocateVST);
  DataModel::Objects::CAction* const relocateVST3 = entry("Relocate...", &CLoadAudioPluginAction::RelocateVST3);
  DataModel::Objects::CAction* const center = entry("Center Editor", &CLoadAudioPluginAction::CenterEditor);
  DataModel::Objects::CAction* const bypass = entry("Bypass", &CLoadAudioPluginAction::ToggleBypass);
  DataModel::Objects::CAction* const loadVST = entry("Load VST...", &CLoadAudioPluginAction::LoadVST);
  DataModel::Objects::CAction* const loadVST3 = entry("Load VST3...", &CLoadAudioPluginAction::LoadVST3);
  DataModel::Objects::CAction* const loadAU = entry("Load AU...", &CLoadAudioPluginAction::LoadAU);
  DataModel::Objects::CAction* const cut = entry("Cut", &CLoadAudioPluginAction::CutPlugin);
  DataModel::Objects::CAction* const copy = entry("Copy", &CLoadAudioPluginAction::CopyPlugin);
  DataModel::Objects::CAction* const paste = entry("Paste", &CLoadAudioPluginAction::PastePlugin);
  DataModel::Objects::CAction* const pasteMap = entry("Paste with Map", &CLoadAudioPluginAction::PastePluginWithMap);
  DataModel::Objects::CAction* const clear = entry("No Plug-in", &CLoadAudioPluginAction::ClearPlugin);
  DataModel::Objects::CAction* const trackUndo = entry("Track Undo", &CLoadAudioPluginAction::ToggleTrackUndo);
  DataModel::Objects::CAction* const audioIO = entry("Audio I/O...", &CLoadAudioPluginAction::ShowIOWindow);
  DataModel::Objects::CAction* const rename = entry("Rename...", &CLoadAudioPluginAction::RenamePlugin);

  bypass->Enable(loaded);
  {
    // The block ends the clipboard object's life before the menu is built and shown.
    Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
    bool const canPaste = clipboard.CanPasteTypedObject(IAudioPluginPropertyValue::kInterfaceID, nullptr);
    paste->Enable(canPaste);
    // Needs both a slot value and a parameter map on the clipboard, so this entry can be disabled
    // while plain "Paste" is enabled.
    pasteMap->Enable(canPaste && clipboard.CanPaste(kParamsMapDataType, nullptr));
  }

  GUI::CPopupMenu menu;
  // Set when the bypass entry is added, which happens only if the slot holds a value. The check
  // mark further down uses it whenever a plug-in is loaded, and so presumes that a loaded plug-in
  // comes with a slot value.
  int bypassIndex = -1;
  if (holdsValue)
  {
    menu.AddActionItem(first, 0, nullptr);
    if (!loaded && IsValueOfClass(*value, kVSTValueClassID))
      menu.AddActionItem(relocateVST, 0, nullptr);
    else if (!loaded && IsValueOfClass(*value, kVST3ValueClassID))
      menu.AddActionItem(relocateVST3, 0, nullptr);
    bypassIndex = menu.AddActionItem(bypass, 0, nullptr);
  }
  if (loaded)
  {
    GUI::CMenu* const presetsMenu = new GUI::CMenu("Presets");
    Containers::IVector<Plugin::IPreset>& presets = plugin->GetPresets();
    for (int i = 0; i < presets.GetCount(); ++i)
    {
      Plugin::IPreset& preset = presets.GetItem(i);
      presetsMenu->AddActionItem(NewAction(preset.GetName(), new CPresetCommand(preset)), 1, nullptr);
    }
    int const presetsIndex = menu.AddSubMenu(presetsMenu, 1);
    // A plug-in without presets still gets the submenu, but disabled.
    menu.EnableItem(presetsIndex, presets.GetCount() > 0);
    menu.AddActionItem(cut, 0, nullptr);
    menu.AddActionItem(copy, 0, nullptr);
    menu.AddActionItem(center, 0, nullptr);
  }
  // With an empty slot nothing stands above the load entries, so there is nothing to separate.
  if (holdsValue)
    menu.AddSeparator();
  menu.AddActionItem(loadVST, 0, nullptr);
  menu.AddActionItem(loadVST3, 0, nullptr);
  menu.AddActionItem(loadAU, 0, nullptr);
  menu.AddActionItem(paste, 0, nullptr);
  if (mMappingProperty != nullptr)
    menu.AddActionItem(pasteMap, 0, nullptr);
  if (holdsValue)
    menu.AddActionItem(clear, 0, nullptr);
  menu.AddSeparator();

  if (loaded)
  {
    Plugin::IAudioProcessor& processor = plugin->GetProcessor();
    // A slot index of -1 means there is no slot that table entries could refer to, so the mapping
    // and routing submenus are left out.
    if (mMappingProperty != nullptr && mSlotIndex != -1)
    {
      // The position in this list is the parameter index that is handed to ToggleParamMapping
      // below, so the order must stay that of the plug-in's parameters.
      std::vector<std::pair<std::string, bool>> const params = GetParamsMapEntries();
      bool mapped = false;
      for (auto const& param : params)
        mapped = mapped || param.second;
      GUI::CMenu* const mapMenu = new GUI::CMenu("Params Map");
      mapMenu->AddActionItem(NewAction("Map All Params", new CCommand(this, &CLoadAudioPluginAction::MapAllParams)), 1,
                             nullptr);
      int const learnIndex = mapMenu->AddActionItem(
          NewAction(mLearnMode ? "Learn Mode (On)" : "Learn Mode (Off)",
                    new CCommand(this, &CLoadAudioPluginAction::ToggleLearnMode)),
          1, nullptr);
      mapMenu->CheckItem(learnIndex, mLearnMode);
      // Uses the same command as the single parameters, with -1 in place of a parameter index.
      mapMenu->AddActionItem(
          NewArgAction<int>("Reset All Assignments", this, &CLoadAudioPluginAction::ToggleParamMapping, -1), 1, nullptr);
      mapMenu->AddSeparator();
      for (int i = 0; i < static_cast<int>(params.size()); ++i)
      {
        int const index = mapMenu->AddActionItem(
            NewArgAction<int>(params[static_cast<std::size_t>(i)].first.c_str(), this,
                              &CLoadAudioPluginAction::ToggleParamMapping, i),
            1, nullptr);
        mapMenu->CheckItem(index, params[static_cast<std::size_t>(i)].second);
      }
      int const mapIndex = menu.AddSubMenu(mapMenu, 1);
      menu.EnableItem(mapIndex, !params.empty());
      // One assigned parameter is enough to mark the whole submenu.
      menu.CheckItem(mapIndex, mapped);
    }

    if (mRoutingProperty != nullptr && mSlotIndex != -1)
    {
      int const inputs = static_cast<int>(mMIDIInputPorts.size());
      int const outputs = static_cast<int>(mMIDIOutputPorts.size());
      std::vector<bool> inConnected(static_cast<std::size_t>(inputs), false);
      // One row for each input port and one column for each channel, plus column 0 for the
      // all-channels connection. A connection from port 1 on channel 0 sets inConnected[1] and
      // inFlags[1][0], but none of the single channels.
      std::vector<std::vector<bool>> inFlags(static_cast<std::size_t>(inputs),
                                             std::vector<bool>(CMIDIRoutingTable::kMaxChannel + 1, false));
      std::vector<bool> outConnected(static_cast<std::size_t>(outputs), false);
      // If the property holds some other kind of value, all flags stay false: the submenus still
      // appear, with "None" checked. Connections whose index lies beyond the current port list are
      // passed over too, since the table sets no upper limit on indexes.
      if (auto const* table = dynamic_cast<CMIDIRoutingTable const*>(&mRoutingProperty->GetValue()))
        for (MIDIConnection const& c : *table)
        {
          if (c.destinationType == CMIDIRoutingTable::kSlot && c.destinationIndex == mSlotIndex &&
              c.sourceIndex >= 0 && c.sourceIndex < inputs)
          {
            inConnected[static_cast<std::size_t>(c.sourceIndex)] = true;
            if (c.channel >= 0 && c.channel <= CMIDIRoutingTable::kMaxChannel)
              inFlags[static_cast<std::size_t>(c.sourceIndex)][static_cast<std::size_t>(c.channel)] = true;
          }
          if (c.sourceType == CMIDIRoutingTable::kSlot && c.sourceIndex == mSlotIndex && c.destinationIndex >= 0 &&
              c.destinationIndex < outputs)
            outConnected[static_cast<std::size_t>(c.destinationIndex)] = true;
        }
      auto any = [](std::vector<bool> const& flags) {
        for (bool flag : flags)
          if (flag)
            return true;
        return false;
      };
      // Would be true for an empty list, but it is used only where there is at least one port.
      auto all = [](std::vector<bool> const& flags) {
        for (bool flag : flags)
          if (!flag)
            return false;
        return true;
      };

      if (inputs > 0)
      {
        GUI::CMenu* const inMenu = new GUI::CMenu("MIDI Input");
        // In a removal, port -1 and channel 0 both act as wildcards, so this one entry drops the
        // slot's connections from all input ports on all channels.
        int index = inMenu->AddActionItem(
            NewArgAction<MIDIInSpec>("None", this, &CLoadAudioPluginAction::DisconnectMIDIInput, MIDIInSpec{-1, 0}), 1,
            nullptr);
        inMenu->CheckItem(index, !any(inConnected));
        index = inMenu->AddActionItem(
            NewArgAction<MIDIInSpec>("All Inputs", this, &CLoadAudioPluginAction::ConnectMIDIInput, MIDIInSpec{-1, 0}),
            1, nullptr);
        // Checked when each port is connected on at least one channel; it does not require the
        // all-channels connection that choosing the entry makes.
        inMenu->CheckItem(index, all(inConnected));
        inMenu->AddSeparator();
        for (int p = 0; p < inputs; ++p)
        {
          std::vector<bool> const& flags = inFlags[static_cast<std::size_t>(p)];
          GUI::CMenu* const portMenu = new GUI::CMenu(mMIDIInputPorts[static_cast<std::size_t>(p)].c_str());
          // This entry and "All Channels" carry the same spec {p, 0}, but 0 is read differently:
          // when disconnecting it matches every channel, when connecting it is the all-channels
          // connection itself.
          index = portMenu->AddActionItem(
              NewArgAction<MIDIInSpec>("None", this, &CLoadAudioPluginAction::DisconnectMIDIInput, MIDIInSpec{p, 0}),
              1, nullptr);
          portMenu->CheckItem(index, !inConnected[static_cast<std::size_t>(p)]);
          index = portMenu->AddActionItem(NewArgAction<MIDIInSpec>("All Channels", this,
                                                                   &CLoadAudioPluginAction::ConnectMIDIInput,
                                                                   MIDIInSpec{p, 0}),
                                          1, nullptr);
          portMenu->CheckItem(index, flags[0]);
          portMenu->AddSeparator();
          for (int c = 1; c <= CMIDIRoutingTable::kMaxChannel; ++c)
          {
            char text[32];
            std::snprintf(text, sizeof text, "Channel %d", c);
            // A set channel is offered for removal, an unset one for connection. With "All
            // Channels" active the single channels are unset, so choosing "Channel 5" connects it,
            // and AddConnection then replaces the all-channels connection with channel 5 alone.
            bool const set = flags[static_cast<std::size_t>(c)];
            index = portMenu->AddActionItem(
                NewArgAction<MIDIInSpec>(text, this,
                                         set ? &CLoadAudioPluginAction::DisconnectMIDIInput
                                             : &CLoadAudioPluginAction::ConnectMIDIInput,
                                         MIDIInSpec{p, c}),
                1, nullptr);
            portMenu->CheckItem(index, set);
          }
          index = inMenu->AddSubMenu(portMenu, 1);
          inMenu->CheckItem(index, inConnected[static_cast<std::size_t>(p)]);
        }
        index = menu.AddSubMenu(inMenu, 1);
        menu.CheckItem(index, any(inConnected));
      }

      if (outputs > 0)
      {
        // Outputs have no choice of channel, so this is a flat list in which each port entry
        // toggles its connection.
        GUI::CMenu* const outMenu = new GUI::CMenu("MIDI Output");
        int index = outMenu->AddActionItem(
            NewArgAction<int>("None", this, &CLoadAudioPluginAction::DisconnectMIDIOutput, -1), 1, nullptr);
        outMenu->CheckItem(index, !any(outConnected));
        index = outMenu->AddActionItem(
            NewArgAction<int>("All Outputs", this, &CLoadAudioPluginAction::ConnectMIDIOutput, -1), 1, nullptr);
        outMenu->CheckItem(index, all(outConnected));
        outMenu->AddSeparator();
        for (int p = 0; p < outputs; ++p)
        {
          bool const set = outConnected[static_cast<std::size_t>(p)];
          index = outMenu->AddActionItem(
              NewArgAction<int>(mMIDIOutputPorts[static_cast<std::size_t>(p)].c_str(), this,
                                set ? &CLoadAudioPluginAction::DisconnectMIDIOutput
                                    : &CLoadAudioPluginAction::ConnectMIDIOutput,
                                p),
              1, nullptr);
          outMenu->CheckItem(index, set);
        }
        index = menu.AddSubMenu(outMenu, 1);
        menu.CheckItem(index, any(outConnected));
      }
    }

    menu.AddActionItem(audioIO, 0, nullptr);
    menu.AddSeparator();
    // Reads the processor, not the bypass parameter, as ToggleBypass does when it works out the
    // new state.
    menu.CheckItem(bypassIndex, processor.GetBypass());
    if (mName != nullptr && mCustomName != nullptr)
      menu.AddActionItem(rename, 0, nullptr);
  }
  // Added in every state of the slot, even when it is empty.
  int const trackUndoIndex = menu.AddActionItem(trackUndo, 0, nullptr);
  menu.CheckItem(trackUndoIndex, GetTrackUndoFlag());

  if (mWidget != nullptr)
  {
    // Kept in a member because RenamePlugin later places its window at the same spot.
    mMenuPosition = GUI::GetMouseScreenPosition();
    menu.ShowAt(mWidget, mMenuPosition);
  }
  // The menu lets go of its items before the main entries go.
  menu.Clear(true);
}

// Returns one pair for each parameter, in parameter order: the menu text and whether a control is
// assigned. If table entry 3 points to parameter "Cutoff" of this slot and control 3 is called
// "Knob 1", the pair is "Cutoff (Knob 1)" and true; with no control at 3 the text is "Cutoff
// (Assign # 3)". Without a loaded plug-in the list is empty, which disables the submenu.
std::vector<std::pair<std::string, bool>> CLoadAudioPluginAction::GetParamsMapEntries() const
{
  std::vector<std::pair<std::string, bool>> entries;
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  if (plugin == nullptr)
    return entries;
  Containers::IVector<CHostedParam>& params = plugin->GetProcessor().GetParams();
  int const count = params.GetCount();
  // The control of each parameter; a later table entry wins.
  std::vector<int> assign(static_cast<std::size_t>(count), -1);
  // The table is indexed by control and names a parameter in each entry; this loop turns it round.
  // Entries for other slots, or for parameters this plug-in does not have, are skipped, which also
  // keeps the write inside assign.
  if (CParamsMappingTable const* const table = GetMappingTable())
    for (int j = 0; j < table->GetSize(); ++j)
    {
      CParamsMappingTable::PluginParamIndex const& e = table->GetEntry(j);
      if (e.pluginPropIndex == mSlotIndex && e.paramIndex >= 0 && e.paramIndex < count)
        assign[static_cast<std::size_t>(e.paramIndex)] = j;
    }
  for (int i = 0; i < count; ++i)
  {
    char const* const name = params.GetItem(i).GetInfo().GetName();
    std::string text = name != nullptr ? name : "";
    int const j = assign[static_cast<std::size_t>(i)];
    if (j != -1)
    {
      // The mapping table can be longer than the list of controls, and a listed control can be
      // null. Both cases fall back to the number.
      ICaptureParam* const control =
          j < static_cast<int>(mMappingParams.size()) ? mMappingParams[static_cast<std::size_t>(j)] : nullptr;
      if (control != nullptr)
      {
        char const* const controlName = control->GetInfo().GetName();
        text += std::string(" (") + (controlName != nullptr ? controlName : "") + ")";
      }
      else
        text += " (Assign # " + std::to_string(j) + ")";
    }
    entries.emplace_back(text, j != -1);
  }
  return entries;
}

void CLoadAudioPluginAction::ToggleEditor() { ShowEditorOrReport(!IsEditorShown(), true); }

// Shows the editor first if needed, then tests the window again, since it may still be null after
// ShowEditor.
void CLoadAudioPluginAction::CenterEditor()
{
  if (mEditorWindow == nullptr || !mEditorWindow->IsVisible())
    ShowEditor(true, true);
  if (mEditorWindow != nullptr)
  {
    mEditorWindow->Center();
    mEditorWindow->BringToFront();
  }
}

// The processor's current state is the one that gets inverted; the parameter, if there is one,
// only follows. From not bypassed, the processor is set to true and the parameter to 1.0.
void CLoadAudioPluginAction::ToggleBypass()
{
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  if (plugin == nullptr)
    return;
  bool const bypassed = !plugin->GetProcessor().GetBypass();
  plugin->GetProcessor().SetBypass(bypassed);
  if (mBypass != nullptr)
    mBypass->SetValue(bypassed ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::CutPlugin()
{
  // Must come first, because ClearPlugin replaces the value that is to be copied.
  CopyPlugin();
  ClearPlugin();
}

// Drops the slot's parameter mappings and the custom name before it empties the slot, so that
// neither stays behind for the next plug-in. An empty slot is represented by an empty value
// object, not by null.
void CLoadAudioPluginAction::ClearPlugin()
{
  if (mPluginProperty == nullptr)
    return;
  SetParamMapping(-1);
  if (mCustomName != nullptr)
    mCustomName->SetValue("");
  mPluginProperty->BeginCapture();
  mPluginProperty->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  mPluginProperty->EndCapture();
}

// Flips the flag and copies the result under the lock, then passes the copy on after the lock is
// released. Reading the member again for SetGesture would need the lock a second time and could
// see a later change.
void CLoadAudioPluginAction::ToggleTrackUndo()
{
  bool on;
  {
    Core::CAutoLock lock(mTrackLock);
    mTrackUndoFlag = !mTrackUndoFlag;
    on = mTrackUndoFlag;
  }
  SetGesture(mTrackUndo, on ? 1.0 : 0.0);
}

// The flag already has its new value when StartLearning or StopLearning is called.
void CLoadAudioPluginAction::ToggleLearnMode()
{
  if (mLearnMode)
  {
    mLearnMode = false;
    StopLearning();
  }
  else
  {
    mLearnMode = true;
    StartLearning();
  }
}

// Common path of the four routing commands. The change gets a copy of the table and returns
// whether it altered anything; if not, the property is left alone and no capture is opened.
// Nothing happens either without a slot index or when the property holds something other than a
// routing table.
template <class TChange>
void CLoadAudioPluginAction::ChangeRouting(TChange change)
{
  if (mRoutingProperty == nullptr || mSlotIndex == -1)
    return;
  auto const* table = dynamic_cast<CMIDIRoutingTable const*>(&mRoutingProperty->GetValue());
  if (table == nullptr)
    return;
  CMIDIRoutingTable copy(*table);
  if (!change(copy))
    return;
  // The begin and end of the capture must stay paired around the single SetValue, so that one menu
  // choice is one change even if it touches many connections.
  mRoutingProperty->BeginCapture();
  mRoutingProperty->SetValue(copy);
  mRoutingProperty->EndCapture();
}

// The spec is used as a pattern. {2, 5} removes channel 5 of port 2, {2, 0} removes all
// connections from port 2 to this slot, and {-1, 0} those from all ports.
void CLoadAudioPluginAction::DisconnectMIDIInput(MIDIInSpec spec)
{
  ChangeRouting([&](CMIDIRoutingTable& table) {
    return table.RemoveConnections(
        MIDIConnection(CMIDIRoutingTable::kPort, spec.port, CMIDIRoutingTable::kSlot, mSlotIndex, spec.channel));
  });
}

void CLoadAudioPluginAction::ConnectMIDIInput(MIDIInSpec spec)
{
  ChangeRouting([&](CMIDIRoutingTable& table) {
    // AddConnection rejects negative indexes, so -1 cannot be passed on as it can for removal; it
    // is expanded below into one connection for each port.
    if (spec.port != -1)
      return table.AddConnection(
          MIDIConnection(CMIDIRoutingTable::kPort, spec.port, CMIDIRoutingTable::kSlot, mSlotIndex, spec.channel));
    bool added = false;
    // The call stands to the left of || so that it runs for each port. The other way round, the
    // first success would short-circuit the rest, and only the ports up to that one would be
    // connected.
    for (int p = 0; p < static_cast<int>(mMIDIInputPorts.size()); ++p)
      added = table.AddConnection(
                  MIDIConnection(CMIDIRoutingTable::kPort, p, CMIDIRoutingTable::kSlot, mSlotIndex, spec.channel)) ||
              added;
    return added;
  });
}

// A port of -1 matches all output ports, and the channel 0 in the pattern matches any channel.
void CLoadAudioPluginAction::DisconnectMIDIOutput(int port)
{
  ChangeRouting([&](CMIDIRoutingTable& table) {
    return table.RemoveConnections(
        MIDIConnection(CMIDIRoutingTable::kSlot, mSlotIndex, CMIDIRoutingTable::kPort, port, 0));
  });
}

// Output connections are made on channel 0. As with the inputs, -1 is expanded into a loop, and
// AddConnection must stay to the left of || to reach each port.
void CLoadAudioPluginAction::ConnectMIDIOutput(int port)
{
  ChangeRouting([&](CMIDIRoutingTable& table) {
    if (port != -1)
      return table.AddConnection(MIDIConnection(CMIDIRoutingTable::kSlot, mSlotIndex, CMIDIRoutingTable::kPort, port, 0));
    bool added = false;
    for (int p = 0; p < static_cast<int>(mMIDIOutputPorts.size()); ++p)
      added =
          table.AddConnection(MIDIConnection(CMIDIRoutingTable::kSlot, mSlotIndex, CMIDIRoutingTable::kPort, p, 0)) ||
          added;
    return added;
  });
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
