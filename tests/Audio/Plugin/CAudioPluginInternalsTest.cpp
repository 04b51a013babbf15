// The plug-in core driven by a test host: construction and close, the hand-off of values to the DSP,
// the idle refresh, the state document, the presets and MIDI.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "tests/Audio/Plugin/GUI/NullPluginGUI.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"

namespace {

using CoreTest::CCountedParams;
using CoreTest::CTestHost;
using Corvel::Audio::MIDI::CMIDIEvent;
using Corvel::Audio::Plugin::CAudioPluginOptions;
using Corvel::Audio::Plugin::CMIDICCMessage;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;

// Takes ownership of the array it is given: the text is copied, then the array is freed with
// delete[]. Pass only strings the caller owns, never a borrowed pointer such as the result of
// GetName() on a preset. Null and an empty string both come back as "", so a check against "" does
// not tell them apart.
std::string Text(char* owned)
{
  std::string text = owned != nullptr ? owned : "";
  delete[] owned;
  return text;
}

std::string ReadFile(std::string const& path)
{
  // A file that cannot be opened gives an empty string and no error, so a caller looking for
  // absent text has to assert first that the file was written.
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// ---- Construction and hand-off ----

TEST(CAudioPluginInternals, BypassIsInputParameterZeroAndTimersAreRegistered)
{
  PluginTest::TempFolder folder;
  // The second argument counts DSP parameters only. Bypass comes on top of them, so 0 still yields
  // a list of one and a host made with 3 has indices 0 to 3.
  CTestHost host(folder.Path(), 0);
  auto const& infos = host.mCore->GetInputParamInfos();
  ASSERT_EQ(1, infos.GetCount());
  EXPECT_STREQ("Bypass", infos.GetItem(0).GetName());
  EXPECT_EQ(0.0, infos.GetItem(0).GetDefault());
  EXPECT_EQ(1.0, infos.GetItem(0).GetMax());
  // Collection (the filter has input objects), idle refresh and program change.
  EXPECT_EQ((std::vector<int>{100, 50, 50}), host.mTimers.mPeriods);
}

// The core is built by hand here, without CTestHost, because Connect must not have been called:
// parameters, presets, product information and refresh command are then still null, while package
// info and options can already be read.
TEST(CAudioPluginInternals, UnconnectedCorePublishesOnlyThePackageInfo)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestStaticSettings settings(folder.Path());
  CoreTest::CManualTimers timers;
  PluginTest::PackageInfo package("Maker", "Product", "Mono");
  Corvel::Audio::Plugin::CAudioPluginCreationInfo info;
  info.filter = new CoreTest::CTestFilter(1);
  info.packageInfo = &package;
  // The core gets pointers to the settings, the timers and the package, so these are declared
  // before it: locals are destroyed in reverse order and the core goes first.
  Corvel::Audio::Plugin::CAudioPluginInternals core(info, &settings, &timers);
  auto const& connections = core.GetConnections();
  ASSERT_NE(nullptr, connections.GetPackageInfo());
  EXPECT_STREQ("Maker", connections.GetPackageInfo()->GetManufacturer());
  EXPECT_EQ(nullptr, connections.GetProductInfo());
  EXPECT_EQ(nullptr, connections.GetInputParams());
  EXPECT_EQ(nullptr, connections.GetPresetsManager());
  EXPECT_EQ(nullptr, connections.GetRefreshCommand());
  EXPECT_TRUE(connections.GetOptions().saveState);
}

// With the option on, the second 50 ms timer is missing from the list and a refresh command is
// published in its place. The plain host is the counter-check: without the option the command is
// null.
TEST(CAudioPluginInternals, ProgramChangeOnGUIThreadRegistersNoProgramTimerAndPublishesIdleCommand)
{
  PluginTest::TempFolder folder;
  CAudioPluginOptions options;
  options.programChangeOnGUIThread = true;
  CTestHost host(folder.Path(), 1, options);
  EXPECT_EQ((std::vector<int>{100, 50}), host.mTimers.mPeriods);
  EXPECT_NE(nullptr, host.mCore->GetConnections().GetRefreshCommand());
  CTestHost plain(folder.Path(), 1);
  EXPECT_EQ(nullptr, plain.mCore->GetConnections().GetRefreshCommand());
}

TEST(CAudioPluginInternals, InitializeHandsEveryValueOnce)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 3);
  host.Initialize();
  EXPECT_EQ(1, host.mFilter->mInitializeCount.load());
  // One count per DSP parameter. No value was set beforehand, so the first hand-off covers
  // unchanged parameters as well and delivers their default of 1.0.
  EXPECT_EQ((std::vector<int>{1, 1, 1}), host.mFilter->mReceived);
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), host.mFilter->mLastValues);
  EXPECT_EQ(1, host.mFilter->mStringsReceived);
  EXPECT_EQ(1, host.mFilter->mCustomReceived);
  // Nothing changed since: the next block carries no changes.
  host.Block();
  EXPECT_EQ(0, host.mFilter->mBlocksWithChanges.load());
}

TEST(CAudioPluginInternals, ParameterChangedTwiceArrivesOnceWithItsRamp)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 3);
  host.Initialize();
  // Starts the per-parameter counts from zero again, so the expectations below do not include the
  // hand-off made by Initialize.
  host.mFilter->PrepareRecording();
  host.Param(2).SetValue(3.0);
  host.Param(2).SetValue(5.0);
  host.Block(64);
  // Adapter parameter 2 is DSP parameter 1.
  EXPECT_EQ((std::vector<int>{0, 1, 0}), host.mFilter->mReceived);
  EXPECT_EQ(5.0, host.mFilter->mLastValues[1]);
  // The ramp is the step per sample from the last value the DSP received, not from the
  // intermediate one: (5 - 1) / 64 = 0.0625. The 3.0 set in between leaves no trace.
  EXPECT_DOUBLE_EQ((5.0 - 1.0) / 64.0, host.mFilter->mLastRamps[1]);
  host.Block(64);
  // The second block found nothing new, so the count stays at the one block that carried the
  // change.
  EXPECT_EQ(1, host.mFilter->mBlocksWithChanges.load());
}

