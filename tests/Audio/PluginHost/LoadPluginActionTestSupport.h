/*
 * Lets tests drive the plug-in loading action without real windows, threads or plug-in files. The
 * LoadPluginAction fixture loads the slot objects into a model, and its Connect builds a
 * CTestAction from the slot attributes and connects it through CConnection. Load, LoadMissing and
 * Clear then change the slot's property, which is how a test makes the action react. Commands the
 * action posts wait in CInvoker until the test calls Pump. Results are read from the model, from
 * the counters in CServices and from SWindowRecord, which the fixture owns so that the counts
 * survive the windows.
 */
#pragma once
// The fixture of the "load_plugin_action" tests: the slot skin objects ("slot.cvml"), the action's
// attributes, counting editor services, fake editor windows, a user-interface invoker that queues posted
// commands, the model connection with the skin widget, and in-process test plug-ins with parameters.

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Audio/PluginHost/TestPluginPropertyValue.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/CLoadAudioPluginActionFactory.h"
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Support/TestData.h"

namespace LoadPluginActionTestSupport {


using namespace Corvel;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using DataModel::Objects::ICaptureCustomProperty;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
typedef CParamsMappingTable::PluginParamIndex Entry;

// CConnection registers its widget under this id, so a lookup by any other id does not find it.
char const* const kWidgetMemberId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// The slot objects ("slot.cvml") or the slot's action element ("slot_action.cvml").
inline std::string ReadFixture(char const* name = "slot.cvml")
{
  // A file that cannot be opened gives an empty string and no error here; the failure shows only
  // when the text is used.
  std::ifstream file(CorvelTest::TestDataFolder() + "/Audio/PluginHost/LoadPluginAction/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The attributes of the fixture's action element.
inline Containers::CNamedAttributes SlotAttributes()
{
  // The three mapping lists run in parallel: position 1 is "map1", "map1_name" and "map1_enabled",
  // so an entry has to be added to all of them. The ids "dsp.input_property5" and "params_map" are
  // spelled again in the fixture's helpers and must stay equal to those.
  static char const* const kAttributes[][2] = {
      {"plugin_property_id", "dsp.input_property5"},
      {"plugin_name_string_id", "slot_name"},
      {"plugin_custom_name_string_id", "slot_custom_name"},
      {"plugin_error_param_id", "slot_error"},
      {"plugin_bypass_param_id", "slot_bypass"},
      {"plugin_show_editor_param_id", "slot_show_editor"},
      {"plugin_editor_h_position_param_id", "slot_h_position"},
      {"plugin_editor_v_position_param_id", "slot_v_position"},
      {"plugin_loaded_param_id", "slot_loaded"},
      {"track_plugin_undo_param_id", "track_undo"},
      {"vst_path_string_id", "vst_path"},
      {"message_string_id", "message"},
      {"param_mapping_property_id", "params_map"},
      {"midi_routing_property_id", "midi_routing"},
      {"display_prefix", "Slot 5: "},
      {"mapping_parameters_ids", "map0;map1;map2"},
      {"mapping_parameters_names_strings_ids", "map0_name;map1_name;map2_name"},
      {"mapping_enabled_param_ids", "map0_enabled;map1_enabled;map2_enabled"},
      {"midi_input_ports", "In A;In B"},
      {"midi_output_ports", "Out A;Out B"},
  };
  // Each call builds a new set, so the edits of one Connect do not reach the next.
  Containers::CNamedAttributes attributes;
  for (auto const& attribute : kAttributes)
    attributes.SetValue(attribute[0], attribute[1]);
  return attributes;
}

// Editor services that count: a state-changed notice outside a change bracket is a notice; a bracket in
// which the state changed (a notice, or a recorded model change) is an undo step.
class CServices : public CLoadAudioPluginAction::IServices
{
public:
  void BeginChange() override
  {
    // Only the outermost bracket clears the flag; a nested one must keep a change already seen by
    // the outer one.
    if (mDepth++ == 0)
      mChanged = false;
    ++mBrackets;
  }
  void EndChange() override
  {
    // Begin, Begin, Notify, End, End gives two brackets, one undo step and no notice. Calls must
    // pair up: an extra EndChange leaves the depth at -1, and the next bracket would then not be
    // counted as an outermost one.
    if (--mDepth == 0 && mChanged)
      ++mUndoSteps;
  }
  void NotifyStateChanged() override
  {
    if (mDepth > 0)
      mChanged = true;
    else
      ++mNotices;
  }
  bool IsOfflineRender() override { return false; }
  Runtime::INamedObjectsFactory* GetPreferences() override { return nullptr; }
  // A model change seen by a test listener.
  void Changed()
  {
    // Outside a bracket a model change counts neither as a notice nor as an undo step.
    if (mDepth > 0)
      mChanged = true;
  }

  int mDepth = 0;
  bool mChanged = false;
  int mBrackets = 0;
  int mNotices = 0;
  int mUndoSteps = 0;
};

// What the fake editor windows saw.
struct SWindowRecord
{
  // Created and deleted count constructors and destructors, while destroyed counts calls of
  // Destroy, which closes a window but leaves the object alive.
  int mCreated = 0;
  int mDeleted = 0;
  int mDestroyed = 0;
  int mCentered = 0;
  // Gets one entry for each SetEditor call, null editors included; the same index in mParents is
  // the parent of that call.
  std::vector<Audio::Plugin::IPluginEditor*> mEditors;
  std::vector<void*> mParents;
};

// Keeps the state the action sets and writes its counts to a shared record, which must outlive the
// window. The record can still be read when the window itself is gone.
class CFakeEditorWindow : public CLoadAudioPluginAction::IEditorWindow
{
public:
  explicit CFakeEditorWindow(SWindowRecord& record) : mRecord(record) { ++mRecord.mCreated; }
  ~CFakeEditorWindow() override { ++mRecord.mDeleted; }
  bool SetEditor(Audio::Plugin::IPluginEditor* editor, Audio::DSP::IConstFilterProductInfo const* product,
                 void* parent) override
  {
    // The editor is only noted and its Open is not called. A null editor is recorded too, but
    // marks the window as not open and returns false.
    mRecord.mEditors.push_back(editor);
    mRecord.mParents.push_back(parent);
    mName = product != nullptr ? product->GetName() : "";
    mOpen = editor != nullptr;
    return mOpen;
  }
  void SetTitlePrefix(char const* prefix) override { mPrefix = prefix; }
  void SetVisible(bool visible) override { mVisible = visible; }
  bool IsVisible() override { return mVisible; }
  void BringToFront() override {}
  void SetParent(void*) override {}
  void GetPosition(int& x, int& y) override
  {
    x = mX;
    y = mY;
  }
  void SetPosition(int x, int y) override
  {
    // Sends no moved event. Only Drag does, so a listener hears of the user's moves and not of
    // positions set by code.
    mX = x;
    mY = y;
  }
  void Center() override
  {
    ++mRecord.mCentered;
    // A fixed position, different from the initial 0, 0, lets a test recognise a centred window.
    mX = 100;
    mY = 50;
  }
  void Destroy() override
  {
    ++mRecord.mDestroyed;
    // The flags change before the notice, so a listener of the closed event already finds the
    // window closed and hidden.
    mOpen = false;
    mVisible = false;
    mClosed.Notify();
  }
  Core::IEventProvider& GetClosedEvent() override { return mClosed; }
  Core::IEventProvider& GetMovedEvent() override { return mMoved; }
  // The user drags the window.
  void Drag(int x, int y)
  {
    // The new position is stored first because a listener of the moved event may ask for it with
    // GetPosition.
    mX = x;
    mY = y;
    mMoved.Notify();
  }
  // The prefix "Slot 5: " and a product named "Reverb" give "Slot 5: Reverb"; without a product
  // only the prefix is left.
  std::string Title() const { return mPrefix + mName; }

  SWindowRecord& mRecord;
  std::string mPrefix;
  std::string mName;
  bool mVisible = false;
  bool mOpen = false;
  int mX = 0;
  int mY = 0;
  Core::CEventProvider mClosed;
  Core::CEventProvider mMoved;
};

// The real action with just its window creation replaced, so the rest of the behaviour under test
// is that of the base class.
class CTestAction : public CLoadAudioPluginAction
{
public:
  CTestAction(IServices& services, Containers::IConstNamedAttributes const& attributes, SWindowRecord& record)
      : CLoadAudioPluginAction(services, attributes), mRecord(record)
  {
  }
  // Disconnects while this object is still whole: once the base destructor runs, the override of
  // CreateEditorWindow and mRecord are gone.
  ~CTestAction() override { Disconnect(); }
  // The cast holds because CreateEditorWindow makes no other kind of window. Null stays null.
  CFakeEditorWindow* Window() const { return static_cast<CFakeEditorWindow*>(GetEditorWindow()); }

protected:
  IEditorWindow* CreateEditorWindow() override { return new CFakeEditorWindow(mRecord); }

private:
  SWindowRecord& mRecord;
};

// The user-interface thread's invoker: posted commands wait for Pump; the caller counts as the
// user-interface thread unless a test says otherwise.
class CInvoker : public System::IThreadInvoker
{
public:
  ~CInvoker() override { Drop(); }
  bool Invoke(Core::ICommand* command, int ownershipMode) override
  {
    // Runs at once on the calling thread, whatever mOnThread says. Ownership mode 1 hands the
    // command over, so it is deleted after running; with any other value it stays with the caller.
    command->Execute();
    if (ownershipMode == 1)
      delete command;
    return true;
  }
  bool Post(Core::ICommand* command, int ownershipMode) override
  {
    // A command posted without ownership has to stay alive until Pump or Drop. The queue has no
    // lock, so one thread must make all the calls.
    mQueue.emplace_back(command, ownershipMode);
    return true;
  }
  bool IsInvokerThread() override { return mOnThread; }
  int Pump()
  {
    // Counts the commands run, including those posted while pumping: two queued commands of which
    // one posts a third give 3. A command that posts itself again every time would keep this from
    // returning.
    int count = 0;
    while (!mQueue.empty())
    {
      // The batch is moved out first because Execute may post again, and growing mQueue during the
      // loop would invalidate its iterators.
      std::vector<std::pair<Core::ICommand*, int>> queue;
      queue.swap(mQueue);
      for (auto& entry : queue)
      {
        entry.first->Execute();
        if (entry.second == 1)
          delete entry.first;
        ++count;
      }
    }
    return count;
  }
  void Drop()
  {
    // Owned commands are deleted without being run, the others are just forgotten. The queue ends
    // empty, so a second call does nothing.
    for (auto& entry : mQueue)
      if (entry.second == 1)
        delete entry.first;
    mQueue.clear();
  }

  // Changes only the answer of IsInvokerThread; no command moves to another thread because of it.
  bool mOnThread = true;
  std::vector<std::pair<Core::ICommand*, int>> mQueue;
};

// The model connection of the action: the fixture's objects plus the skin widget.
class CConnection : public AppEngine::IAppModelConnect
{
public:
  CConnection(AppEngine::Testing::CModelBuild& build, CInvoker& invoker) : mBuild(build), mInvoker(invoker)
  {
    // The member object is handed over as owned, but the widget it points to is this connection's
    // own mWidget.
    mWidgetObject.AddMember(new Core::TOwnership<Runtime::IDynamicObject>(
                                new AppEngine::TInterfaceMember<GUI::IWidget>(&mWidget),
                                Core::TOwnership<Runtime::IDynamicObject>::kOwned),
                            kWidgetMemberId);
  }
  Runtime::IDynamicObject* FindObject(char const* name) override
  {
    // The widget object is not part of the model, so its name is answered here first. All other
    // names go to the model's objects.
    if (std::string(name) == "corvelUI.widget")
      return &mWidgetObject;
    return mBuild.mModel.GetObjects().FindObject(name);
  }
  System::IThreadInvoker* GetThreadInvoker() override { return &mInvoker; }
  System::ITimerProvider* GetTimerProvider() override { return &mBuild.mTimers; }

  AppEngine::Testing::CModelBuild& mBuild;
  CInvoker& mInvoker;
  // Declared before mWidgetObject, which points to it: members are destroyed in reverse order, so
  // the pointer goes first.
  GUI::CCustomWidget mWidget;
  Runtime::CDynamicObject mWidgetObject;
};

// An editor view that opens in any parent.
class CTestEditor : public Audio::Plugin::IPluginEditor
{
public:
  Core::C2DSize GetSize() override { return Core::C2DSize(640, 480); }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  // Ignores the parent, so a null one works too. The size event is never sent from here; a test
  // has to notify it.
  bool Open(void*) override { return true; }
  void Close() override {}
  void Idle() override {}
  Core::CEventProvider mSizeChanged;
};

// A parameter of the test plug-ins: 0 .. 10, named by its owner.
class CPluginParam : public DataModel::Objects::CCaptureParam
{
public:
  CPluginParam() { GetParamInfo().SetMax(10.0); }
  // Runs the default constructor first to set the maximum, then takes over only the value. The
  // name is not copied.
  CPluginParam(CPluginParam const& other) : CPluginParam() { SetValue(other.GetValue()); }
  CPluginParam& operator=(CPluginParam const& other)
  {
    SetValue(other.GetValue());
    return *this;
  }
};

class CParamsProcessor : public CorvelTest::CTestAudioProcessor
{
public:
  explicit CParamsProcessor(int count) : CTestAudioProcessor(2, 2)
  {
    mParams.SetSize(count, false);
    for (int i = 0; i < count; ++i)
    {
      // Names count from 1 while indices count from 0, so item 0 is "Param 1".
      std::string const name = "Param " + std::to_string(i + 1);
      dynamic_cast<CPluginParam&>(mParams.GetItem(i)).GetParamInfo().SetName(name.c_str());
    }
  }
  Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Containers::IVector<CParam>& GetParams() override { return mParams; }
  CParam& Param(int index) { return mParams.GetItem(index); }

private:
  CoreUtilities::TDynamicCollection<CPluginParam, CParam> mParams;
};

// A hosted plug-in with count parameters, with or without an editor of its own.
class CParamsPlugin : public Audio::Plugin::IAudioPlugin
{
public:
  CParamsPlugin(char const* name, int count, bool withEditor)
      : mProductInfo("Corvel Tests", name, "1.0", nullptr, nullptr, 2), mProcessor(count), mWithEditor(withEditor)
  {
  }
  // Reports success without writing anything, as DeSerialize does without reading, so parameter
  // values do not pass through a stream.
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return true; }
  Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Audio::Plugin::IAudioProcessor& GetProcessor() override { return mProcessor; }
  Audio::Plugin::IPluginEditor* GetEditor() override { return mWithEditor ? &mEditor : nullptr; }
  Containers::IVector<Audio::Plugin::IPreset>& GetPresets() override { return mPresets; }

  // A knob turned in the plug-in's editor: begin, the values, end.
  void Turn(int index, std::vector<double> const& values)
  {
    CParamsProcessor::CParam& param = mProcessor.Param(index);
    // The values lie between one begin and one end, so listeners can see them as a single gesture.
    // An empty list still sends the begin and the end.
    param.BeginCapture();
    for (double value : values)
      param.SetValue(value);
    param.EndCapture();
  }

  Audio::DSP::CFilterProductInfo mProductInfo;
  CParamsProcessor mProcessor;
  bool mWithEditor;
  CTestEditor mEditor;
  CoreUtilities::TDynamicCollection<CorvelTest::CTestPreset, Audio::Plugin::IPreset> mPresets;
};

class LoadPluginAction : public ::testing::Test
{
protected:
  LoadPluginAction() : mConnection(mBuild, mInvoker)
  {
    // A failed load is only recorded here, since ASSERT macros cannot be used in a constructor;
    // the test body still runs.
    EXPECT_TRUE(mBuild.Load(ReadFixture().c_str())) << "fixture";
  }
  ~LoadPluginAction() override
  {
    // The action goes first, as it disconnects from the model in its destructor. Commands still
    // queued, even ones posted during that, are then dropped unrun while all the other members
    // exist.
    mAction.reset();
    mInvoker.Drop();
  }

  // A connected action over the fixture (attributes changed by edit).
  template <class TEdit>
  bool Connect(TEdit edit)
  {
    Containers::CNamedAttributes attributes = SlotAttributes();
    edit(attributes);
    // The new action is constructed before reset deletes the old one, but it connects only after
    // the old one has disconnected.
    mAction.reset(new CTestAction(mServices, attributes, mWindows));
    // Set before Connect so that anything logged while connecting reaches the model's log.
    mAction->SetLog(&mBuild.mLog);
    return mAction->Connect(mConnection);
  }
  bool Connect()
  {
    return Connect([](Containers::CNamedAttributes&) {});
  }

  ICaptureParam& Param(char const* name)
  {
    ICaptureParam* const param = mBuild.Find<ICaptureParam>(name);
    EXPECT_NE(nullptr, param) << name;
    return *param;
  }
  ICaptureString& String(char const* name) { return *mBuild.Find<ICaptureString>(name); }
  ICaptureCustomProperty& Property(char const* name) { return *mBuild.Find<ICaptureCustomProperty>(name); }
  std::string Text(char const* name) { return String(name).GetValue(); }

  // Loads plugin (owned by the slot value from now on) into the slot.
  CParamsPlugin& Load(CParamsPlugin* plugin)
  {
    // The returned reference is good only while the slot value holds the plug-in, so do not use it
    // after Clear or another Load.
    CorvelTest::CTestPluginPropertyValue value;
    value.Load(plugin);
    Property("dsp.input_property5").SetValue(value);
    return *plugin;
  }
  CParamsPlugin& Load(char const* name = "Reverb", int count = 4, bool withEditor = true)
  {
    return Load(new CParamsPlugin(name, count, withEditor));
  }
  // A slot value naming a plug-in that did not load.
  void LoadMissing()
  {
    CorvelTest::CTestPluginPropertyValue value;
    Property("dsp.input_property5").SetValue(value);
  }
  // Differs from LoadMissing: this slot names no plug-in at all, while there the value is a
  // plug-in value with nothing loaded.
  void Clear() { Property("dsp.input_property5").SetValue(DataModel::Objects::CEmptyDynamicPropertyValue()); }

  void SetTable(std::vector<Entry> const& entries)
  {
    // Replaces the whole table, with entry j at position j. An empty list stores a table of size
    // 0.
    CParamsMappingTable table(static_cast<int>(entries.size()));
    for (std::size_t j = 0; j < entries.size(); ++j)
      table[static_cast<int>(j)] = entries[j];
    Property("params_map").SetValue(table);
  }
  std::vector<Entry> Table()
  {
    std::vector<Entry> entries;
    // A property that holds some other type of value gives an empty list, just as an empty table
    // does.
    if (auto const* table = dynamic_cast<CParamsMappingTable const*>(&Property("params_map").GetValue()))
      for (int j = 0; j < table->GetSize(); ++j)
        entries.push_back((*table)[j]);
    return entries;
  }

  // The order matters: mConnection keeps references to the two members above it, and mAction comes
  // last so that it is destroyed before everything it uses.
  AppEngine::Testing::CModelBuild mBuild;
  CInvoker mInvoker;
  CConnection mConnection;
  CServices mServices;
  SWindowRecord mWindows;
  std::unique_ptr<CTestAction> mAction;
};

inline std::string Describe(std::vector<Entry> const& entries)
{
  // Entries with pluginPropIndex 0 and paramIndex 2, then 1 and 3, give "{0,2}{1,3}". No entries
  // give an empty text.
  std::string text;
  for (Entry const& entry : entries)
    text += "{" + std::to_string(entry.pluginPropIndex) + "," + std::to_string(entry.paramIndex) + "}";
  return text;
}
} // namespace LoadPluginActionTestSupport
