// The plug-in editor window, headless on a manual clock, with editors that record what the window does.

#include "Corvel/Audio/PluginHost/CPluginEditorWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/VST3Host/CVST3EditorAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTEditorAdapter.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CPluginEditorWindowTestUnit {
namespace {

using namespace Corvel;
using Audio::PluginHost::CPluginEditorWindow;
namespace CF = Platform::CoreFoundation;

// Gives an empty string when there is no title, so comparisons fail cleanly instead of reading a
// null pointer.
std::string TitleOf(id window)
{
  id title = ObjCSend<id>(window, "title");
  return title != nullptr ? NSStringUTF8(title) : "";
}

// An editor with a view of a set size; it notes every call in a shared log, with the title of the window
// its view opens in.
class CTestEditor : public virtual Audio::Plugin::IPluginEditor
{
public:
  // The log is held by reference and must outlive the editor; the tests pass the fixture's own.
  CTestEditor(char const* name, std::vector<std::string>& log, Core::C2DSize size)
      : mName(name), mLog(log), mViewSize(size)
  {
  }
  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  // Closes an earlier view first, then counts, records the parent and logs before it may refuse. A
  // refused attempt therefore still shows in mOpens, mParent and the log.
  bool Open(void* parentView) override
  {
    Close();
    ++mOpens;
    mParent = parentView;
    mLog.push_back(mName + ".open");
    if (!mOpenable)
      return false;
    // A platform editor gets a record as its parent, not a view, so it must not be sent Cocoa
    // messages.
    if (parentView != nullptr && !mPlatform)
      mTitleWhileOpening = TitleOf(ObjCSend<id>(static_cast<id>(parentView), "window"));
    mOpen = true;
    // Close has set the size to 0 by 0, so this reports a change to the window while Open is still
    // running.
    SetSize(mViewSize);
    return true;
  }
  void Close() override
  {
    // Logged only for an open view, so the Close at the start of a first Open leaves no entry.
    if (mOpen)
      mLog.push_back(mName + ".close");
    mOpen = false;
    SetSize(Core::C2DSize(0, 0));
  }
  // Picks up a size that Resize set without reporting. With no pending change, SetSize returns
  // early and sends no event.
  void Idle() override
  {
    ++mIdles;
    if (mOpen && mResizeOnIdle)
      SetSize(mViewSize);
  }
  // The plug-in's view changes its size; reported now or found at the next idle call.
  void Resize(Core::C2DSize size, bool report)
  {
    mViewSize = size;
    if (report)
      SetSize(size);
  }
  void SetSize(Core::C2DSize size)
  {
    if (size == mSize)
      return;
    // Stored before the event goes out, so that a listener calling GetSize gets the new size.
    mSize = size;
    mSizeChanged.Notify();
  }

  std::string mName;
  std::vector<std::string>& mLog;
  // The size the view wants. It can run ahead of mSize, the size GetSize reports, until the next
  // Idle or Open.
  Core::C2DSize mViewSize;
  Core::C2DSize mSize{0, 0};
  Core::CEventProvider mSizeChanged;
  bool mOpenable = true;
  bool mPlatform = false;
  bool mOpen = false;
  bool mResizeOnIdle = true;
  int mOpens = 0;
  int mIdles = 0;
  void* mParent = nullptr;
  // The window's title at the moment of Open, which is later replaced and could not be read
  // afterwards.
  std::string mTitleWhileOpening;
};

// The VST 2 and VST3 editors are handed the window system's window, never a view.
static_assert(std::is_base_of<Audio::PluginHost::IPlatformWindowEditor, Audio::VSTHost::CVSTEditorAdapter>::value,
              "VST 2 editors open in a platform window");
static_assert(std::is_base_of<Audio::PluginHost::IPlatformWindowEditor, Audio::VST3Host::CVST3EditorAdapter>::value,
              "VST3 editors open in a platform window");

// An editor that opens in a window of the window system, as the VST 2 and VST3 ones do.
class CPlatformTestEditor : public CTestEditor, public Audio::PluginHost::IPlatformWindowEditor
{
public:
  using CTestEditor::CTestEditor;
  bool Open(void* parentView) override
  {
    // Both flags must be set before the base Open, which reads them. The parent is a record from
    // which GetX11Window takes the window; 0 means there is none and makes the base refuse.
    mPlatform = true;
    mOpenable = Audio::PluginHost::GetX11Window(parentView) != 0;
    return CTestEditor::Open(parentView);
  }
};

// Runs each test without real windows and on a clock that moves only by Tick, so timer checks do
// not depend on real time. The destructor gives the normal clock back.
class CPluginEditorWindowTest : public ::testing::Test
{
protected:
  CPluginEditorWindowTest() : mProduct("Quorvane Tests", "Test Synth", "1.0", nullptr, nullptr, 2)
  {
    Platform::AppKit::SetHeadless(true);
    CF::SetManualClock(true, 1000.0);
  }
  ~CPluginEditorWindowTest() override { CF::SetManualClock(false); }