// Parameters that count their changes (as the Audio Unit adapters do): a parameter changed while the core
// walks the others, after it has passed it, reaches the DSP with the next block, once, with its ramp; a
// block without a change hands over nothing.
TEST(CAudioPluginInternals, CountedChangeDuringTheWalkArrivesWithTheNextBlock)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 3);
  CCountedParams counted(host.mParams);
  // Connects a second time so that the core walks the parameters through the counting wrapper.
  // This comes before Initialize, so the first hand-off already goes through it.
  host.mCore->Connect(&counted, host.mOutputsView.get(), &host.mOutputCommand);
  host.Initialize();
  host.Param(3).SetValue(2.0);
  // Flushes the change to 2.0 before recording starts, so the recorded part begins with nothing
  // outstanding.
  host.Block(64);
  host.mFilter->PrepareRecording();
  bool pending = true;
  // Runs while the core is fetching a parameter. When it reaches index 3 it has already passed
  // index 1, so changing parameter 1 at that moment is the late change under test. The pending
  // flag limits this to the first time, leaving later walks undisturbed.
  counted.onItem = [&](int index) {
    if (index == 3 && pending)
    {
      pending = false;
      host.Param(1).SetValue(4.0);
    }
  };
  host.Param(3).SetValue(3.0);
  host.Block(64);
  // Only parameter 3, which is DSP parameter 2, arrives with this block. The change to parameter 1
  // came behind the walk and has to wait.
  EXPECT_EQ((std::vector<int>{0, 0, 1}), host.mFilter->mReceived);
  host.Block(64);
  EXPECT_EQ((std::vector<int>{1, 0, 1}), host.mFilter->mReceived);
  EXPECT_EQ(4.0, host.mFilter->mLastValues[0]);
  // The ramp belongs to the block that delivers the value: (4 - 1) / 64 = 0.046875, starting from
  // the 1.0 the DSP still held.
  EXPECT_DOUBLE_EQ((4.0 - 1.0) / 64.0, host.mFilter->mLastRamps[0]);
  host.Block(64);
  EXPECT_EQ((std::vector<int>{1, 0, 1}), host.mFilter->mReceived);
  // This counter is not restarted by PrepareRecording: the three are the setup block before it and
  // the two blocks that delivered parameters 3 and 1. The last block adds nothing.
  EXPECT_EQ(3, host.mFilter->mBlocksWithChanges.load());
}

TEST(CAudioPluginInternals, BypassNeverReachesTheDSPParameters)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 2);
  host.Initialize();
  host.mFilter->PrepareRecording();
  // Index 0 is the bypass. It has no slot among the DSP parameters, so both recorded counts must
  // stay at zero.
  host.Param(0).SetValue(1.0);
  host.Block();
  EXPECT_EQ((std::vector<int>{0, 0}), host.mFilter->mReceived);
}

TEST(CAudioPluginInternals, InputObjectReachesTheDSPOnce)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  host.mFilter->PrepareRecording();
  host.mCore->GetInputStrings().GetFactory(0).SetValue("changed");
  host.Block();
  // The second block shows that the string is not sent again once it has been delivered.
  host.Block();
  EXPECT_EQ(1, host.mFilter->mStringsReceived);
}

// A custom property set while blocks run reaches the DSP at once, between blocks, through ApplyChanges
// (where the DSP may make room for it); the next block carries nothing more.
TEST(CAudioPluginInternals, CustomPropertyReachesTheDSPBetweenBlocks)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  host.Block();
  host.mFilter->PrepareRecording();
  // Taken as a baseline because changes may already have been applied during initialisation; only
  // the difference of one counts.
  const int applied = host.mFilter->mApplyCount.load();
  host.mCore->GetInputCustomProperties().GetFactory(0).SetValue(PluginTest::CountedValue(5));
  // No block runs between SetValue and this check, so the hand-off has to be complete by the time
  // SetValue returns.
  EXPECT_EQ(applied + 1, host.mFilter->mApplyCount.load());
  EXPECT_EQ(1, host.mFilter->mCustomReceived);
  host.Block();
  EXPECT_EQ(0, host.mFilter->mBlocksWithChanges.load());
  EXPECT_EQ(1, host.mFilter->mCustomReceived);
}

// A value that is not a number must never reach the DSP nor block later values.
TEST(CAudioPluginInternals, NonFiniteParameterValuesAreRefusedAtTheHandOff)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  host.mFilter->PrepareRecording();
  // A parameter object that stores anything, as a careless adapter would.
  class CRawParam : public Corvel::DataModel::Objects::CMTCaptureParam
  {
  };
  struct Raw
  {
    // Opens the parameter's own limits to plus and minus infinity before setting the value. The
    // parameter's range then cannot be what holds the value back, and the result shows what the
    // hand-off itself does.
    static void Force(Corvel::DataModel::Objects::CMTCaptureParam& param, double value)
    {
      param.GetParamInfo().SetMin(-std::numeric_limits<double>::infinity());
      param.GetParamInfo().SetMax(std::numeric_limits<double>::infinity());
      param.SetValue(value);
    }
  };
  Raw::Force(host.Param(1), std::numeric_limits<double>::infinity());
  host.Block();
  // Infinity is dropped, not clamped: the DSP receives nothing, where a clamp would have delivered
  // 10.0.
  EXPECT_EQ(0, host.mFilter->mReceived[0]);
  // A finite value outside the range is treated differently from infinity: 50.0 is brought down to
  // the DSP parameter's maximum of 10.0 and delivered. It also shows that the refused value does
  // not stand in the way of the next one.
  Raw::Force(host.Param(1), 50.0);
  host.Block();
  // Clamped to the DSP parameter's range.
  EXPECT_EQ(1, host.mFilter->mReceived[0]);
  EXPECT_EQ(10.0, host.mFilter->mLastValues[0]);
}

