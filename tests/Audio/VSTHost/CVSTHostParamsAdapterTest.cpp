/*
 * Runs a VST 2 test plug-in behind its host adapters and checks both directions of traffic. Calls
 * made on parameters, presets and the editor are read back from the plug-in's state record, while
 * callbacks sent in the plug-in's name are read back from the adapters' values and events. A test
 * calls Load first, which prepares the state and creates the adapter, and then adds counting
 * listeners to the events it watches.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/PluginHost/PlatformWindow.h"

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Core/ICommand.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

using namespace Corvel::Audio::VSTHost;
using namespace Platform::VST2;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTPath;

namespace {

class CCounter : public Corvel::Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

class VSTParamsTest : public ::testing::Test
{
protected:
  // The flags go in after the reset, which would wipe them, and before LoadPlugin, so that the
  // plug-in is created with them.
  void Load(int32_t flags = 0)
  {
    mState = ResetVSTState(VSTPath("Foo"));
    ASSERT_NE(nullptr, mState);
    mState->config.flags = flags;
    mPlugin.reset(LoadPlugin(VSTPath("Foo").c_str(), 0));
    ASSERT_NE(nullptr, mPlugin);
  }
  CVSTHostParamAdapter& Param(int index) { return mPlugin->GetVSTProcessor().GetParamsAdapter().GetElement(index); }
  void TearDown() override
  {
    // The adapter is destroyed before the reset, so whatever its closing writes into the state
    // does not reach the next test.
    mPlugin.reset();
    ResetVSTState(VSTPath("Foo"));
  }

  CCounter mChanged;
  CCounter mBegin;
  CCounter mEnd;
  CCounter mSize;
  TestVSTState* mState = nullptr;
  std::unique_ptr<CVSTPluginAdapter> mPlugin;
};

TEST_F(VSTParamsTest, SetValueCallsThePluginOnlyOnAChange)
{
  Load();
  Param(0).GetValueChangedEvent().AddListener(&mChanged);
  // Loading may already have set parameters, so only the difference from this count is meaningful.
  const int before = mState->setParameterCount;
  Param(0).SetValue(0.5);  // already 0.5
  EXPECT_EQ(before, mState->setParameterCount);
  EXPECT_EQ(0, mChanged.mCount);
  Param(0).SetValue(0.25);
  EXPECT_EQ(before + 1, mState->setParameterCount);
  EXPECT_EQ(1, mChanged.mCount);
  EXPECT_DOUBLE_EQ(0.25, Param(0).GetValue());
}

TEST_F(VSTParamsTest, PluginAutomationFiresOnlyItsParameter)
{
  Load();
  CCounter other;
  Param(2).GetValueChangedEvent().AddListener(&mChanged);
  Param(1).GetValueChangedEvent().AddListener(&other);
  // The index argument names the parameter and the float argument carries its new value, here 0.7
  // for parameter 2.
  HostCallback(mPlugin->GetEffect(), audioMasterAutomate, 2, 0, nullptr, 0.7f);
  EXPECT_EQ(1, mChanged.mCount);
  EXPECT_EQ(0, other.mCount);
}

TEST_F(VSTParamsTest, GesturesAreSentOnce)
{
  Load();
  Param(1).GetBeginCaptureEvent().AddListener(&mBegin);
  Param(1).GetEndCaptureEvent().AddListener(&mEnd);
  // An end without a begin is dropped and sends no event.
  Param(1).EndCapture();
  EXPECT_EQ(0, mEnd.mCount);
  Param(1).BeginCapture();
  // Captures do not nest: the second begin is swallowed, and the single EndCapture below releases
  // the parameter.
  Param(1).BeginCapture();
  EXPECT_EQ(1, mBegin.mCount);
  EXPECT_TRUE(Param(1).IsCaptured());
  Param(1).EndCapture();
  EXPECT_EQ(1, mEnd.mCount);
  EXPECT_FALSE(Param(1).IsCaptured());
  // The plug-in's own gestures.
  HostCallback(mPlugin->GetEffect(), audioMasterBeginEdit, 1, 0, nullptr, 0.0f);
  EXPECT_TRUE(Param(1).IsCaptured());
  // One begin came from the host side above and one from the plug-in's callback.
  EXPECT_EQ(2, mBegin.mCount);
}

TEST_F(VSTParamsTest, InfoAndTexts)
{
  Load();
  Corvel::DataModel::Objects::IConstParamInfo const& info = Param(0).GetInfo();
  EXPECT_STREQ("Gain", info.GetName());
  EXPECT_STREQ("dB", info.GetUnit());
  EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeReal, info.GetType());
  EXPECT_EQ(0.0, info.GetMin());
  EXPECT_EQ(1.0, info.GetMax());

  char* text = nullptr;
  // ToText allocates the text and the caller frees it with delete[]. The plug-in can only word its
  // current value, so 0.5 gives "-6.0" while 0.3 falls back to the plain number "0.30".
  info.GetValueToText().ToText(text, 0.5);  // the current value: the plug-in's words
  EXPECT_STREQ("-6.0", text);
  delete[] text;
  info.GetValueToText().ToText(text, 0.3);
  EXPECT_STREQ("0.30", text);
  delete[] text;

  std::unique_ptr<Corvel::DataModel::Objects::IParamValueToText> clone(info.GetValueToText().Clone());
  clone->ToText(text, 0.5);
  EXPECT_STREQ("-6.0", text);
  delete[] text;
  double value = 0.0;
  EXPECT_TRUE(clone->TextToValue("0.75", value));
  EXPECT_EQ(0.75, value);
}

TEST_F(VSTParamsTest, PresetsSelectPrograms)
{
  Load();
  ASSERT_EQ(2, mPlugin->GetPresets().GetCount());
  EXPECT_STREQ("Init", mPlugin->GetPresets().GetItem(0).GetName());
  EXPECT_TRUE(mPlugin->GetPresets().GetItem(1).Load());
  EXPECT_EQ(1, mState->program);
}

TEST_F(VSTParamsTest, EditorSizeFromTheRectangle)
{
  Load(effFlagsHasEditor);
  CVSTEditorAdapter* editor = mPlugin->GetVSTEditor();
  ASSERT_NE(nullptr, editor);
  editor->GetSizeChangedEvent().AddListener(&mSize);
  // Without a window of the platform the plug-in's editor is not opened.
  Corvel::Audio::PluginHost::CPlatformWindow noWindow;
  // A null parent and a window whose X11 id was never set are both refused before the plug-in
  // hears of them.
  for (void* parent : {static_cast<void*>(nullptr), static_cast<void*>(&noWindow)})
    EXPECT_FALSE(editor->Open(parent));
  EXPECT_EQ(0, mState->editOpenCount);
  // A window is handed over as its X11 window id.
  Corvel::Audio::PluginHost::CPlatformWindow window;
  window.mX11Window = 0x2a00007;
  EXPECT_TRUE(editor->Open(&window));
  EXPECT_EQ(1, mState->editOpenCount);
  EXPECT_EQ(0x2a00007, mState->editOpenWindow);
  EXPECT_EQ(1, mSize.mCount);
  EXPECT_EQ(400, editor->GetSize().GetWidth());
  EXPECT_EQ(300, editor->GetSize().GetHeight());

  // Polled at idle until the plug-in sizes itself.
  const int rects = mState->editGetRectCount;
  editor->Idle();
  EXPECT_EQ(rects + 1, mState->editGetRectCount);
  // Asking whether the host can do "sizeWindow" is itself what ends the polling: the next Idle
  // leaves the rectangle count unchanged.
  EXPECT_EQ(1, HostCallback(mPlugin->GetEffect(), audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f));
  editor->Idle();
  EXPECT_EQ(rects + 1, mState->editGetRectCount);
  // Width travels in the index argument and height in the value argument.
  HostCallback(mPlugin->GetEffect(), audioMasterSizeWindow, 640, 480, nullptr, 0.0f);
  EXPECT_EQ(2, mSize.mCount);
  EXPECT_EQ(640, editor->GetSize().GetWidth());

  editor->Close();
  EXPECT_EQ(1, mState->editCloseCount);
  // Closing fires one more size event; a second Close does nothing.
  EXPECT_EQ(3, mSize.mCount);
  editor->Close();
  EXPECT_EQ(1, mState->editCloseCount);
  EXPECT_EQ(3, mSize.mCount);
}

} // namespace
