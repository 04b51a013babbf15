// A hosted VST3 plug-in's editor adapter, presets and saved state, through the test module.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/PluginHost/PlatformWindow.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/Audio/VST3Host/CVST3StateData.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "tests/Audio/VST3Host/VST3TestSupport.h"

namespace {

using namespace Corvel::Audio::VST3Host;
using namespace VST3Test;
using Corvel::Serialization::CMemDataObject;

// A memory object read as an incremental stream (an undo step).
class CIncrementalMemData : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

std::unique_ptr<CVST3PluginAdapter> NewAdapter(char const* module, TestVST3State*& state,
                                               Steinberg::FUID const& classID = kGainCID)
{
  state = ResetVST3State(VST3Path(module));
  return std::unique_ptr<CVST3PluginAdapter>(CreatePluginAdapter(VST3Path(module).c_str(), classID));
}

TEST(VST3Presets, ProgramsGiveEvenlySpacedValuesOfTheProgramChangeParameter)
{
  // The program-change parameter is the controller's first (index 0).
  struct SCase
  {
    char const* mModule;
    std::vector<double> mValues;
  } const cases[] = {{"TestGain", {0.0, 0.25, 0.5, 0.75, 1.0}}, {"NoEntry", {0.0}}};
  for (SCase const& row : cases)
  {
    TestVST3State* state = nullptr;
    std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter(row.mModule, state);
    ASSERT_NE(nullptr, adapter) << row.mModule;
    ASSERT_EQ(static_cast<int>(row.mValues.size()), adapter->GetPresets().GetCount()) << row.mModule;
    for (size_t p = 0; p < row.mValues.size(); ++p)
    {
      EXPECT_EQ(kProgramParam, adapter->GetPreset(static_cast<int>(p)).GetParamID()) << row.mModule;
      EXPECT_DOUBLE_EQ(row.mValues[p], adapter->GetPreset(static_cast<int>(p)).GetValue()) << row.mModule << p;
      EXPECT_EQ("Program " + std::to_string(p + 1), adapter->GetPresets().GetItem(static_cast<int>(p)).GetName());
    }
  }
}

TEST(VST3Presets, LoadSetsTheControllerAndTheHostParameter)
{
  TestVST3State* state = nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
  ASSERT_NE(nullptr, adapter);
  ASSERT_EQ(5, adapter->GetPresets().GetCount());
  EXPECT_TRUE(adapter->GetPresets().GetItem(3).Load());
  EXPECT_DOUBLE_EQ(0.75, state->programValue);
  CVST3HostParamsAdapter& params = adapter->GetVST3Processor().GetParamsAdapter();
  const int index = params.FindParamIndexByID(kProgramParam);
  ASSERT_GE(index, 0);
  EXPECT_DOUBLE_EQ(0.75, params.GetNormalizedValue(index));

  CVST3Preset never;
  EXPECT_FALSE(never.Load());
}

TEST(VST3Editor, OpensIntoTheParentAndFollowsItsViewsResizeRequests)
{
  TestVST3State* state = nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
  ASSERT_NE(nullptr, adapter);
  CVST3EditorAdapter* editor = adapter->GetVST3Editor();
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(Corvel::Core::C2DSize(0, 0), editor->GetSize());

  // Without a window of the platform the view is not attached.
  Corvel::Audio::PluginHost::CPlatformWindow parent;
  for (void* noWindow : {static_cast<void*>(nullptr), static_cast<void*>(&parent)})
    EXPECT_FALSE(editor->Open(noWindow));
  EXPECT_EQ(0, state->attaches);
  // A window is attached as its X11 window id.
  parent.mX11Window = 0x3c00011;
  ASSERT_TRUE(editor->Open(&parent));
  EXPECT_EQ(reinterpret_cast<void*>(0x3c00011), state->lastParent);
  EXPECT_EQ(1, state->attaches);
  EXPECT_EQ(Corvel::Core::C2DSize(400, 300), editor->GetSize());

  // Another view's request is refused and changes nothing.
  Steinberg::ViewRect rect{0, 0, 10, 10};
  EXPECT_EQ(Steinberg::kInvalidArgument, editor->resizeView(nullptr, &rect));
  EXPECT_EQ(Corvel::Core::C2DSize(400, 300), editor->GetSize());
  // Its own view's request sets the size.
  EXPECT_EQ(Steinberg::kResultOk, RequestResize(VST3Path("TestGain"), 640, 480));
  EXPECT_EQ(Corvel::Core::C2DSize(640, 480), editor->GetSize());

  editor->Close();
  EXPECT_EQ(1, state->removes);
  EXPECT_EQ(Corvel::Core::C2DSize(0, 0), editor->GetSize());
  // The view stays for another Open.
  EXPECT_TRUE(editor->Open(&parent));
  EXPECT_EQ(2, state->attaches);
  adapter.reset();
  EXPECT_EQ(2, state->removes);
  EXPECT_EQ(0, state->viewsAlive);
}

TEST(VST3Editor, AnswersOnlyTheFrameAndIdentity)
{
  TestVST3State* state = nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
  ASSERT_NE(nullptr, adapter);
  CVST3EditorAdapter* editor = adapter->GetVST3Editor();
  ASSERT_NE(nullptr, editor);
  void* object = nullptr;
  EXPECT_EQ(Steinberg::kResultOk, editor->queryInterface(Steinberg::IPlugFrame::iid, &object));
  EXPECT_EQ(static_cast<Steinberg::IPlugFrame*>(editor), object);
  static_cast<Steinberg::IPlugFrame*>(object)->release();
  EXPECT_EQ(Steinberg::kResultOk, editor->queryInterface(Steinberg::FUnknown::iid, &object));
  static_cast<Steinberg::FUnknown*>(object)->release();
  EXPECT_EQ(Steinberg::kNoInterface, editor->queryInterface(Steinberg::IPlugView::iid, &object));
  EXPECT_EQ(nullptr, object);
}

TEST(VST3State, SavesAndRestoresComponentAndControllerState)
{
  TestVST3State* state = nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
  ASSERT_NE(nullptr, adapter);
  state->gain = 0.25f;
  state->controllerExtra = 42;
  CMemDataObject saved;
  ASSERT_TRUE(adapter->Serialize(saved));
  int version = 0;
  EXPECT_TRUE(saved.ReadInt("version", version));
  EXPECT_EQ(1, version);
  EXPECT_TRUE(saved.HasItem("bypassed"));
  EXPECT_TRUE(saved.HasItem("chunk"));
  EXPECT_TRUE(saved.HasItem("controllerChunk"));

  state->gain = 2.0f;
  state->controllerExtra = 0;
  state->componentStatesToController = 0;
  ASSERT_TRUE(adapter->DeSerialize(saved));
  EXPECT_FLOAT_EQ(0.25f, state->gain);
  EXPECT_FLOAT_EQ(0.25f, state->controllerGain);
  EXPECT_EQ(1, state->componentStatesToController);
  EXPECT_EQ(42, state->controllerExtra);

  // Without "controllerChunk": the component, and its state fed to the controller, only.
  saved.RemoveItem("controllerChunk");
  state->gain = 2.0f;
  state->controllerExtra = 7;
  ASSERT_TRUE(adapter->DeSerialize(saved));
  EXPECT_FLOAT_EQ(0.25f, state->gain);
  EXPECT_EQ(2, state->componentStatesToController);
  EXPECT_EQ(7, state->controllerExtra);

  // A complete stream without "chunk" (left out when it was saved) is taken, with a line: the plug-in keeps
  // its own settings.
  saved.RemoveItem("chunk");
  state->gain = 2.0f;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(adapter->DeSerialize(saved));
  EXPECT_EQ("The plug-in \"Test Gain\" is restored without its chunks, which were left out when the state was "
            "saved: it starts from its own settings.\n",
            testing::internal::GetCapturedStderr());
  EXPECT_FLOAT_EQ(2.0f, state->gain);
}

// A component state larger than a saved state keeps (written in parts, or claimed by one write of a small
// buffer), or written from memory that cannot be read: the plug-in's state is saved without its chunks and
// with one line, the save goes on, and a restore starts the plug-in from its own settings. One at the bound is
// saved whole and read back.
TEST(VST3State, AComponentStateThatCannotBeKeptIsLeftOutAloneWithALine)
{
  using Corvel::Audio::PluginHost::kMaxSavedPluginDataSize;
  std::string const bound = std::to_string(kMaxSavedPluginDataSize);
  std::string const saved = "The state of the plug-in \"Test Gain\" is saved without its chunks: its component's ";
  struct SCase
  {
    char const* mVariable;
    std::string mValue;
    std::string mLine;  // empty: saved whole
  } const cases[] = {
      {"TEST_VST3_STATE_BYTES", std::to_string(kMaxSavedPluginDataSize - 3),
       saved + std::to_string(kMaxSavedPluginDataSize + 1) + " bytes are more than a saved state keeps (" + bound +
           " bytes).\n"},
      {"TEST_VST3_STATE_CLAIM", "1000000000",
       saved + "1000000004 bytes are more than a saved state keeps (" + bound + " bytes).\n"},
      {"TEST_VST3_STATE_UNREADABLE", "65536", saved + "65536 bytes at its address cannot be read.\n"},
      {"TEST_VST3_STATE_BYTES", std::to_string(kMaxSavedPluginDataSize - 4), ""},
  };
  for (SCase const& row : cases) {
    TestVST3State* state = nullptr;
    std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
    ASSERT_NE(nullptr, adapter);
    state->gain = 0.25f;
    setenv(row.mVariable, row.mValue.c_str(), 1);
    CMemDataObject stored;
    testing::internal::CaptureStderr();
    const bool written = adapter->Serialize(stored);
    std::string const output = testing::internal::GetCapturedStderr();
    unsetenv(row.mVariable);
    EXPECT_TRUE(written) << row.mVariable;
    EXPECT_TRUE(stored.HasItem("bypassed")) << row.mVariable;
    EXPECT_EQ(row.mLine.empty(), stored.HasItem("chunk")) << row.mVariable;
    EXPECT_EQ(row.mLine.empty(), stored.HasItem("controllerChunk")) << row.mVariable;
    EXPECT_EQ(row.mLine, output) << row.mVariable;

    state->gain = 2.0f;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(adapter->DeSerialize(stored)) << row.mVariable;
    std::string const restored = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(row.mLine.empty() ? 0.25f : 2.0f, state->gain) << row.mVariable;
    EXPECT_EQ(row.mLine.empty() ? std::string::npos : 0, restored.find("The plug-in \"Test Gain\" is restored without"))
        << row.mVariable << ": " << restored;
  }
}

TEST(VST3State, IncrementalStreamWithOnlyBypassedSucceeds)
{
  TestVST3State* state = nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter("TestGain", state);
  ASSERT_NE(nullptr, adapter);
  state->gain = 0.5f;
  CIncrementalMemData step;
  step.WriteBool("bypassed", true);
  EXPECT_TRUE(adapter->DeSerialize(step));
  EXPECT_TRUE(adapter->GetProcessor().GetBypass());
  EXPECT_FLOAT_EQ(0.5f, state->gain);
}

TEST(VST3StateData, KeepsTheItemsAStreamHolds)
{
  CMemDataObject complete;
  complete.WriteInt("version", 1);
  complete.WriteBool("bypassed", true);
  const unsigned char chunk[3] = {1, 2, 3};
  complete.WriteData("chunk", chunk, 3);
  complete.WriteData("controllerChunk", chunk, 2);
  CVST3StateData data;
  EXPECT_TRUE(data.DeSerialize(complete));
  EXPECT_TRUE(data.GetData().HasItem("controllerChunk"));

  // An undo step changes only what it holds.
  CIncrementalMemData step;
  step.WriteBool("bypassed", false);
  EXPECT_TRUE(data.DeSerialize(step));
  bool bypassed = true;
  EXPECT_TRUE(data.GetData().ReadBool("bypassed", bypassed));
  EXPECT_FALSE(bypassed);
  EXPECT_TRUE(data.GetData().HasItem("chunk"));

  // A complete stream without a controller chunk drops it; without "chunk" it is refused.
  CMemDataObject partial;
  partial.WriteInt("version", 1);
  partial.WriteBool("bypassed", true);
  EXPECT_FALSE(data.DeSerialize(partial));
  EXPECT_FALSE(data.GetData().HasItem("controllerChunk"));
  EXPECT_FALSE(data.GetData().HasItem("chunk"));

  // Written back unchanged.
  CVST3StateData copy(data);
  CMemDataObject written;
  EXPECT_TRUE(copy.Serialize(written));
  EXPECT_TRUE(written.ReadBool("bypassed", bypassed));
  EXPECT_TRUE(bypassed);
}

} // namespace
