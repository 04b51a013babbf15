// The editor adapter: forwards to the wrapped editor object and owns nothing.

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CPluginEditor.h"
#include "Corvel/Core/CEventProvider.h"
#include "tests/Audio/Plugin/GUI/NullPluginGUI.h"

namespace {

// Records what the adapter passes on. Open returns mAttachResult, so a test can play a failed
// attach.
class CFakeGUI : public PluginGUITest::CNullPluginGUI
{
public:
  bool Open(void* parent) override
  {
    mParent = parent;
    return mAttachResult;
  }
  void Close() override { ++mClosed; }
  void SetVisible(bool visible) override { mShown = visible; }
  Corvel::Core::C2DSize GetSize() override { return mSize; }

  void* mParent = nullptr;
  bool mAttachResult = true;
  bool mShown = false;
  int mClosed = 0;
  Corvel::Core::C2DSize mSize;
};

TEST(CPluginEditor, OpenAttachesAndShowsEvenWhenAttachFails)
{
  CFakeGUI gui;
  Corvel::Audio::Plugin::CPluginEditor editor(&gui);
  int parent = 0;
  gui.mAttachResult = false;
  EXPECT_FALSE(editor.Open(&parent));
  EXPECT_EQ(&parent, gui.mParent);
  // The failure is returned to the caller, but the editor is still told to become visible.
  EXPECT_TRUE(gui.mShown);
  gui.mAttachResult = true;
  EXPECT_TRUE(editor.Open(&parent));
}

TEST(CPluginEditor, ForwardsSizeCloseAndLeavesTheEditorAlive)
{
  CFakeGUI gui;
  gui.mSize = Corvel::Core::C2DSize(300, 200);
  {
    // The inner scope destroys the adapter while gui is still alive, so the last check can show
    // that its destructor does not close the editor a second time.
    Corvel::Audio::Plugin::CPluginEditor editor(&gui);
    EXPECT_EQ(300, editor.GetSize().GetWidth());
    // Comparing addresses proves that a listener added through the adapter lands on the editor's
    // own event.
    EXPECT_EQ(&gui.GetSizeChangedEvent(), &editor.GetSizeChangedEvent());
    editor.Idle();
    editor.Close();
    EXPECT_EQ(1, gui.mClosed);
  }
  EXPECT_EQ(1, gui.mClosed);
}

} // namespace