  // Moving the clock alone calls nothing; the run loop pass after it lets the timers that have
  // come due fire.
  void Tick(double seconds)
  {
    CF::AdvanceManualClock(seconds);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
  id Native(CPluginEditorWindow& window) { return static_cast<id>(window.GetNativeHandle()); }
  Core::C2DSize ContentSize(CPluginEditorWindow& window)
  {
    // With no content widget the result is -1 by -1, which no view in these tests has, so a
    // comparison fails instead of using a null pointer.
    return window.GetContentWidget() != nullptr ? window.GetContentWidget()->GetSize() : Core::C2DSize(-1, -1);
  }

  std::vector<std::string> mLog;
  // Its name, "Test Synth", is what the window titles show after the prefix.
  Audio::DSP::CFilterProductInfo mProduct;
};

TEST_F(CPluginEditorWindowTest, ShowsTheViewAtItsSizeUnderLoadingThenThePrefixAndName)
{
  CTestEditor editor("a", mLog, Core::C2DSize(640, 480));
  CPluginEditorWindow window;
  // Set before there is a window; the prefix is kept and used once the editor opens.
  window.SetTitlePrefix("B2 Slot 1: ");
  ASSERT_TRUE(window.SetEditor(&editor, &mProduct, nullptr));
  ASSERT_NE(nullptr, Native(window));
  EXPECT_EQ("Loading...", editor.mTitleWhileOpening);
  EXPECT_EQ("B2 Slot 1: Test Synth", TitleOf(Native(window)));
  EXPECT_EQ(window.GetContentWidget()->GetNativeHandle(), editor.mParent) << "a Cocoa editor opens in the content view";
  EXPECT_EQ(Core::C2DSize(640, 480), ContentSize(window));
  EXPECT_EQ(Core::C2DSize(640, 480), window.GetClientSize());
  EXPECT_FALSE(ObjCSend<NSWindowStyleMask>(Native(window), "styleMask") & NSResizableWindowMask);

  // The same prefix leaves the title alone; a new one shows at once.
  id other = NSStringNew("changed elsewhere");
  // Puts in a foreign title, so that any rewriting by the window would show.
  ObjCSend<void, id>(Native(window), "setTitle:", other);
  objc_release(other);
  window.SetTitlePrefix("B2 Slot 1: ");
  EXPECT_EQ("changed elsewhere", TitleOf(Native(window)));
  window.SetTitlePrefix("Mine / ");
  EXPECT_EQ("Mine / Test Synth", TitleOf(Native(window)));
  window.Destroy();
}

TEST_F(CPluginEditorWindowTest, ContentFollowsTheViewWithinOneIdleTick)
{
  CTestEditor editor("a", mLog, Core::C2DSize(640, 480));
  CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
  // Without product information the title falls back to a fixed name.
  EXPECT_EQ("Plug-In", TitleOf(Native(window)));
  EXPECT_TRUE(window.IsIdleTimerRegistered());

  // Found by the plug-in's idle call: within one 50 ms tick.
  editor.Resize(Core::C2DSize(800, 300), false);
  // 49 ms is just short of the 50 ms period, so the old size must still hold; the next 1 ms
  // completes it and makes exactly one idle call.
  Tick(0.049);
  EXPECT_EQ(Core::C2DSize(640, 480), ContentSize(window));
  Tick(0.001);
  EXPECT_EQ(Core::C2DSize(800, 300), ContentSize(window));
  EXPECT_EQ(Core::C2DSize(800, 300), window.GetClientSize());
  EXPECT_EQ(1, editor.mIdles);

  // Reported by the plug-in itself: at once.
  editor.Resize(Core::C2DSize(320, 200), true);
  // No Tick before this check: the size event alone has to resize the content.
  EXPECT_EQ(Core::C2DSize(320, 200), ContentSize(window));

  // Closing the window closes the view and stops the idle calls.
  window.Destroy();
  EXPECT_FALSE(editor.mOpen);
  EXPECT_FALSE(window.IsIdleTimerRegistered());
  const int idles = editor.mIdles;
  // Half a second would be ten idle periods if the timer were still running.
  Tick(0.5);
  EXPECT_EQ(idles, editor.mIdles);
}

TEST_F(CPluginEditorWindowTest, ClosingByThePlatformClosesTheView)
{
  CTestEditor editor("a", mLog, Core::C2DSize(200, 100));
  CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&editor, &mProduct, nullptr));
  // Closes through the native window instead of Destroy, so the cleanup must also work when the
  // platform starts it.
  ObjCSend<void, id>(Native(window), "performClose:", nullptr);
  EXPECT_EQ(nullptr, Native(window));
  EXPECT_FALSE(editor.mOpen);
  EXPECT_FALSE(window.IsIdleTimerRegistered());
  // A further SetEditor opens it again.
  ASSERT_TRUE(window.SetEditor(&editor, &mProduct, nullptr));
  EXPECT_TRUE(editor.mOpen);
  window.Destroy();
}

