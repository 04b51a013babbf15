/*
 * Checks how a window controller turns element attributes into the opening, centring, modal state
 * and published objects of a window. Unless a test builds its controller by hand, it goes through
 * Apply, which hands over the attributes, receives the controller and queues the window's opening
 * on it. Showing the window runs the queued commands, and the tests then compare window,
 * controller and model objects. The model keeps the controller while the fixture owns the window,
 * so teardown has to empty the model first.
 */
#include "Corvel/AppEngine/CWindowController.h"

#include <gtest/gtest.h>

#include <string>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/DataModel/Bindings/Elements/WindowElementBindings.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Platform/AppKit/AppKit.h"

namespace CWindowControllerTestUnit {
namespace {

namespace AppEngine = Corvel::AppEngine;
namespace Containers = Corvel::Containers;
namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
namespace Objects = Corvel::DataModel::Objects;
using AppEngine::CWindowController;

// A skin-defined window that records its modal state instead of running a modal loop.
class CModalWindow : public GUI::CGenericWindow
{
public:
  // The base class is not called, so no modal loop can block a test. The call count also reveals
  // requests that leave mModal at the value it already had.
  void SetModalAsync(bool on) override
  {
    mModal = on;
    ++mModalCalls;
  }
  bool mModal = false;
  int mModalCalls = 0;
};

// The window's own opening, as the element handler queues it.
class COpenWindow : public Core::ICommand
{
public:
  // The window is held by reference, so it has to outlive the queued command.
  explicit COpenWindow(GUI::CWindow& window) : mWindow(window) {}
  void Execute() override { mWindow.Create(static_cast<void*>(nullptr)); }

private:
  GUI::CWindow& mWindow;
};

// Counts its runs and its destruction.
class CCountingCommand : public Core::ICommand
{
public:
  // The counters belong to the test, which can therefore still read them after the command is
  // gone.
  CCountingCommand(int& runs, int& deleted) : mRuns(runs), mDeleted(deleted) {}
  ~CCountingCommand() override { ++mDeleted; }
  void Execute() override { ++mRuns; }

private:
  int& mRuns;
  int& mDeleted;
};

// An empty list gives an element without attributes, which is how the tests reach the defaults.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<char const*, char const*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (auto const& pair : pairs)
    attributes.SetValue(pair.first, pair.second);
  return attributes;
}

class CWindowControllerTest : public ::testing::Test
{
protected:
  CWindowControllerTest() { Platform::AppKit::SetHeadless(true); }
  ~CWindowControllerTest() override
  {
    // Members die in reverse order, which would take mWindow before the model in mBuild. Clearing
    // the model first lets go of the controller while its window still exists; only then is the
    // native window destroyed, if the test opened one.
    mBuild.mModel.Clear();
    if (mWindow.IsCreated())
      mWindow.Destroy();
  }

  // The window element's options with its own opening queued on the controller, as AddWindow does.
  CWindowController* Apply(Containers::CNamedAttributes const& attributes)
  {
    // The size is set before anything can open the window, because centring depends on it and
    // CentredPosition copies it.
    mWindow.SetSize(Core::C2DSize(200, 100));
    CWindowController* controller = nullptr;
    mResult = Corvel::DataModel::Bindings::ApplyWindowElementOptions(*mBuild.mFactory, mWindow, attributes,
                                                                     controller);
    // The window is the key of its own opening, and the controller takes over the new command. A
    // null controller is passed on for the test to catch.
    if (controller != nullptr)
      controller->AddOpenCommand(&mWindow, new COpenWindow(mWindow));
    return controller;
  }

  // Where a window of the same size lands when centred on the screen.
  Core::C2DPoint CentredPosition()
  {
    // The expected place comes from a second window centred by the toolkit, so no screen size has
    // to be written into the tests.
    GUI::CGenericWindow reference;
    reference.SetSize(mWindow.GetSize());
    reference.Create(static_cast<void*>(nullptr));
    reference.Center();
    Core::C2DPoint const position = reference.GetPosition();
    reference.Destroy();
    return position;
  }

