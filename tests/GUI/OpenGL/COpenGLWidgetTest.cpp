// The OpenGL view, the OpenGL widget and the 3D object viewer on the AppKit stand-in's Mesa contexts:
// pixel format choice, context attachment and SetupGL runs, frames shown by the window's display pass,
// and the camera driven by the mouse.

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/ICommand.h"
#include "Corvel/GUI/IEvent.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/GUI/OpenGL/C3DCompositeObject.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Corvel/GUI/OpenGL/COpenGLWidget.h"
#include "Platform/AppKit/OpenGL.h"

namespace Corvel {
namespace COpenGLWidgetTestUnit {
namespace {

using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::COpenGLWidgetBase;

// A listener that counts how often its event fired.
class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// A mouse or wheel event at a point with the buttons and modifiers given.
class CMouseEvent : public GUI::IMouseWheelEvent
{
public:
  // The defaults describe a plain left-button event. Releases and wheel turns must pass false for
  // left.
  CMouseEvent(int x, int y, bool left = true, bool right = false, bool control = false, int delta = 0,
              bool shift = false)
      : mX(x), mY(y), mLeft(left), mRight(right), mControl(control), mShift(shift), mDelta(delta)
  {
  }
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(mX, mY); }
  bool IsModifierKeyDown(int key) const override
  {
    // Only Control and Shift can be reported as down; any other key reads as up.
    return (key == kControlKey && mControl) || (key == kShiftKey && mShift);
  }
  bool IsButtonDown(int button) const override
  {
    return (button == kLeftButton && mLeft) || (button == kRightButton && mRight);
  }
  bool IsAnyButtonDown() const override { return mLeft || mRight; }
  int GetWheelDelta() const override { return mDelta; }

  int mX, mY;
  bool mLeft, mRight, mControl, mShift;
  int mDelta;
};

// Clears to a colour and records every SetupGL with the size and the viewport it saw.
class CRecordingGLWidget : public COpenGLWidgetBase
{
public:
  // Runs with the context current. The viewport is read back from OpenGL and not taken from the
  // widget, so a test can tell whether it was already set to the new size at this point.
  void SetupGL() override
  {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    mSetups.push_back({GetSize().GetWidth(), GetSize().GetHeight(), viewport[2], viewport[3]});
    // These come from the framebuffer actually in use, not from the format that was asked for.
    glGetIntegerv(GL_SAMPLES, &mSamples);
    glGetIntegerv(GL_DEPTH_BITS, &mDepthBits);
  }
  void PaintGL() override
  {
    // Opaque red, which shows up as 0xFF0000 in the pixels of CHost::Display.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ++mPaints;
  }

  struct SSetup
  {
    int mWidth, mHeight, mViewportWidth, mViewportHeight;
  };
  std::vector<SSetup> mSetups;
  // Starts at -1 so that a SetupGL that never ran can be told from a framebuffer without
  // multisampling, which reports 0.
  GLint mSamples = -1;
  GLint mDepthBits = -1;
  int mPaints = 0;
};

// A headless window with a content view to host the widgets, and its display pass as pixels.
class CHost
{
public:
  CHost(int width, int height) : mWidth(width), mHeight(height)
  {
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, width, height), NSTitledWindowMask);
    // The content view belongs to the window, so the destructor releases only the window.
    mContent = ObjCSend<id>(mWindow, "contentView");
    mParent.reset(new GUI::CWidgetAdapter(mContent));
  }
  ~CHost()
  {
    // The adapter refers to the window's content view and therefore goes before the window.
    mParent.reset();
    objc_release(mWindow);
  }
  // A copy would release the same window twice.
  CHost(CHost const&) = delete;
  CHost& operator=(CHost const&) = delete;

  GUI::IWidget* Parent() { return mParent.get(); }