TEST_F(CPluginEditorWindowTest, ASecondEditorClosesTheFirstViewAndWindowFirst)
{
  CTestEditor first("a", mLog, Core::C2DSize(640, 480));
  CTestEditor second("b", mLog, Core::C2DSize(300, 200));
  CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&first, &mProduct, nullptr));
  int closes = 0;
  struct SCount
  {
    void Closed() { mLog.push_back("window.closed"); ++*mCloses; }
    std::vector<std::string>& mLog;
    int* mCloses;
  } count{mLog, &closes};
  // Binds the window's destroyed event to Closed, which writes into the same log as the editors
  // and so makes the order of the steps comparable.
  Core::TCommand<SCount> closed(&count, &SCount::Closed);
  window.GetDestroyedEvent().AddListener(&closed);
  // Drops the entry from opening the first editor, so that index 0 is the first step of the
  // switch.
  mLog.clear();

  ASSERT_TRUE(window.SetEditor(&second, &mProduct, nullptr));
  // Removed before Destroy below, which would otherwise count again, and before the listener goes
  // out of scope ahead of the window.
  window.GetDestroyedEvent().RemoveAllListenersOf(&closed);
  // Guards the three index accesses that follow.
  ASSERT_GE(mLog.size(), 3u);
  EXPECT_EQ("a.close", mLog[0]);
  EXPECT_EQ("window.closed", mLog[1]);
  EXPECT_EQ("b.open", mLog[2]);
  EXPECT_EQ(1, closes);
  EXPECT_FALSE(first.mOpen);
  EXPECT_EQ(Core::C2DSize(300, 200), ContentSize(window));
  first.mOpen = true;
  // Closing left this editor at 0 by 0, so 900 by 900 is a real change and its event does fire;
  // the window must no longer react to it.
  first.Resize(Core::C2DSize(900, 900), true);
  EXPECT_EQ(Core::C2DSize(300, 200), ContentSize(window)) << "the first editor is no longer followed";
  window.Destroy();
}

TEST_F(CPluginEditorWindowTest, NoEditorOrAViewThatWillNotOpenLeavesNoWindow)
{
  CPluginEditorWindow window;
  EXPECT_FALSE(window.SetEditor(nullptr, &mProduct, nullptr));
  EXPECT_EQ(nullptr, Native(window));

  CTestEditor refusing("a", mLog, Core::C2DSize(640, 480));
  refusing.mOpenable = false;
  EXPECT_FALSE(window.SetEditor(&refusing, &mProduct, nullptr));
  EXPECT_EQ(nullptr, Native(window));
  EXPECT_FALSE(window.IsIdleTimerRegistered());
  // The window remembers the editor even though its view did not open.
  EXPECT_EQ(&refusing, window.GetEditor());

  // Headless there is no X11 window: an editor that opens in one is not opened.
  CPlatformTestEditor platform("p", mLog, Core::C2DSize(640, 480));
  EXPECT_FALSE(window.SetEditor(&platform, &mProduct, nullptr));
  EXPECT_EQ(nullptr, Native(window));
  // Open was called once and refused by the editor itself, as GetX11Window gave 0.
  EXPECT_EQ(1, platform.mOpens);
  EXPECT_NE(nullptr, platform.mParent) << "a record, not the content view";

  // Makes the window let go of the editors, which are declared after it and so are destroyed
  // before it.
  EXPECT_FALSE(window.SetEditor(nullptr, nullptr, nullptr));
  EXPECT_EQ(nullptr, window.GetEditor());
}

} // namespace
} // namespace CPluginEditorWindowTestUnit