// ---- Idle refresh ----

TEST(CAudioPluginInternals, IdleRefreshTakesOverAfter1500msAndTheFirstBlockTakesBack)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  host.mCore->OnIdleTimer();  // sees the initialisation
  // 29 ticks make 1450 ms, one tick short of the limit, so processing still counts as active and
  // no output has been published.
  for (int tick = 0; tick < 29; ++tick)
    host.mCore->OnIdleTimer();
  EXPECT_TRUE(host.mCore->IsProcessingActive());
  EXPECT_EQ(0, host.mOutputCommand.GetCount());
  host.mCore->OnIdleTimer();  // 30 ticks: 1500 ms
  EXPECT_FALSE(host.mCore->IsProcessingActive());
  // Baseline after the tick that took over, since that tick may already have published outputs
  // itself.
  const int first = host.mOutputCommand.GetCount();
  // Outputs refresh at 50 Hz: one publication per 20 ms of samples, so every tick of 50 ms.
  host.mFilter->mPrivateOutput.store(42.0);
  for (int tick = 0; tick < 10; ++tick)
    host.mCore->OnIdleTimer();
  EXPECT_EQ(first + 10, host.mOutputCommand.GetCount());
  EXPECT_EQ(42.0, host.mCore->GetPrivateOutputs().GetElement(0).GetValue());
  // Editor changes reach the DSP without blocks.
  host.mFilter->PrepareRecording();
  host.Param(1).SetValue(4.0);
  // A single tick is enough to carry the changed parameter to the DSP, with no block involved.
  host.mCore->OnIdleTimer();
  EXPECT_EQ(4.0, host.mFilter->mLastValues[0]);
  // The first block takes the lock back at once.
  host.Block();
  EXPECT_TRUE(host.mCore->IsProcessingActive());
  // After a block the wait starts anew, so the following idle tick must leave the output count
  // where it is.
  const int before = host.mOutputCommand.GetCount();
  host.mCore->OnIdleTimer();
  EXPECT_EQ(before, host.mOutputCommand.GetCount());
}

TEST(CAudioPluginInternals, OutputStringIsRefreshedAndNotified)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  PluginTest::CountingCommand listener;
  auto& factory = host.mCore->GetOutputStrings().GetFactory(0);
  factory.GetValueChangedEvent().AddListener(&listener);
  // The text is put in place before the flag is raised, because the flag is what tells the core
  // that there is a new string to fetch.
  host.mFilter->mStrings.mText = "new";
  host.mFilter->mStringChanged.store(true);
  EXPECT_TRUE(host.mCore->RefreshOutputs(false));
  EXPECT_EQ(1, listener.GetCount());
  EXPECT_EQ("new", Text(factory.GetValue()));
  // The listener is a local declared after the host and is destroyed before it. Without this
  // removal the event would be left holding a pointer to a dead object.
  Corvel::Core::ICommand* remove = &listener;
  factory.GetValueChangedEvent().RemoveListener(remove, false);
}

// ---- Close ----

class CTestGUI : public PluginGUITest::CNullPluginGUI
{
public:
  // The list is borrowed and written to by the destructor, so it has to outlive the editor. Tests
  // declare it before the host for that reason.
  explicit CTestGUI(std::vector<std::string>* deleted) : mDeleted(deleted) {}
  // Leaves a mark in the same list the test filter writes to, which makes the order of destruction
  // visible.
  ~CTestGUI() override { mDeleted->push_back("gui"); }
  void SetConnections(Corvel::Audio::Plugin::IPluginGUIConnections const* connections) override
  {
    // A null pointer means the editor is being disconnected, which is how Close can be observed.
    mConnected = connections != nullptr;
  }
  void BeginModelUpdate() override { ++mUpdates; }
  void Close() override { ++mClosed; }
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteInt("zoom", mZoom);
  }
  // Never refuses a document: if the zoom is missing it returns to 100 and still reports success,
  // so a state saved without an editor entry can be read.
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    if (!stream.ReadInt("zoom", mZoom))
      mZoom = 100;
    return true;
  }
  std::vector<std::string>* mDeleted;
  bool mConnected = false;
  int mUpdates = 0;
  int mClosed = 0;
  int mZoom = 100;
};

TEST(CAudioPluginInternals, CloseTwiceEqualsOnceAndTheDSPGoesBeforeTheEditor)
{
  PluginTest::TempFolder folder;
  std::vector<std::string> deleted;
  {
    // Created with new and never deleted here, because the host it is passed to takes it over. The
    // pointer may be used only as long as the host lives.
    CTestGUI* gui = new CTestGUI(&deleted);
    CTestHost host(folder.Path(), 1, CAudioPluginOptions(), false, gui);
    host.mFilter->mDeleted = &deleted;
    EXPECT_TRUE(gui->mConnected);
    host.Initialize();
    host.mCore->Close();
    EXPECT_FALSE(gui->mConnected);
    EXPECT_EQ(0, host.mTimers.mRegistered);
    EXPECT_EQ(nullptr, host.mCore->GetFilter());
    // Close disconnects the editor, removes the timers and deletes the DSP, but the editor object
    // itself is still alive at this point.
    EXPECT_EQ((std::vector<std::string>{"dsp"}), deleted);
    // A second Close finds the DSP gone and must not delete it again, so the list keeps its single
    // entry.
    host.mCore->Close();
    EXPECT_EQ((std::vector<std::string>{"dsp"}), deleted);
    // The product information stands in empty once the DSP is gone.
    EXPECT_STREQ("", host.mCore->GetEffectiveProductInfo().GetName());
  }
  // The editor is deleted only when the host is destroyed, after the DSP.
  EXPECT_EQ((std::vector<std::string>{"dsp", "gui"}), deleted);
}

