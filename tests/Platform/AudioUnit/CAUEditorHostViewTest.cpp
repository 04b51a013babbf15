// The host view of a plug-in editor: the call sequence it plays on the editor (listeners, Open in an empty
// view, size, SetVisible; at the end listeners removed, then Close), its answers to the editor's size and
// opacity events, and its check of the editor property's record.

#include "Platform/AudioUnit/HostView/CAUEditorHostView.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace CAUEditorHostViewTestUnit {
namespace {

using Corvel::Core::ICommand;
using Platform::AUHostView::CAUEditorHostView;

// An event provider that logs its listener changes into the editor's call log.
class CLoggedEvent : public Corvel::Core::IEventProvider
{
public:
  // Keeps a reference to the editor's log, so listener changes and editor calls land in one list
  // whose order can be compared.
  CLoggedEvent(std::vector<std::string>& log, char const* name) : mLog(log), mName(name) {}
  void AddListener(ICommand* listener) override
  {
    mListeners.push_back(listener);
    mLog.push_back("add " + mName);
  }
  void AddListenerForward(ICommand* listener) override { AddListener(listener); }
  // Ignores the destroy flag and leaves the caller's pointer as it is. A line is logged only when
  // the listener was found, so removing one that was never added shows up as a missing entry.
  void RemoveListener(ICommand*& listener, bool) override
  {
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it)
      if (*it == listener) {
        mListeners.erase(it);
        mLog.push_back("remove " + mName);
        // Leaves at once, because the erase has invalidated the iterator.
        return;
      }
  }
  void RemoveAllListenersOf(ICommand* listener) override
  {
    while (!mListeners.empty() && mListeners.front() == listener)
      RemoveListener(listener, false);
  }
  void Fire()
  {
    // Works on a copy, so a listener may add or remove listeners while it is being executed.
    std::vector<ICommand*> const listeners = mListeners;
    for (ICommand* listener : listeners)
      listener->Execute();
  }
  size_t Count() const { return mListeners.size(); }

private:
  std::vector<std::string>& mLog;
  std::string mName;
  std::vector<ICommand*> mListeners;
};

// Stands in for a plug-in's editor: it draws nothing, but logs the calls whose order matters.
// Tests set its size, opacity and Open result directly and fire its events by hand.
class CFakeEditor : public Corvel::Audio::Plugin::IPluginGUI
{
public:
  bool Serialize(Corvel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const&) override { return true; }
  void SetConnections(Corvel::Audio::Plugin::IPluginGUIConnections const*) override {}
  bool Open(void* parentView) override
  {
    mParent = static_cast<id>(parentView);
    // The first number is the editor's width and the second the width of the view passed in, so
    // "Open 300x0" means a 300 wide editor opened in a view that has no width yet. The entry is
    // written even when Open is about to fail.
    mLog.push_back("Open " + std::to_string(mSize.GetWidth()) + "x" + std::to_string(ViewWidth()));
    return mOpens;
  }
  void Close() override { mLog.push_back("Close"); }
  void SetVisible(bool visible) override
  {
    // Logs the parent's size at this moment, which shows whether it was resized before the editor
    // was made visible.
    mLog.push_back(std::string("SetVisible ") + (visible ? "true" : "false") + " at " + std::to_string(ViewWidth()) +
                   "x" + std::to_string(ViewHeight()));
  }
  void SetRect(Corvel::Core::C2DRectangle const&) override {}
  void Redraw() override {}
  Corvel::Core::C2DSize GetSize() override { return mSize; }
  char const* GetText() override { return ""; }
  void* GetNativeView() override { return nullptr; }
  Corvel::Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  Corvel::Core::IEventProvider& GetEditEvent() override { return mEdit; }
  double GetWindowOpacity() override { return mOpacity; }
  Corvel::Core::IEventProvider& GetWindowOpacityChangedEvent() override { return mOpacityChanged; }
  void BeginModelUpdate() override {}
  void EndModelUpdate() override {}