  // 0xRRGGBB per pixel, rows from the top.
  std::vector<uint32_t> Display()
  {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(mWidth * mHeight), 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // With this byte order and alpha first, each pixel reads as a 32-bit value 0xAARRGGBB. The
    // loop below then masks out the alpha, leaving the form that the tests compare.
    CGContextRef context =
        CGBitmapContextCreate(pixels.data(), static_cast<size_t>(mWidth), static_cast<size_t>(mHeight), 8,
                              static_cast<size_t>(mWidth) * 4, space,
                              kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    Platform::AppKit::DisplayWindow(mWindow, context);
    CGContextRelease(context);
    for (uint32_t& p : pixels)
      p &= 0xFFFFFF;
    return pixels;
  }
  // Pixels are stored row by row. In a host 200 wide, (110, 60) is element 60 * 200 + 110 = 12110.
  // The point must lie inside the host, as no range is checked.
  uint32_t At(std::vector<uint32_t> const& pixels, int x, int y) const
  {
    return pixels[static_cast<std::size_t>(y * mWidth + x)];
  }

  int mWidth, mHeight;
  id mWindow;
  id mContent;
  std::unique_ptr<GUI::CWidgetAdapter> mParent;
};

class COpenGLWidgetTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    if (!Platform::AppKit::IsOpenGLAvailable())
      GTEST_SKIP() << "no EGL display with a desktop-GL context here";
  }
  // The offered sample counts are set outside the fixture object, so they are put back after each
  // test to keep one test's list from reaching the next.
  void TearDown() override { Platform::AppKit::ResetOpenGLSampleCountsOffered(); }
};