// One thread renders without pause while the test thread keeps calling Reset. The filter records
// any overlap between the two, and the count must be zero at the end.
TEST(CAudioPluginInternals, ResetExcludesARunningBlock)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.Initialize();
  std::atomic<bool> stop(false);
  std::thread render([&]() {
    while (!stop.load())
      host.Block();
  });
  const auto start = std::chrono::steady_clock::now();
  // Goes on while either condition is unmet, so at least 300 blocks and at least 150 ms are
  // needed. A fast machine is held by the time, a slow one by the blocks.
  while (host.mFilter->mBlocks.load() < 300 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150))
    host.mCore->Reset();
  // The flag has to be set before join, since the render loop ends on nothing else. The overlap
  // count is read after join, when no block can be running.
  stop.store(true);
  render.join();
  EXPECT_EQ(0, host.mFilter->mOverlaps.load());
}

// ---- State document ----

TEST(CAudioPluginInternals, StateRoundTripsAndCarriesNoPathOutsideUndo)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 3);
  host.Param(1).SetValue(2.5);
  host.Param(3).SetValue(7.0);
  host.mCore->GetInputStrings().GetFactory(0).SetValue("hello");
  host.mCore->GetInputCustomProperties().GetFactory(0).SetValue(PluginTest::CountedValue(9));
  host.mCore->GetMIDIInputDefault().SetValue(false);
  host.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1).SetNumber(33);
  ASSERT_TRUE(host.mCore->SavePresetFile((folder / "state.preset").c_str()));

  CXmlDataObject document("Preset");
  ASSERT_TRUE(host.mCore->Serialize(document));
  int version = 0;
  EXPECT_TRUE(document.ReadInt("version", version));
  EXPECT_EQ(4, version);
  char* path = nullptr;
  // The core does have a current preset path at this point, yet an ordinary document must not
  // contain it. The same is checked in the text of the preset file.
  EXPECT_FALSE(document.ReadString("currentPresetFilePath", path));
  EXPECT_EQ(std::string::npos, ReadFile(folder / "state.preset").find("currentPresetFilePath"));

  CTestHost other(folder.Path(), 3);
  ASSERT_TRUE(other.mCore->DeSerialize(document));
  // Four parameters: the bypass and the three DSP parameters. Parameter 2 was never set and has to
  // come back at its default.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(host.Param(i).GetValue(), other.Param(i).GetValue()) << i;
  EXPECT_EQ("hello", Text(other.mCore->GetInputStrings().GetFactory(0).GetValue()));
  // GetValue hands over an object the caller owns, hence the unique_ptr.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> value(
      other.mCore->GetInputCustomProperties().GetFactory(0).GetValue());
  ASSERT_NE(nullptr, dynamic_cast<PluginTest::CountedValue*>(value.get()));
  EXPECT_EQ(9, dynamic_cast<PluginTest::CountedValue*>(value.get())->GetNumber());
  EXPECT_FALSE(other.mCore->GetMIDIInputDefault().GetValue());
  EXPECT_EQ(33, other.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1).GetNumber());
  // The preset name travels with the document but the path does not, so the second host knows what
  // the preset is called and has no file for it.
  EXPECT_EQ("state", Text(other.mCore->GetCurrentPresetName()));
  EXPECT_EQ("", Text(other.mCore->GetCurrentPresetFilePath()));
}

// A refused preset write leaves why in errno for the editor's box, past the rescan that follows it.
TEST(CAudioPluginInternals, AFailedPresetSaveKeepsItsReasonInErrno)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  // An ordinary file is used as if it were a folder. Opening "file/a.preset" then fails with
  // ENOTDIR, a reason that can be told apart from a merely missing file.
  std::ofstream(folder / "file") << "x";
  // Cleared so that a value left over from an earlier call cannot satisfy the check.
  errno = 0;
  EXPECT_FALSE(host.mCore->SavePresetFile((folder / "file" + "/a.preset").c_str()));
  EXPECT_EQ(ENOTDIR, errno) << std::strerror(errno);
}

TEST(CAudioPluginInternals, UndoSnapshotsCarryThePresetPath)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  ASSERT_TRUE(host.mCore->SavePresetFile((folder / "a.preset").c_str()));
  Corvel::Containers::CNamedAttributes context;
  // This attribute is what distinguishes an undo snapshot from an ordinary document, and it makes
  // the core write the preset path. The snapshot keeps to the context through a pointer, so the
  // context is declared first.
  context.SetValue("ApplicativeContext", "Undo");
  CMemDataObject snapshot(&context);
  ASSERT_TRUE(host.mCore->Serialize(snapshot));
  char* path = nullptr;
  ASSERT_TRUE(snapshot.ReadString("currentPresetFilePath", path));
  EXPECT_EQ(folder / "a.preset", Text(path));
}