  // Null means that the name was not published, which some tests expect.
  Objects::ICaptureParam* Param(char const* name) { return mBuild.Find<Objects::ICaptureParam>(name); }

  AppEngine::Testing::CModelBuild mBuild;
  CModalWindow mWindow;
  bool mResult = false;
};

// Applying visible='true' does not open the window yet: the native window appears when Show runs
// the queued opening. With neither position given, both axes are centred.
TEST_F(CWindowControllerTest, VisibleWithoutPositionOpensCentredAtTheEndOfTheBuild)
{
  CWindowController* const controller = Apply(Attributes({{"visible", "true"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_TRUE(mResult);
  EXPECT_FALSE(mWindow.IsCreated());
  EXPECT_TRUE(controller->IsVisible());
  EXPECT_TRUE(controller->IsCenteredHorizontally());
  EXPECT_TRUE(controller->IsCenteredVertically());

  EXPECT_TRUE(controller->Show());  // the post-open command
  ASSERT_TRUE(mWindow.IsCreated());
  EXPECT_TRUE(mWindow.IsVisible());
  EXPECT_EQ(0u, controller->GetPendingCount());
  Core::C2DPoint const centred = CentredPosition();
  EXPECT_EQ(centred.GetX(), mWindow.GetPosition().GetX());
  EXPECT_EQ(centred.GetY(), mWindow.GetPosition().GetY());
  // A nonzero x rules out two equal zeros, which would match without any centring.
  EXPECT_NE(0, centred.GetX());
  EXPECT_FALSE(mWindow.mModal);
}

// The axes are decided separately: h_position fixes x at 100 and turns centring off there, while
// the missing v_position leaves y centred.
TEST_F(CWindowControllerTest, HorizontalPositionAloneCentresVerticallyOnly)
{
  CWindowController* const controller = Apply(Attributes({{"visible", "true"}, {"h_position", "100"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_FALSE(controller->IsCenteredHorizontally());
  EXPECT_TRUE(controller->IsCenteredVertically());
  controller->Show();
  ASSERT_TRUE(mWindow.IsCreated());
  EXPECT_EQ(100, mWindow.GetPosition().GetX());
  EXPECT_EQ(CentredPosition().GetY(), mWindow.GetPosition().GetY());
  // If the centred x were also 100, the check of x above would prove nothing.
  EXPECT_NE(CentredPosition().GetX(), 100);
}

// With both positions present neither axis is centred, so Show has to leave the window where the
// attributes put it.
TEST_F(CWindowControllerTest, BothPositionsGivenKeepThePosition)
{
  CWindowController* const controller =
      Apply(Attributes({{"visible", "true"}, {"h_position", "30"}, {"v_position", "40"}}));
  ASSERT_NE(nullptr, controller);
  controller->Show();
  EXPECT_FALSE(controller->IsCenteredHorizontally());
  EXPECT_FALSE(controller->IsCenteredVertically());
  EXPECT_EQ(30, mWindow.GetPosition().GetX());
  EXPECT_NEAR(40, mWindow.GetPosition().GetY(), 1);  // the native window's y reads one pixel lower
}

// At build time modal='true' wins over visible='true': the window stays closed and its visible
// object defaults to 0. From then on the objects drive the window.
TEST_F(CWindowControllerTest, ModalWindowStartsHiddenAndFollowsItsObjects)
{
  // With the star referenced, w.visible and w.modal are both published without being listed by
  // name.
  mBuild.mModel.GetReferencedNames().AddName("*");
  CWindowController* const controller =
      Apply(Attributes({{"id", "w"}, {"modal", "true"}, {"visible", "true"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_TRUE(mResult);
  EXPECT_FALSE(controller->IsVisible());
  EXPECT_TRUE(controller->IsModal());
  EXPECT_FALSE(mWindow.IsCreated());
  EXPECT_FALSE(mWindow.mModal);

  Objects::ICaptureParam* const visible = Param("w.visible");
  Objects::ICaptureParam* const modal = Param("w.modal");
  ASSERT_NE(nullptr, visible);
  ASSERT_NE(nullptr, modal);
  EXPECT_EQ(0.0, visible->GetInfo().GetDefault());
  EXPECT_EQ(1.0, modal->GetInfo().GetDefault());

  // Opening through the object also delivers the modal request that was held back while the window
  // was closed.
  visible->SetValue(1.0);
  ASSERT_TRUE(mWindow.IsCreated());
  EXPECT_TRUE(mWindow.IsVisible());
  EXPECT_TRUE(mWindow.mModal);
  EXPECT_EQ(1.0, visible->GetValue());

  // Leaving the modal state must not hide the window.
  modal->SetValue(0.0);
  EXPECT_FALSE(mWindow.mModal);
  EXPECT_FALSE(controller->IsModal());
  EXPECT_TRUE(mWindow.IsVisible());

  visible->SetValue(0.0);
  EXPECT_FALSE(mWindow.IsVisible());
  EXPECT_EQ(0.0, visible->GetValue());
}

// The controller remembers the modal wish and passes it to the window only while that is visible.
// SetModal(true) on the hidden window therefore changes nothing there, SetVisible(true) delivers
// the wish and SetVisible(false) ends the modal state.
TEST_F(CWindowControllerTest, ModalOnHiddenWindowAsksForNoModalLoop)
{
  CWindowController* const controller = Apply(Attributes({{"modal", "true"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_FALSE(mWindow.mModal);
  controller->SetModal(true);
  EXPECT_FALSE(mWindow.mModal);
  controller->SetVisible(true);
  EXPECT_TRUE(mWindow.mModal);
  controller->SetVisible(false);
  EXPECT_FALSE(mWindow.mModal);
  EXPECT_FALSE(mWindow.IsVisible());
}

TEST_F(CWindowControllerTest, OpenCommandsWaitForTheNativeWindowThenRunAtOnce)
{
  CWindowController* const controller = Apply(Attributes({}));
  ASSERT_NE(nullptr, controller);
  // This window is never opened; it only supplies an address to file the command under.
  GUI::CGenericWindow key;
  int runs = 0;
  int deleted = 0;
  controller->AddOpenCommand(&key, new CCountingCommand(runs, deleted));
  // Two commands wait: the window's own opening queued by Apply, and the counting one.
  EXPECT_EQ(2u, controller->GetPendingCount());
  EXPECT_EQ(0, runs);

  controller->RemoveOpenCommand(nullptr);  // no command under that key
  EXPECT_EQ(2u, controller->GetPendingCount());

  // When SetVisible returns, the command has been both run and deleted, hence 1 and 1.
  controller->SetVisible(true);
  EXPECT_EQ(1, runs);
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(0u, controller->GetPendingCount());

  // A widget queued on an open window is created at once.
  controller->AddOpenCommand(&key, new CCountingCommand(runs, deleted));
  EXPECT_EQ(2, runs);
  EXPECT_EQ(2, deleted);
  EXPECT_EQ(0u, controller->GetPendingCount());
}

// The controller owns a command once it is added. RemoveOpenCommand deletes one of the two filed
// under first, so deleted is 1 and two stay pending; the controller's destructor deletes those
// without running them, which makes 3 deleted and 0 runs.
TEST_F(CWindowControllerTest, RemovedAndLeftOverCommandsAreDeleted)
{
  // The counters sit outside the block because the commands still write to them while the
  // controller is being destroyed.
  int runs = 0;
  int deleted = 0;
  {
    CWindowController controller(&mWindow);
    GUI::CGenericWindow first;
    GUI::CGenericWindow second;
    controller.AddOpenCommand(&first, new CCountingCommand(runs, deleted));
    controller.AddOpenCommand(&second, new CCountingCommand(runs, deleted));
    controller.AddOpenCommand(&first, new CCountingCommand(runs, deleted));
    controller.RemoveOpenCommand(&first);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(2u, controller.GetPendingCount());
    EXPECT_FALSE(controller.IsTransientOpenList());
  }
  EXPECT_EQ(0, runs);
  EXPECT_EQ(3, deleted);
}

// ReleaseObjects takes the window away from the controller but leaves the controller callable, so
// later requests find nothing to act on. The modal call count of 0 covers Apply as well.
TEST_F(CWindowControllerTest, AfterTheModelIsReleasedVisibleDoesNothing)
{
  CWindowController* const controller = Apply(Attributes({}));
  ASSERT_NE(nullptr, controller);
  mBuild.mModel.ReleaseObjects();
  EXPECT_EQ(nullptr, controller->GetWindow());
  controller->SetVisible(true);
  controller->SetModal(true);
  EXPECT_FALSE(mWindow.IsCreated());
  EXPECT_FALSE(controller->IsVisible());
  EXPECT_EQ(0, mWindow.mModalCalls);
}

TEST_F(CWindowControllerTest, TitleOpacityAndEnabledAttributes)
{
  struct SRow
  {
    char const* opacity;
    float expected;
  };
  // A percent sign divides by 100, the result is limited to 0 to 1, and text without a number
  // gives 1. So 150% is 1.5 and becomes 1, while -1 becomes 0.
  SRow const rows[] = {{"50%", 0.5f}, {"0.25", 0.25f}, {"150%", 1.0f}, {"2", 1.0f}, {"-1", 0.0f}, {"", 1.0f},
                       {"x%", 1.0f}};
  for (SRow const& row : rows)
  {
    CModalWindow window;
    // The old title shows that a missing title attribute clears the title instead of keeping it.
    window.SetTitle("old");
    Containers::CNamedAttributes const attributes = Attributes({{"opacity", row.opacity}, {"enabled", "false"}});
    CWindowController* controller = nullptr;
    EXPECT_TRUE(AppEngine::ApplyWindowControllerOptions(*mBuild.mFactory, window, attributes, controller));
    EXPECT_FLOAT_EQ(row.expected, window.GetOpacity()) << row.opacity;
    EXPECT_STREQ("", window.GetTitle()) << row.opacity;
    EXPECT_FALSE(window.IsEnabled()) << row.opacity;
    mBuild.mModel.ReleaseObjects();  // the window goes first; the model still owns the controller
  }
  CWindowController* const controller = Apply(Attributes({{"title", "Bands"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_STREQ("Bands", mWindow.GetTitle());
  EXPECT_TRUE(mWindow.IsEnabled());
}

// Names are referenced before Apply, which publishes just those: the three listed become objects,
// while modal, focus and v_position give null.
TEST_F(CWindowControllerTest, PublishesTheWindowObjectsOnlyWhenReferenced)
{
  mBuild.mModel.GetReferencedNames().AddName("w.visible");
  mBuild.mModel.GetReferencedNames().AddName("w.title");
  mBuild.mModel.GetReferencedNames().AddName("w.h_position");
  CWindowController* const controller =
      Apply(Attributes({{"id", "w"}, {"visible", "true"}, {"title", "Bands"}, {"h_position", "12"}}));
  ASSERT_NE(nullptr, controller);
  EXPECT_TRUE(mResult);
  Objects::ICaptureParam* const visible = Param("w.visible");
  ASSERT_NE(nullptr, visible);
  // Without modal, the visible attribute becomes the object's default.
  EXPECT_EQ(1.0, visible->GetInfo().GetDefault());
  Objects::ICaptureString* const title = mBuild.Find<Objects::ICaptureString>("w.title");
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("Bands", title->GetValue());
  Objects::ICaptureParam* const x = Param("w.h_position");
  ASSERT_NE(nullptr, x);
  EXPECT_EQ(12.0, x->GetInfo().GetDefault());
  EXPECT_EQ(nullptr, Param("w.modal"));
  EXPECT_EQ(nullptr, Param("w.focus"));
  EXPECT_EQ(nullptr, Param("w.v_position"));

  // The visible object follows the window's own visibility changes.
  controller->Show();
  // The change is made on the window, past the controller, so the object has to pick it up from
  // there.
  mWindow.SetVisible(false);
  EXPECT_EQ(0.0, visible->GetValue());
}

} // namespace
} // namespace CWindowControllerTestUnit