  // Gives -1 until Open has supplied a view, so that state differs from a view of zero width.
  int ViewWidth() const { return mParent ? int(ObjCSend<CGRect>(mParent, "frame").size.width) : -1; }
  int ViewHeight() const { return mParent ? int(ObjCSend<CGRect>(mParent, "frame").size.height) : -1; }

  // Declared before the three events, which hold a reference to it.
  std::vector<std::string> mLog;
  CLoggedEvent mSizeChanged{mLog, "size"};
  CLoggedEvent mEdit{mLog, "edit"};
  CLoggedEvent mOpacityChanged{mLog, "opacity"};
  Corvel::Core::C2DSize mSize{300, 200};
  double mOpacity = 1.0;
  bool mOpens = true;
  // Borrowed from the caller of Open and not retained.
  id mParent = nullptr;
};

class CAUEditorHostViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Comes before the window is made, so the test needs no display.
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 500, 400), NSTitledWindowMask);
    // The window owns its content view, so TearDown releases just the window.
    mContent = ObjCSend<id>(mWindow, "contentView");
  }
  void TearDown() override { objc_release(mWindow); }

  id mWindow = nullptr;
  id mContent = nullptr;
  // Belongs to the fixture, so it outlives the host views local to the tests, whose destructors
  // may still call it.
  CFakeEditor mEditor;
};

TEST_F(CAUEditorHostViewTest, AttachAndDetachPlayTheHostViewCallSequence)
{
  CAUEditorHostView view;
  std::string error;
  ASSERT_TRUE(view.AttachEditor(&mEditor, mContent, error)) << error;
  // Open gets a new, empty view inside the parent; the view takes the editor's size before SetVisible.
  std::vector<std::string> const opened{"add size", "add opacity", "Open 300x0", "SetVisible true at 300x200"};
  EXPECT_EQ(opened, mEditor.mLog);
  ASSERT_NE(nullptr, mEditor.mParent);
  EXPECT_NE(mContent, mEditor.mParent);
  EXPECT_EQ(mContent, ObjCSend<id>(mEditor.mParent, "superview"));
  EXPECT_TRUE(NSViewSubviews(mEditor.mParent).empty());
  // The view handed to Open is the host view's own, not one made by the editor.
  EXPECT_EQ(view.GetView(), mEditor.mParent);
  EXPECT_EQ(300, view.GetWidth());
  EXPECT_EQ(200, view.GetHeight());

  // Cleared so that the list below holds nothing but the calls made by Detach.
  mEditor.mLog.clear();
  view.Detach();
  // No entry for the edit event appears here or above: the host view listens to size and opacity
  // only.
  std::vector<std::string> const closed{"remove size", "remove opacity", "Close"};
  EXPECT_EQ(closed, mEditor.mLog);
  EXPECT_EQ(0u, mEditor.mSizeChanged.Count());
  EXPECT_EQ(0u, mEditor.mOpacityChanged.Count());
  EXPECT_TRUE(NSViewSubviews(mContent).empty());
  EXPECT_FALSE(view.IsAttached());
  // A second Detach, and the destructor, do nothing more.
  view.Detach();
  EXPECT_EQ(closed, mEditor.mLog);
}

TEST_F(CAUEditorHostViewTest, SizeAndOpacityEventsReachTheViewAndTheHost)
{
  CAUEditorHostView view;
  std::vector<std::pair<int, int>> sizes;
  view.SetSizeHandler([&](int width, int height) { sizes.emplace_back(width, height); });
  std::string error;
  // Set before attaching, to show that the starting opacity is read without waiting for an event.
  mEditor.mOpacity = 0.75;
  ASSERT_TRUE(view.AttachEditor(&mEditor, mContent, error)) << error;
  EXPECT_DOUBLE_EQ(0.75, ObjCSend<CGFloat>(mWindow, "alphaValue"));

  // The event carries no value, so the new size must be in place before Fire for the listener to
  // read it.
  mEditor.mSize = Corvel::Core::C2DSize(420, 310);
  mEditor.mSizeChanged.Fire();
  EXPECT_EQ(420, view.GetWidth());
  EXPECT_EQ(310, view.GetHeight());
  // The first pair comes from attaching itself: the handler hears the starting size as well as
  // later changes.
  std::vector<std::pair<int, int>> const expected{{300, 200}, {420, 310}};
  EXPECT_EQ(expected, sizes);

  mEditor.mOpacity = 0.5;
  mEditor.mOpacityChanged.Fire();
  EXPECT_DOUBLE_EQ(0.5, ObjCSend<CGFloat>(mWindow, "alphaValue"));

  // After Detach the editor's events reach nobody.
  view.Detach();
  mEditor.mSize = Corvel::Core::C2DSize(10, 10);
  mEditor.mSizeChanged.Fire();
  // The count stays at two although the editor now says 10 x 10, as the listener is gone.
  EXPECT_EQ(2u, sizes.size());
}