TEST(CAudioPluginInternals, UndoRestoresValuesAndThePresetFile)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 2);
  auto& history = host.mCore->GetUndoHistory();
  host.mCore->SavePresetFile((folder / "a.preset").c_str());
  // Each push records the state after an edit: the first holds 1.0 with a.preset, the second 6.0
  // with b.preset. Undo therefore needs both, returning to the first, and Redo goes forward to the
  // second.
  history.PushState();
  host.Param(1).SetValue(6.0);
  host.mCore->SavePresetFile((folder / "b.preset").c_str());
  history.PushState();
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(1.0, host.Param(1).GetValue());
  EXPECT_EQ(folder / "a.preset", Text(host.mCore->GetCurrentPresetFilePath()));
  EXPECT_EQ("a", Text(host.mCore->GetCurrentPresetName()));
  history.Redo();
  EXPECT_EQ(6.0, host.Param(1).GetValue());
  EXPECT_EQ(folder / "b.preset", Text(host.mCore->GetCurrentPresetFilePath()));
}

TEST(CAudioPluginInternals, MissingNameBecomesDefaultAndVersion2ResetsObjects)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.mCore->GetInputStrings().GetFactory(0).SetValue("kept?");
  CMemDataObject document;
  // The document holds nothing but its version. Everything absent falls back: the name to
  // "Default", the string to "text" although another value had been set, and the parameter to 1.0.
  document.WriteInt("version", 2);
  ASSERT_TRUE(host.mCore->DeSerialize(document));
  EXPECT_EQ("Default", Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ("text", Text(host.mCore->GetInputStrings().GetFactory(0).GetValue()));
  // Parameters fall back to their defaults too.
  EXPECT_EQ(1.0, host.Param(1).GetValue());
}

TEST(CAudioPluginInternals, RejectedDocumentLeavesTheStateAsItWas)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 2);
  host.Param(1).SetValue(3.0);
  host.mCore->GetInputStrings().GetFactory(0).SetValue("mine");
  ASSERT_TRUE(host.mCore->SavePresetFile((folder / "Mine.preset").c_str()));
  // A well-formed document whose parameter list is unusable.
  CMemDataObject params;
  // The count is right for this host, bypass plus two, so the refusal is due to the entries: "x"
  // is no number, "nan" is not finite, and the third is missing.
  params.WriteInt("count", 3);
  params.WriteString("p0", "x");
  params.WriteString("p1", "nan");
  CMemDataObject document;
  document.WriteInt("version", 4);
  // A name that must not show up afterwards. If it did, the document would have been taken over in
  // part before the parameters were found unusable.
  document.WriteString("progName", "Broken");
  document.WriteObject("inputParams", params);
  EXPECT_FALSE(host.mCore->DeSerialize(document));
  EXPECT_EQ(3.0, host.Param(1).GetValue());
  EXPECT_EQ("mine", Text(host.mCore->GetInputStrings().GetFactory(0).GetValue()));
  EXPECT_EQ("Mine", Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ(folder / "Mine.preset", Text(host.mCore->GetCurrentPresetFilePath()));
}

TEST(CAudioPluginInternals, EditorStateTravelsWithTheDocument)
{
  PluginTest::TempFolder folder;
  std::vector<std::string> deleted;
  CTestGUI* gui = new CTestGUI(&deleted);
  CTestHost host(folder.Path(), 1, CAudioPluginOptions(), false, gui);
  gui->mZoom = 150;
  CMemDataObject document;
  ASSERT_TRUE(host.mCore->Serialize(document));
  // Moved away from the saved 150, so the value read back can come only from the document.
  gui->mZoom = 80;
  ASSERT_TRUE(host.mCore->DeSerialize(document));
  EXPECT_EQ(150, gui->mZoom);
  EXPECT_GE(gui->mUpdates, 1);
}

// ---- Presets ----

void WritePreset(PluginTest::TempFolder const& folder, std::string const& relative, std::string const& name,
                 double p1)
{
  // Written by hand, with no build mark, so a host of any build accepts it. The count of 2 stands
  // for the bypass and one DSP parameter, so the host reading it must be created with one. The
  // name goes in unescaped and must not contain quotes or XML markup.
  std::ostringstream text;
  text << "<Preset version=\"4\" progName=\"" << name << "\"><inputParams count=\"2\" p0=\"0\" p1=\"" << p1
       << "\"/></Preset>";
  folder.Write(relative, text.str());
}