TEST_F(COpenGLWidgetTest, PixelFormatCascadeAndContextStrings)
{
  struct SCase
  {
    char const* mName;
    std::vector<int> mOffered;
    int mSamples;
  };
  // The first list names 2 before 4, which shows that the larger count wins whatever the order. An
  // empty list must still give a context, with 0 samples.
  const SCase cases[] = {{"4 and 2 offered", {2, 4}, 4}, {"only 2", {2}, 2}, {"none", {}, 0}};
  for (SCase const& c : cases)
  {
    // Has to come before Create, since the widget already holds its context, format included, when
    // Create returns.
    Platform::AppKit::SetOpenGLSampleCountsOffered(c.mOffered);
    CHost host(64, 48);
    CRecordingGLWidget widget;
    widget.SetSize(Core::C2DSize(40, 30));
    ASSERT_TRUE(widget.Create(host.Parent())) << c.mName;
    ASSERT_NE(widget.GetContext(), nullptr) << c.mName;
    int depth = 0, samples = -1;
    bool doubleBuffer = false;
    ASSERT_TRUE(Platform::AppKit::GetOpenGLContextFormat(widget.GetContext(), depth, samples, doubleBuffer));
    EXPECT_EQ(samples, c.mSamples) << c.mName;
    EXPECT_TRUE(doubleBuffer) << c.mName;
    EXPECT_GE(depth, 24) << c.mName;
    host.Display();  // attaches the context at the view's lockFocus
    // Only zero against non-zero is compared, so a driver that gives more samples than requested
    // still passes.
    EXPECT_EQ(widget.mSamples > 0, c.mSamples > 0) << c.mName;
    EXPECT_GE(widget.mDepthBits, 24) << c.mName;

    // glGetString needs a current context, so the widget's own is made current before its stored
    // strings are compared with the driver's.
    ObjCSend(widget.GetContext(), "makeCurrentContext");
    EXPECT_EQ(std::string(widget.GetGLVendor()), reinterpret_cast<char const*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(std::string(widget.GetGLRenderer()), reinterpret_cast<char const*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(std::string(widget.GetGLVersion()), reinterpret_cast<char const*>(glGetString(GL_VERSION)));
    NSOpenGLContextClearCurrentContext();
    // No context is current any more, so the widget has to answer from a string it kept.
    EXPECT_FALSE(std::string(widget.GetGLVersion()).empty()) << c.mName;
  }
}

TEST_F(COpenGLWidgetTest, AttachmentAndEveryFrameChangeRunSetupOnceWithTheNewSize)
{
  CHost host(200, 100);
  CRecordingGLWidget widget;
  widget.SetSize(Core::C2DSize(40, 30));
  ASSERT_TRUE(widget.Create(host.Parent()));
  // Creation may run SetupGL itself, so the later checks count from here and not from zero.
  const std::size_t created = widget.mSetups.size();
  host.Display();
  ASSERT_EQ(widget.mSetups.size(), created + 1) << "attachment at the first lockFocus";
  EXPECT_EQ(widget.mSetups.back().mViewportWidth, 40);
  host.Display();
  EXPECT_EQ(widget.mSetups.size(), created + 1) << "an attached context is not set up again";

  // The setup has to follow from the resize itself, as no display pass lies between this line and
  // the check.
  widget.SetSize(Core::C2DSize(120, 70));
  ASSERT_EQ(widget.mSetups.size(), created + 2);
  EXPECT_EQ(widget.mSetups.back().mWidth, 120);
  EXPECT_EQ(widget.mSetups.back().mHeight, 70);
  EXPECT_EQ(widget.mSetups.back().mViewportWidth, 120);
  EXPECT_EQ(widget.mSetups.back().mViewportHeight, 70);

  const std::vector<uint32_t> pixels = host.Display();
  // The point (110, 60) lies inside the new 120 by 70 frame but outside the old 40 by 30 one. The
  // point (130, 60) lies to the right of both and must show the window's background.
  EXPECT_EQ(host.At(pixels, 110, 60), 0xFF0000u) << "the frame fills the resized view";
  EXPECT_EQ(host.At(pixels, 130, 60), 0xECECECu) << "nothing outside it";
}

TEST_F(COpenGLWidgetTest, AViewMovedToAnotherWindowDrawsItsNextFrameThere)
{
  CHost first(100, 80);
  CHost second(100, 80);
  CRecordingGLWidget widget;
  widget.SetSize(Core::C2DSize(50, 40));
  ASSERT_TRUE(widget.Create(first.Parent()));
  EXPECT_EQ(first.At(first.Display(), 10, 10), 0xFF0000u);
  const int paints = widget.mPaints;

  id view = static_cast<id>(widget.GetNativeHandle());
  // Removing the view from its superview drops that owner's reference. This extra one keeps the
  // view alive until the second window's content view holds it.
  objc_retain(view);
  ObjCSend(view, "removeFromSuperview");
  ObjCSend<void, id>(second.mContent, "addSubview:", view);
  objc_release(view);
  // The first window falls back to its plain background, and the second shows the widget's red
  // without any call to the widget itself.
  EXPECT_EQ(first.At(first.Display(), 10, 10), 0xECECECu);
  EXPECT_EQ(second.At(second.Display(), 10, 10), 0xFF0000u);
  EXPECT_GT(widget.mPaints, paints);
}

TEST_F(COpenGLWidgetTest, AViewGoingFirstTakesTheContextsDrawableWithIt)
{
  // Declared outside the block so that it outlives the host, and with it the view that it drew
  // into.
  CRecordingGLWidget widget;
  {
    CHost host(100, 80);
    widget.SetSize(Core::C2DSize(50, 40));
    ASSERT_TRUE(widget.Create(host.Parent()));
    host.Display();
    ASSERT_NE(ObjCSend<id>(widget.GetContext(), "view"), nullptr);
  }  // the window and the view go; the widget stays
  EXPECT_EQ(widget.GetNativeHandle(), nullptr);
  EXPECT_EQ(ObjCSend<id>(widget.GetContext(), "view"), nullptr) << "no dangling view behind the context";
  // With no view left, making the context current and clearing it again must simply return.
  widget.MakeCurrent();
  widget.ClearCurrent();
}

// ---- the camera ----

class CViewerTest : public COpenGLWidgetTest
{
protected:
  void SetUp() override
  {
    COpenGLWidgetTest::SetUp();
    // The skip in the base SetUp returns only from that function, so without this check the viewer
    // would be built with no OpenGL at hand.
    if (IsSkipped())
      return;
    mHost.reset(new CHost(200, 100));
    // The viewer takes this object as its root, and the raw pointer is kept so that tests can
    // change the scene later.
    mRoot = new C3DCompositeObject;
    mViewer.reset(new CGUI3DObjectViewer(mRoot));
    mViewer->SetSize(Core::C2DSize(160, 90));
    ASSERT_TRUE(mViewer->Create(mHost->Parent()));
    // The first display pass attaches the context before any test starts. Listeners are added
    // after it, so nothing fired during setup is counted.
    mHost->Display();
    // The order here fixes the meaning of the indexes in mCounters: 0 to 2 are the translations
    // and 3 to 5 the rotations.
    Core::IEventProvider* events[] = {
        &mViewer->GetTranslationXChangedEvent(), &mViewer->GetTranslationYChangedEvent(),
        &mViewer->GetTranslationZChangedEvent(), &mViewer->GetRotationXChangedEvent(),
        &mViewer->GetRotationYChangedEvent(),    &mViewer->GetRotationZChangedEvent()};
    for (int i = 0; i < 6; ++i)
      events[i]->AddListener(&mCounters[i]);
    mViewer->GetViewpointCapture().GetBeginCaptureEvent().AddListener(&mBegins);
  }
  void TearDown() override
  {
    // The viewer sits in the host's window and goes first. After a skipped SetUp both pointers are
    // null and the resets do nothing.
    mViewer.reset();
    mHost.reset();
    COpenGLWidgetTest::TearDown();
  }
  // Sums the six camera events. Capture starts are counted apart in mBegins.
  int Fired() const
  {
    int total = 0;
    for (CCounter const& c : mCounters)
      total += c.mCount;
    return total;
  }
  // Leaves mBegins alone, so a test that checks capture starts has to zero it itself.
  void Reset()
  {
    for (CCounter& c : mCounters)
      c.mCount = 0;
  }
  GUI::IMouseTarget& Mouse() { return *mViewer->GetMouseTarget(); }
  // A whole drag: press, one move and release. Control is set only on the move, so the choice
  // between panning and rotating must be read there and not at the press. Passing the same point
  // twice gives a drag without movement.
  void DragFrom(int x0, int y0, int x1, int y1, bool control)
  {
    Mouse().OnLeftButtonDown(CMouseEvent(x0, y0));
    Mouse().OnMouseDrag(CMouseEvent(x1, y1, true, false, control));
    Mouse().OnLeftButtonUp(CMouseEvent(x1, y1, false));
  }

  std::unique_ptr<CHost> mHost;
  C3DCompositeObject* mRoot = nullptr;
  std::unique_ptr<CGUI3DObjectViewer> mViewer;
  CCounter mCounters[6];  // tx, ty, tz, rx, ry, rz
  CCounter mBegins;
};

TEST_F(CViewerTest, WheelMovesTheSceneWithinItsRange)
{
  struct SCase
  {
    char const* mName;
    float mFrom;
    int mDelta;
    bool mShift;
    float mTo;
    int mEvents;
  };
  // Each wheel step moves the scene by -0.3, or by a tenth of that with Shift. Three steps from
  // -9.5 would reach -10.4 and stop at -10, while -3 at 0 would go to 0.9 and stays at 0, so no
  // event fires.
  const SCase cases[] = {{"+3 from 0", 0.0f, 3, false, -0.9f, 1},
                         {"+3 from -9.5 stops at -10", -9.5f, 3, false, -10.0f, 1},
                         {"-3 at 0 stays", 0.0f, -3, false, 0.0f, 0},
                         {"+3 with Shift", 0.0f, 3, true, -0.09f, 1}};
  for (SCase const& c : cases)
  {
    mViewer->SetTranslationZ(c.mFrom);
    // Setting the start value may fire an event of its own, so the counters are cleared after it.
    Reset();
    mBegins.mCount = 0;
    Mouse().OnMouseWheel(CMouseEvent(10, 10, false, false, false, c.mDelta, c.mShift));
    EXPECT_NEAR(mViewer->GetTranslationZ(), c.mTo, 1e-6) << c.mName;
    EXPECT_EQ(mCounters[2].mCount, c.mEvents) << c.mName;
    // The total equals the z count, so no other camera value fired.
    EXPECT_EQ(Fired(), c.mEvents) << c.mName;
    // A wheel turn begins one capture even when the position can't change, and the capture has
    // ended by the time the handler returns.
    EXPECT_EQ(mBegins.mCount, 1) << c.mName;
    EXPECT_FALSE(mViewer->GetViewpointCapture().IsCaptured()) << c.mName;
  }
}

TEST_F(CViewerTest, RotationReadsBackInDegreesAndAnUnchangedAngleFiresNothing)
{
  mViewer->SetRotationX(90.0f);
  // The tolerance is about 4.3e-5 degrees. It leaves room for float rounding when the angle is
  // converted and read back.
  EXPECT_NEAR(mViewer->GetRotationX(), 90.0f, 90.0f * 4 * 1.2e-7f);
  EXPECT_EQ(mCounters[3].mCount, 1);
  mViewer->SetRotationX(90.0f);
  EXPECT_EQ(mCounters[3].mCount, 1);
  EXPECT_EQ(Fired(), 1);
}

TEST_F(CViewerTest, RightClickRestoresTheDefaultsAndFiresAllSix)
{
  mViewer->SetDefaultTranslationZ(-5.0f);
  mViewer->SetDefaultRotationY(30.0f);
  EXPECT_EQ(Fired(), 0) << "defaults are stored only";
  mViewer->SetTranslationX(1.0f);
  // Clears the event from SetTranslationX, so the counts below belong to the right click alone.
  Reset();
  Mouse().OnRightButtonDown(CMouseEvent(5, 5, false, true));
  EXPECT_EQ(mViewer->GetTranslationX(), 0.0f);
  EXPECT_EQ(mViewer->GetTranslationZ(), -5.0f);
  EXPECT_NEAR(mViewer->GetRotationY(), 30.0f, 1e-4);
  // Only three values differ from their defaults or get a new one, yet each of the six events
  // fires once.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(mCounters[i].mCount, 1) << i;
  Reset();
  Mouse().OnRightButtonDown(CMouseEvent(5, 5, false, true));
  EXPECT_EQ(Fired(), 6) << "even when nothing changed";
}

TEST_F(CViewerTest, DragsPanWithControlRotateWithoutAndDoNothingWhereTheyShould)
{
  mViewer->SetTranslationZ(-6.0f);
  Reset();
  // The pointer goes 20 pixels right and 10 up, as y grows downwards in the widget. Both
  // translations must therefore become positive.
  DragFrom(80, 45, 100, 35, true);
  EXPECT_GT(mViewer->GetTranslationX(), 0.0f) << "right";
  EXPECT_GT(mViewer->GetTranslationY(), 0.0f) << "up";
  EXPECT_EQ(mViewer->GetRotationX(), 0.0f);
  EXPECT_EQ(mViewer->GetRotationY(), 0.0f);
  EXPECT_EQ(mCounters[0].mCount, 1);
  EXPECT_EQ(mCounters[1].mCount, 1);

  // Both buttons pan too.
  const float ty = mViewer->GetTranslationY();
  Mouse().OnLeftButtonDown(CMouseEvent(80, 45));
  // Control is not held here. The right button being down along with the left is what selects
  // panning, and a move of 15 pixels down lowers the y translation.
  Mouse().OnMouseDrag(CMouseEvent(80, 60, true, true));
  Mouse().OnLeftButtonUp(CMouseEvent(80, 60, false));
  EXPECT_LT(mViewer->GetTranslationY(), ty);

  mViewer->SetTranslationX(0.0f);
  mViewer->SetTranslationY(0.0f);
  Reset();
  DragFrom(80, 45, 110, 45, false);
  EXPECT_GT(std::fabs(mViewer->GetRotationY()), 1.0f) << "a horizontal drag turns about the vertical axis";
  EXPECT_NEAR(mViewer->GetRotationX(), 0.0f, 1e-3);
  EXPECT_EQ(mViewer->GetTranslationX(), 0.0f);
  // The three rotation counters add up to 3 for this one drag, although the turn is about the
  // vertical axis.
  EXPECT_EQ(mCounters[3].mCount + mCounters[4].mCount + mCounters[5].mCount, 3);

  Reset();
  DragFrom(60, 30, 60, 30, false);
  DragFrom(60, 30, 60, 30, true);
  EXPECT_EQ(Fired(), 0) << "a drag back to its start";

  // The last drag ended with a release, so this move has no starting point to measure from.
  Mouse().OnMouseDrag(CMouseEvent(10, 10, true, false, true));
  EXPECT_EQ(Fired(), 0) << "no drag without the button going down first";

  // The counters were last cleared before the two motionless drags, so the check below also shows
  // that the resize fires no camera event.
  mViewer->SetSize(Core::C2DSize(1, 90));
  DragFrom(0, 10, 0, 60, false);
  DragFrom(0, 10, 0, 60, true);
  EXPECT_EQ(Fired(), 0) << "a widget 1 pixel wide";
}

TEST_F(CViewerTest, RotationMatrixAndItsAnglesRoundTrip)
{
  // Angles are in radians. Each middle angle stays within a quarter turn of zero, where a rotation
  // matrix leads back to just one set of angles; beyond that, another set could come back for the
  // same matrix.
  const float angles[][3] = {{0.3f, -0.4f, 1.1f}, {-2.0f, 0.2f, -0.7f}, {0.0f, 0.0f, 0.0f}};
  for (auto const& a : angles)
  {
    double m[16];
    COpenGLWidget::RotationMatrix(a[0], a[1], a[2], m);
    float rx = 0, ry = 0, rz = 0;
    COpenGLWidget::AnglesOfMatrix(m, rx, ry, rz);
    EXPECT_NEAR(rx, a[0], 1e-5);
    EXPECT_NEAR(ry, a[1], 1e-5);
    EXPECT_NEAR(rz, a[2], 1e-5);
  }
  // R = X Y Z: a quarter turn about x takes y to z (rows of X: [1 0 0; 0 c s; 0 -s c]).
  double m[16];
  COpenGLWidget::RotationMatrix(static_cast<float>(M_PI / 2), 0, 0, m);
  // The matrix is stored by columns, so an element is found at column * 4 + row. This one is m[6]
  // and the next is m[9].
  EXPECT_NEAR(m[1 * 4 + 2], -1.0, 1e-6);  // row 2, column 1
  EXPECT_NEAR(m[2 * 4 + 1], 1.0, 1e-6);   // row 1, column 2
}

// Draws a white square across the view's middle.
class CSquare : public GUI::OpenGL::C3DObjectBase
{
public:
  // Spans -1 to 1 in the plane z = 0, so the scene has to be moved away from the camera before it
  // can be seen.
  void Draw() override
  {
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
  }
};

TEST_F(CViewerTest, AHiddenRootDrawsNothingAndShowingItRedraws)
{
  mRoot->AddChild(new CSquare);
  mViewer->SetTranslationZ(-3.0f);
  // The point (80, 45) is the middle of the 160 by 90 viewer, where the square is drawn.
  EXPECT_EQ(mHost->At(mHost->Display(), 80, 45), 0xFFFFFFu);
  id view = static_cast<id>(mViewer->GetNativeHandle());
  // The display pass has cleared the flag, so finding it set after the next change shows that the
  // change itself asked for the redraw.
  EXPECT_EQ(ObjCSend<BOOL>(view, "needsDisplay"), NO);

  mRoot->SetVisible(false);
  EXPECT_NE(ObjCSend<BOOL>(view, "needsDisplay"), NO);
  // With the root hidden the frame is still cleared to black, so the old square does not linger.
  EXPECT_EQ(mHost->At(mHost->Display(), 80, 45), 0x000000u);

  mRoot->SetVisible(true);
  EXPECT_NE(ObjCSend<BOOL>(view, "needsDisplay"), NO);
  EXPECT_EQ(mHost->At(mHost->Display(), 80, 45), 0xFFFFFFu);
}

TEST_F(COpenGLWidgetTest, ThePlainWidgetDrawsItsDemonstrationScene)
{
  CHost host(200, 100);
  COpenGLWidget widget;
  widget.SetSize(Core::C2DSize(200, 100));
  // The translation is set before the widget has a context, and the first frame must already use
  // it.
  widget.SetTranslationZ(-6.0f);
  ASSERT_TRUE(widget.Create(host.Parent()));
  const std::vector<uint32_t> pixels = host.Display();
  // The two solids are sampled 31 pixels to either side of the centre at x = 100, the cube on the
  // right and the pyramid on the left.
  const uint32_t cube = host.At(pixels, 131, 50);
  // Shifting by 16 leaves the red part and masking with 0xFF the blue one. The tolerance of 2
  // allows for rounding, since half intensity falls between 127 and 128.
  EXPECT_NEAR(static_cast<int>(cube >> 16), 128, 2);
  EXPECT_NEAR(static_cast<int>(cube & 0xFF), 255, 2);
  const uint32_t pyramid = host.At(pixels, 69, 50);
  // Only a difference from the black background is required here, not a particular colour.
  EXPECT_NE(pyramid, 0u);
  EXPECT_EQ(host.At(pixels, 100, 5), 0x000000u);
}

} // namespace
} // namespace COpenGLWidgetTestUnit
} // namespace Corvel