// A failed Open has to undo the earlier steps, since the listeners are added before Open is
// called.
TEST_F(CAUEditorHostViewTest, AnEditorThatDoesNotOpenLeavesNoListenerAndNoView)
{
  mEditor.mOpens = false;
  CAUEditorHostView view;
  std::string error;
  EXPECT_FALSE(view.AttachEditor(&mEditor, mContent, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(0u, mEditor.mSizeChanged.Count());
  EXPECT_EQ(0u, mEditor.mOpacityChanged.Count());
  EXPECT_TRUE(NSViewSubviews(mContent).empty());
  EXPECT_FALSE(view.IsAttached());
  // Lets Open succeed again, so the two refusals below can come only from the null parent and the
  // null editor.
  mEditor.mOpens = true;
  EXPECT_FALSE(view.AttachEditor(&mEditor, nullptr, error));
  EXPECT_FALSE(view.AttachEditor(nullptr, mContent, error));
}

std::string BundlePath(char const* name)
{
  return std::string(CORVEL_TEST_AU_BUNDLES) + "/" + name + ".component";
}

// The editor property's record is checked before its pointer is used: a unit without the property, and a
// record of another version, give no editor; the test unit's record opens its editor.
TEST_F(CAUEditorHostViewTest, TheEditorRecordIsCheckedBeforeUse)
{
  // A null recordVersion leaves the variable unset, and the unit then reports the version it was
  // built with.
  struct Case
  {
    char const* name;
    char const* bundle;
    char const* recordVersion;
    bool attaches;
  } const cases[] = {
      {"no editor property", "TestGainA", nullptr, false},
      {"record of another version", "TestEditorUnit", "2", false},
      {"record of this version", "TestEditorUnit", nullptr, true},
  };
  for (Case const& c : cases) {
    // The unit reads the variable each time its editor property is fetched, so it has to be set
    // before Attach.
    if (c.recordVersion != nullptr)
      setenv("TEST_EDITOR_RECORD_VERSION", c.recordVersion, 1);
    else
      unsetenv("TEST_EDITOR_RECORD_VERSION");
    Platform::AUHost::CAUBundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.Load(BundlePath(c.bundle), error)) << c.name << ": " << error;
    Platform::AUHost::CAUHostInstance instance(bundle);
    ASSERT_EQ(noErr, instance.Open()) << c.name;
    CAUEditorHostView view;
    EXPECT_EQ(c.attaches, view.Attach(instance.Unit(), mContent, error)) << c.name << ": " << error;
    EXPECT_EQ(c.attaches, view.IsAttached()) << c.name;
    if (c.attaches) {
      // The size that CTestEditor reports, which shows that the pointer in the record led to the
      // real editor.
      EXPECT_EQ(240, view.GetWidth()) << c.name;
      EXPECT_EQ(120, view.GetHeight()) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
      EXPECT_TRUE(NSViewSubviews(mContent).empty()) << c.name;
    }
    // Must come before the instance is closed, because the editor is a member of the unit and goes
    // away with it. In the refused cases it has nothing to do.
    view.Detach();
    EXPECT_TRUE(NSViewSubviews(mContent).empty()) << c.name;
    instance.Close();
  }
  // The environment belongs to the whole process, so a leftover value would reach later tests.
  unsetenv("TEST_EDITOR_RECORD_VERSION");
}

} // namespace
} // namespace CAUEditorHostViewTestUnit