TEST(CAudioPluginInternals, UserDefaultPresetIsLoadedAtOpen)
{
  PluginTest::TempFolder folder;
  for (int i = 0; i < 5; ++i)
    WritePreset(folder, "Data/Presets/F" + std::to_string(i) + ".preset", "F" + std::to_string(i), i);
  WritePreset(folder, "User/Presets/Default.preset", "My Default", 6.0);
  // The preset files have to exist before the host is created, since its lists are read here
  // without asking for a rescan.
  CTestHost host(folder.Path(), 1);
  ASSERT_EQ(5, host.mCore->GetFactoryPresets().GetCount());
  ASSERT_EQ(1, host.mCore->GetUserPresets().GetCount());
  ASSERT_TRUE(host.mCore->LoadDefaultPreset());
  // One index runs through both lists, factory presets first: 5 factory presets take 0 to 4, so
  // the first user preset is 5.
  EXPECT_EQ(5, host.mCore->GetCurrentPresetIndex());
  EXPECT_EQ("My Default", Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ(6.0, host.Param(1).GetValue());
}

TEST(CAudioPluginInternals, DefaultPresetInASubFolderIsNotTheDefault)
{
  PluginTest::TempFolder folder;
  WritePreset(folder, "Data/Presets/Default.preset", "Factory Default", 2.0);
  WritePreset(folder, "User/Presets/Group/Default.preset", "Nested", 3.0);
  CTestHost host(folder.Path(), 1);
  // The user's file of that name lies one folder too deep to count, so the factory preset at index
  // 0 is taken, with its value of 2.0.
  ASSERT_TRUE(host.mCore->LoadDefaultPreset());
  EXPECT_EQ(0, host.mCore->GetCurrentPresetIndex());
  EXPECT_EQ(2.0, host.Param(1).GetValue());
}

TEST(CAudioPluginInternals, NextAndPreviousWrap)
{
  PluginTest::TempFolder folder;
  // Each preset's parameter value is the number in its name.
  for (int i = 0; i < 3; ++i)
    WritePreset(folder, "Data/Presets/" + std::to_string(i) + ".preset", std::to_string(i), i);
  WritePreset(folder, "User/Presets/7.preset", "7", 7.0);
  WritePreset(folder, "User/Presets/8.preset", "8", 8.0);
  CTestHost host(folder.Path(), 1);
  // Three factory and two user presets give indices 0 to 4, so this is the last one and the next
  // step has to wrap to 0.
  host.mCore->SetCurrentPresetIndex(4);
  host.mCore->NextPreset();
  EXPECT_EQ(0, host.mCore->GetCurrentPresetIndex());
  // The value is compared with the number in the preset's own name, which holds in whatever order
  // the files were listed.
  EXPECT_EQ(std::stod(Text(host.mCore->GetCurrentPresetName())), host.Param(1).GetValue());
  EXPECT_EQ(host.mCore->GetFactoryPresets().GetItem(0).GetName(), Text(host.mCore->GetCurrentPresetName()));
  host.mCore->PreviousPreset();
  EXPECT_EQ(4, host.mCore->GetCurrentPresetIndex());
  // Index 4 less the three factory presets is entry 1 of the user list.
  EXPECT_EQ(host.mCore->GetUserPresets().GetItem(1).GetName(), Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ(std::stod(Text(host.mCore->GetCurrentPresetName())), host.Param(1).GetValue());
}

TEST(CAudioPluginInternals, FailedLoadLeavesTheCurrentPreset)
{
  PluginTest::TempFolder folder;
  WritePreset(folder, "User/Presets/Good.preset", "Good", 4.0);
  // Cut off in the middle of a tag. The file is still listed, as the count of two shows, and fails
  // only when it is loaded.
  folder.Write("User/Presets/Bad.preset", "<Preset version=\"4\"><inputParams");
  CTestHost host(folder.Path(), 1);
  ASSERT_EQ(2, host.mCore->GetUserPresets().GetCount());
  // Find both entries by name.
  int good = -1;
  int bad = -1;
  for (int i = 0; i < 2; ++i)
  {
    std::string name = host.mCore->GetUserPresets().GetItem(i).GetName();
    (name == "Good" ? good : bad) = i;
  }
  ASSERT_TRUE(const_cast<Corvel::Audio::Plugin::IPreset&>(host.mCore->GetUserPresets().GetItem(good)).Load());
  EXPECT_FALSE(const_cast<Corvel::Audio::Plugin::IPreset&>(host.mCore->GetUserPresets().GetItem(bad)).Load());
  // There are no factory presets here, so the position in the user list is also the current preset
  // index.
  EXPECT_EQ(good, host.mCore->GetCurrentPresetIndex());
  EXPECT_EQ("Good", Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ(folder / "User/Presets/Good.preset", Text(host.mCore->GetCurrentPresetFilePath()));
  EXPECT_EQ(4.0, host.Param(1).GetValue());
}

// Next, Previous, a program change, a menu entry and "Load..." onto an unreadable preset: index, name,
// path and values stay as they were.
TEST(CAudioPluginInternals, FailedPresetChangesLeaveTheCurrentPresetWhole)
{
  PluginTest::TempFolder folder;
  WritePreset(folder, "User/Presets/Good.preset", "Good", 4.0);
  folder.Write("User/Presets/Bad.preset", "<Preset version=\"4\"><inputParams");
  CTestHost host(folder.Path(), 1);
  auto const& presets = host.mCore->GetUserPresets();
  ASSERT_EQ(2, presets.GetCount());
  const int good = std::string(presets.GetItem(0).GetName()) == "Good" ? 0 : 1;
  const int bad = 1 - good;
  auto entry = [&](int index) -> Corvel::Audio::Plugin::IPreset& {
    return const_cast<Corvel::Audio::Plugin::IPreset&>(presets.GetItem(index));
  };
  // Compares the whole selection after each attempt, with the attempt's name in the failure
  // message. The value 4.0 is fixed because no step below may change the parameter.
  auto expectSelection = [&](int index, std::string const& name, std::string const& path, char const* after) {
    EXPECT_EQ(index, host.mCore->GetCurrentPresetIndex()) << after;
    EXPECT_EQ(name, Text(host.mCore->GetCurrentPresetName())) << after;
    EXPECT_EQ(path, Text(host.mCore->GetCurrentPresetFilePath())) << after;
    EXPECT_EQ(4.0, host.Param(1).GetValue()) << after;
  };
  const std::string goodPath = folder / "User/Presets/Good.preset";
  ASSERT_TRUE(entry(good).Load());

  // With only two presets, a step in either direction from the good one lands on the unreadable
  // one, wrapping where needed, so both calls run into the failure.
  host.mCore->NextPreset();
  expectSelection(good, "Good", goodPath, "next");
  host.mCore->PreviousPreset();
  expectSelection(good, "Good", goodPath, "previous");
  host.mCore->LoadProgram(1, bad);
  expectSelection(good, "Good", goodPath, "program change");
  EXPECT_FALSE(entry(bad).Load());
  expectSelection(good, "Good", goodPath, "menu entry");
  // A built-in preset selects itself without a file; a failed "Load..." afterwards keeps that selection.
  host.mCore->SetCurrentPresetIndex(bad);
  EXPECT_FALSE(host.mCore->LoadPresetFile((folder / "User/Presets/Bad.preset").c_str()));
  // Selecting by index moved only the index and the name; the path and the value are still those
  // of the good preset. The failed load must keep this mixed state, not return to the earlier one.
  expectSelection(bad, "Bad", goodPath, "load after a selection");
}

// A FIFO named like a preset is not listed, and loading it fails at once instead of waiting for a writer.
TEST(CAudioPluginInternals, SpecialFilesNamedLikePresetsAreNeitherListedNorRead)
{
  PluginTest::TempFolder folder;
  WritePreset(folder, "User/Presets/Good.preset", "Good", 4.0);
  const std::string pipe = folder / "User/Presets/Pipe.preset";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  CTestHost host(folder.Path(), 1);
  EXPECT_EQ(1, host.mCore->GetUserPresets().GetCount());
  // Loaded on another thread because opening a FIFO for reading can block until a writer appears.
  // That way the test can give up after five seconds instead of hanging.
  std::future<bool> loaded = std::async(std::launch::async, [&]() { return host.mCore->LoadPresetFile(pipe.c_str()); });
  if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
  {
    // Release the blocked reader before failing.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
      ::close(writer);
    ADD_FAILURE() << "loading a FIFO blocked";
  }
  EXPECT_FALSE(loaded.get());
  EXPECT_EQ("Default Settings", Text(host.mCore->GetCurrentPresetName()));
}

TEST(CAudioPluginInternals, FailedSaveChangesNothing)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  // Saving does not create missing folders. The name and path must be those of a fresh core, not
  // those of the file that could not be written.
  EXPECT_FALSE(host.mCore->SavePresetFile((folder / "missing/folder/x.preset").c_str()));
  EXPECT_EQ("Default Settings", Text(host.mCore->GetCurrentPresetName()));
  EXPECT_EQ("", Text(host.mCore->GetCurrentPresetFilePath()));
}

TEST(CAudioPluginInternals, SaveAndDeleteDefaultPreset)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  ASSERT_TRUE(host.mCore->SaveDefaultPreset());
  EXPECT_EQ("Default", Text(host.mCore->GetCurrentPresetName()));
  ASSERT_NE(nullptr, host.mCore->GetDefaultPreset());
  host.mCore->DeleteDefaultPreset();
  EXPECT_EQ(nullptr, host.mCore->GetDefaultPreset());
  // Deleting the file removes the preset from the list only; the current settings keep the name
  // they were saved under.
  EXPECT_EQ("Default", Text(host.mCore->GetCurrentPresetName()));
}

// ---- MIDI ----

void Send(CTestHost& host, uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
  CMIDIEvent event(status, data1, data2, 0.0);
  // A program change has one data byte, so its message is two bytes long. The mask removes the
  // channel from the status, which makes 0xC1 match as well as 0xC0.
  if ((status & 0xF0) == 0xC0)
    event.SetLength(2);
  CMIDICCMessage message;
  host.mCore->HandleMIDIInput(event, message);
}

TEST(CAudioPluginInternals, BankSelectAndProgramChange)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.mStatic.mSettings.SetProgramChangeChannel(0);
  Send(host, 0xB0, 0, 1);
  Send(host, 0xB0, 32, 2);
  Send(host, 0xC0, 5);
  // Controller 0 supplies the high part and controller 32 the low part, 1 * 128 + 2 = 130. The
  // check follows the program change, which is the message that puts the bank into use.
  EXPECT_EQ(130, host.mCore->GetCurrentBank());
  Send(host, 0xB0, 32, 3);
  Send(host, 0xC0, 0);
  // The high part sent earlier is not carried over. If it were, the bank would be 1 * 128 + 3 =
  // 131.
  EXPECT_EQ(3, host.mCore->GetCurrentBank());
}

TEST(CAudioPluginInternals, ProgramChangeLoadsFromTheMessageLoopUnlessCancelled)
{
  PluginTest::TempFolder folder;
  WritePreset(folder, "Data/Presets/A.preset", "A", 2.0);
  WritePreset(folder, "Data/Presets/B.preset", "B", 3.0);
  CTestHost host(folder.Path(), 1);
  // The setting counts channels from 1 while the status byte counts from 0: with 1, status 0xC0 is
  // accepted and 0xC1 is ignored.
  host.mStatic.mSettings.SetProgramChangeChannel(1);
  Send(host, 0xC0, 1);
  Send(host, 0xB0, 7, 100);  // a controller within 50 ms cancels it
  host.mCore->OnProgramChangeTimer();
  // Here -1 means that no preset has been selected. The timer call found nothing to load, because
  // the controller had withdrawn the waiting program change.
  EXPECT_EQ(-1, host.mCore->GetCurrentPresetIndex());
  Send(host, 0xC1, 1);  // another channel
  host.mCore->OnProgramChangeTimer();
  EXPECT_EQ(-1, host.mCore->GetCurrentPresetIndex());
  Send(host, 0xC0, 1);
  // The message only leaves a request behind; the preset is loaded in this call.
  host.mCore->OnProgramChangeTimer();
  EXPECT_EQ(1, host.mCore->GetCurrentPresetIndex());
  // Which of the two files is at index 1 depends on the listing, so the expected value follows
  // from the name.
  EXPECT_EQ(Text(host.mCore->GetCurrentPresetName()) == "B" ? 3.0 : 2.0, host.Param(1).GetValue());
  // With -1 program changes are ignored altogether, so the request for preset 0 leaves index 1 in
  // place.
  host.mStatic.mSettings.SetProgramChangeChannel(-1);
  Send(host, 0xC0, 0);
  host.mCore->OnProgramChangeTimer();
  EXPECT_EQ(1, host.mCore->GetCurrentPresetIndex());
}

TEST(CAudioPluginInternals, ControlChangeMovesMappedParameters)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 2);
  auto& settings = host.mCore->GetMIDIController().GetInputMIDISettings();
  // Both parameters are given the same controller, so one event has to move them both. Index 0 is
  // the bypass and stays unmapped.
  for (int i : {1, 2})
  {
    settings.GetItem(i).SetMidiEnabled(true);
    settings.GetItem(i).SetType(0);
    settings.GetItem(i).SetChannel(0);
    settings.GetItem(i).SetNumber(20);
    settings.GetItem(i).SetMin(0.0);
    settings.GetItem(i).SetMax(10.0);
  }
  // Status 0xB3 is a control change on channel 4 counted from 1, and the mappings with channel 0
  // respond to it. The value 127 is the top of the controller's range and so gives the maximum,
  // 10.0.
  CMIDIEvent event(0xB3, 20, 127, 0.0);
  CMIDICCMessage message;
  EXPECT_TRUE(host.mCore->HandleMIDIInput(event, message));
  EXPECT_EQ(10.0, host.Param(1).GetValue());
  EXPECT_EQ(10.0, host.Param(2).GetValue());
  EXPECT_EQ(4, message.GetChannel());
}

TEST(CAudioPluginInternals, OutputParameterSendsItsControllerOnlyOnChange)
{
  PluginTest::TempFolder folder;
  CTestHost host(folder.Path(), 1);
  host.mCore->GetMIDIOutputDefault().SetValue(false);
  auto& setting = host.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0);
  setting.SetMidiEnabled(true);
  setting.SetChannel(2);
  setting.SetNumber(9);
  setting.SetMin(0.0);
  setting.SetMax(1.0);
  host.Initialize();
  host.mFilter->mOutput.store(1.0);
  host.mFilter->UpdateOutputValues();
  CMIDIEvent event;
  ASSERT_TRUE(host.mCore->MakeMIDIOutputEvent(0, event));
  // The output stands at the top of its 0 to 1 range, which becomes the highest controller value,
  // 127.
  EXPECT_EQ(127, Corvel::Audio::MIDI::GetControllerValue(event));
  EXPECT_FALSE(host.mCore->MakeMIDIOutputEvent(0, event));
  // Reading a state document sends again.
  CMemDataObject document;
  host.mCore->Serialize(document);
  host.mCore->DeSerialize(document);
  // The output value is still 1.0, so only the forgotten record of what was last sent can make
  // this call produce an event.
  EXPECT_TRUE(host.mCore->MakeMIDIOutputEvent(0, event));
}

} // namespace

// A preset carries the build that wrote it: a preset of another build, or one of another parameter count,
// is refused and changes nothing; an unmarked preset of the same count (written before the mark) loads.
TEST(CAudioPluginInternalsPresets, PresetsOfAnotherBuildOrParameterCountAreRefused)
{
  PluginTest::TempFolder folder;
  const Corvel::Audio::Plugin::CPackageInfo mono("Quorvane Audio", "Tolvane Mixer", "Mono");
  const Corvel::Audio::Plugin::CPackageInfo stereo("Quorvane Audio", "Tolvane Mixer", "Stereo");
  CTestHost monoHost(folder.Path(), 3, mono);
  CTestHost stereoHost(folder.Path(), 3, stereo);
  CTestHost unmarked(folder.Path(), 3);
  CTestHost wider(folder.Path(), 5);
  // Gives the writers a value the reading host does not have, so any load that took effect would
  // show in parameter 1.
  for (CTestHost* writer : {&stereoHost, &unmarked, &wider})
    writer->Param(1).SetValue(6.0);
  ASSERT_TRUE(stereoHost.mCore->SavePresetFile((folder / "stereo.preset").c_str()));
  ASSERT_TRUE(unmarked.mCore->SavePresetFile((folder / "old.preset").c_str()));
  ASSERT_TRUE(wider.mCore->SavePresetFile((folder / "wider.preset").c_str()));
  std::ifstream written(folder / "stereo.preset");
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // The mark is made of the three package fields joined with a vertical bar. It is checked in the
  // file itself, so the refusal below cannot rest on a mark that was never written.
  EXPECT_NE(std::string::npos, text.find("Quorvane Audio|Tolvane Mixer|Stereo")) << text;

  const double before = monoHost.Param(1).GetValue();
  // If the reading host already stood at 6.0, the checks for an unchanged value would prove
  // nothing.
  ASSERT_NE(6.0, before);
  monoHost.mCore->SetCurrentPresetIndex(-1);
  for (char const* refused : {"stereo.preset", "wider.preset"})
  {
    EXPECT_FALSE(monoHost.mCore->LoadPresetFile((folder / refused).c_str())) << refused;
    EXPECT_EQ(before, monoHost.Param(1).GetValue()) << refused;
    EXPECT_EQ("", Text(monoHost.mCore->GetCurrentPresetFilePath())) << refused;
  }
  EXPECT_TRUE(monoHost.mCore->LoadPresetFile((folder / "old.preset").c_str()));
  EXPECT_EQ(6.0, monoHost.Param(1).GetValue());

  // Its own presets, marked, load.
  monoHost.Param(1).SetValue(3.0);
  ASSERT_TRUE(monoHost.mCore->SavePresetFile((folder / "mono.preset").c_str()));
  // Moves away from the saved 3.0, so finding it again shows that the file was read.
  monoHost.Param(1).SetValue(2.0);
  EXPECT_TRUE(monoHost.mCore->LoadPresetFile((folder / "mono.preset").c_str()));
  EXPECT_EQ(3.0, monoHost.Param(1).GetValue());
}
