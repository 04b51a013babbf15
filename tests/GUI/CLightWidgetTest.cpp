/*
 * Tests light widgets in a small tree whose root is tied to a test host and a test input manager.
 * Redraw requests climb from a widget to the root, losing what opaque siblings cover, and end up
 * in mHost.mRedraws in host coordinates. Drawing goes the other way, from the root into a bitmap
 * whose pixels and blits are then inspected. Input is fed straight into a widget's own targets,
 * without a hit test. The mode given with a child settles ownership: with 1 the parent deletes it,
 * with 0 it is only lent. Local listeners are removed before they leave scope where their widget
 * lives on.
 */
#include "Corvel/GUI/CLightWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/GUI/ICursor.h"
#include "GUI/LightWidgetTestSupport.h"

namespace CLightWidgetTestUnit {
namespace {

using namespace LightWidgetTestSupport;
using Corvel::GUI::CLightWidget;
using Corvel::GUI::ILightWidget;
using Corvel::GUI::IWidgetBase;
namespace Graphics = Corvel::Graphics;

// Keeps a copy of each rectangle, since the argument is only a reference to something of the
// sender's.
class CRectRecorder : public Corvel::Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const& rect) override { mRects.push_back(rect); }
  std::vector<C2DRectangle> mRects;
};

class CCounter : public Corvel::Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// Counts the widget's destruction into a flag the test keeps.
class CTrackedWidget : public CTestWidget
{
public:
  // The flag belongs to the test and has to outlive the widget, because it is written by the
  // destructor and read once the widget is gone.
  CTrackedWidget(C2DRectangle const& rect, bool& destroyed) : CTestWidget(rect), mDestroyed(destroyed) {}
  ~CTrackedWidget() override { mDestroyed = true; }

private:
  bool& mDestroyed;
};

bool SameRect(C2DRectangle const& a, C2DRectangle const& b)
{
  // Compares exactly, with no tolerance, so an area that is off by the least amount counts as a
  // different one.
  return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

::testing::AssertionResult RectIs(C2DRectangle const& expected, C2DRectangle const& seen)
{
  if (SameRect(expected, seen))
    return ::testing::AssertionSuccess();
  // Puts both rectangles into the message; a plain bool would only say that they differ.
  return ::testing::AssertionFailure() << "(" << seen.mX << ", " << seen.mY << ", " << seen.mWidth << ", "
                                       << seen.mHeight << ") instead of (" << expected.mX << ", " << expected.mY
                                       << ", " << expected.mWidth << ", " << expected.mHeight << ")";
}

CColor PixelOf(Graphics::IBitmap const& bitmap, int x, int y)
{
  // The pixel access is created for this one read and deleted at the end of the statement, so
  // callers have nothing to release.
  return std::unique_ptr<Graphics::IRGBPixelAccess>(bitmap.CreatePixelAccess())->GetPixel(C2DPoint(x, y));
}

// A hosted root of 100 x 100 (black, opaque) with the test input manager.
class LightWidgetTree : public ::testing::Test
{
protected:
  LightWidgetTree() : mRoot(C2DRectangle(0, 0, 100, 100), CColor(0, 0, 0)) { mRoot.SetHost(&mHost, &mInput); }
  // Unhooks the tree while the host and the input manager are still there to be told.
  ~LightWidgetTree() override { mRoot.SetHost(nullptr, nullptr); }

  // Adds a child owned by its parent.
  CTestWidget& Add(CLightWidget& parent, C2DRectangle const& rect, bool transparent = false,
                   CColor const& color = CColor(255, 255, 255))
  {
    auto* child = new CTestWidget(rect, color, transparent);
    // Mode 1 hands the child to its parent, so the returned reference is good only until the
    // parent deletes its children or is deleted itself.
    parent.AddChild(child, 1);
    return *child;
  }

  // Paints the root into a new 100 x 100 bitmap through region (whole when null), recording the blits.
  std::unique_ptr<Graphics::CDIBBitmap> Paint(Graphics::ISimple2DRegion const* region = nullptr,
                                              std::vector<CRecordingSurface::SBlit>* blits = nullptr)
  {
    std::unique_ptr<Graphics::CDIBBitmap> bitmap(new Graphics::CDIBBitmap(C2DSize(100, 100), 32));
    std::unique_ptr<Graphics::IDrawSurface> target(bitmap->CreateDrawSurface());
    // Wraps the real surface, so one paint yields both the pixels in the bitmap and the list of
    // blits that led to them.
    CRecordingSurface surface(*target);
    mRoot.GetRecursiveGraphics()->Draw(surface, region);
    if (blits != nullptr)
      *blits = surface.mBlits;
    return bitmap;
  }

  // The host and the input manager stand before mRoot and are therefore destroyed after it.
  CTestHost mHost;
  CTestInputManager mInput;
  CTestWidget mRoot;
};

// --- Redraw requests ---

TEST_F(LightWidgetTree, EmptyRectanglesAndHiddenWidgetsRedrawNothing)
{
  struct SRow
  {
    char const* mWhat;
    C2DRectangle mRect;
    bool mVisible;
  };
  SRow const rows[] = {
    {"zero width", C2DRectangle(2, 2, 0, 5), true},
    {"zero height", C2DRectangle(2, 2, 5, 0), true},
    {"hidden widget", C2DRectangle(0, 0, 5, 5), false},
  };
  for (SRow const& row : rows)
  {
    CTestWidget& child = Add(mRoot, C2DRectangle(10, 10, 20, 20));
    child.SetVisible(row.mVisible);
    CRectRecorder areas;
    CCounter redrawn;
    child.GetRedrawAreaEvent().AddListener(&areas);
    child.GetRedrawnEvent().AddListener(&redrawn);
    // Adding the child and setting its visibility may have asked for redraws already; only those
    // from RedrawRect are to count.
    mHost.mRedraws.clear();
    child.RedrawRect(row.mRect);
    EXPECT_TRUE(areas.mRects.empty()) << row.mWhat;
    EXPECT_EQ(0, redrawn.mCount) << row.mWhat;
    EXPECT_TRUE(mHost.mRedraws.empty()) << row.mWhat;
    // The recorders live for one pass only, so they are removed before they go out of scope.
    // Deleting the children then gives the next row an empty root.
    child.GetRedrawAreaEvent().RemoveAllListenersOf(&areas);
    child.GetRedrawnEvent().RemoveAllListenersOf(&redrawn);
    mRoot.DeleteChildren();
  }
}

TEST_F(LightWidgetTree, AnAreaCoveredByAnOpaqueSiblingStopsAtTheParentButTheWidgetsListenersRun)
{
  CTestWidget& covered = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  // Later children lie above earlier ones. This one spans 0 to 50 and so hides all of the widget
  // at 10 to 30.
  Add(mRoot, C2DRectangle(0, 0, 50, 50));  // opaque, above
  CRectRecorder own;
  CRectRecorder parents;
  covered.GetRedrawAreaEvent().AddListener(&own);
  mRoot.GetRedrawAreaEvent().AddListener(&parents);
  mHost.mRedraws.clear();

  covered.RedrawRect(C2DRectangle(0, 0, 20, 20));

  // The widget's own listeners get the full area in its own coordinates, before anything is taken
  // off for the sibling above it.
  ASSERT_EQ(1u, own.mRects.size());
  EXPECT_TRUE(RectIs(C2DRectangle(0, 0, 20, 20), own.mRects[0]));
  // The parent's event stays silent too: the covered request is dropped on its way up and not only
  // at the host.
  EXPECT_TRUE(parents.mRects.empty());
  EXPECT_TRUE(mHost.mRedraws.empty());
  covered.GetRedrawAreaEvent().RemoveAllListenersOf(&own);
  mRoot.GetRedrawAreaEvent().RemoveAllListenersOf(&parents);
}

TEST_F(LightWidgetTree, SiblingsAboveReduceTheAreaOnlyWhereTheyAreOpaque)
{
  // The widget covers (10, 10)-(30, 30) in the root; one sibling is put above it.
  C2DRectangle const topBand(0, 0, 60, 20);
  C2DRectangle const cover(0, 0, 60, 60);
  struct SRow
  {
    char const* mWhat;
    C2DRectangle mSiblingRect;
    bool mSiblingTransparent;
    float mSiblingOpacity;
    bool mSiblingVisible;
    bool mOpaqueChild;  // an opaque child over the sibling's top band (0, 0, 60, 20)
    // The area expected at the host, in root coordinates. A height of 0 means that no request may
    // arrive at all.
    C2DRectangle mReached;
  };
  // The band ends at y = 20 and the widget runs from 10 to 30, so an opaque band leaves (10, 20,
  // 20, 10). A transparent or half-transparent sibling takes nothing off by itself, but its opaque
  // child still does, and in the half-transparent case too. A hidden sibling is ignored.
  SRow const rows[] = {
    {"opaque sibling over the top band", topBand, false, 1.0f, true, false, C2DRectangle(10, 20, 20, 10)},
    {"opaque sibling over everything", cover, false, 1.0f, true, false, C2DRectangle(10, 30, 20, 0)},
    {"transparent sibling without children", cover, true, 1.0f, true, false, C2DRectangle(10, 10, 20, 20)},
    {"transparent sibling with an opaque child", cover, true, 1.0f, true, true, C2DRectangle(10, 20, 20, 10)},
    {"half-transparent sibling without children", cover, false, 0.5f, true, false, C2DRectangle(10, 10, 20, 20)},
    {"half-transparent sibling with an opaque child", cover, false, 0.5f, true, true, C2DRectangle(10, 20, 20, 10)},
    {"hidden sibling", cover, false, 1.0f, false, false, C2DRectangle(10, 10, 20, 20)},
  };
  for (SRow const& row : rows)
  {
    CTestWidget& widget = Add(mRoot, C2DRectangle(10, 10, 20, 20));
    // Added after the widget and therefore above it; the other way round it could not cover
    // anything.
    CTestWidget& sibling = Add(mRoot, row.mSiblingRect, row.mSiblingTransparent);
    sibling.SetOpacity(row.mSiblingOpacity);
    sibling.SetVisible(row.mSiblingVisible);
    if (row.mOpaqueChild)
      Add(sibling, topBand);
    mHost.mRedraws.clear();

    widget.Redraw();

    // Zero height is the table's mark for "nothing arrives", so the host's list has to be empty;
    // an empty rectangle in it would be wrong as well.
    if (row.mReached.mHeight == 0)
    {
      EXPECT_TRUE(mHost.mRedraws.empty()) << row.mWhat;
    }
    else
    {
      ASSERT_EQ(1u, mHost.mRedraws.size()) << row.mWhat;
      EXPECT_TRUE(RectIs(row.mReached, mHost.mRedraws[0])) << row.mWhat;
    }
    mRoot.DeleteChildren();
  }
}

TEST_F(LightWidgetTree, UnchangedPositionsFireNothing)
{
  CTestWidget& child = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  CCounter moved;
  CCounter hostMoved;
  child.GetPositionChangedEvent().AddListener(&moved);
  child.GetHostPositionChangedEvent().AddListener(&hostMoved);
  mHost.mRedraws.clear();

  // Setting the position it already has and moving by nothing both count as no change, so neither
  // event fires and no redraw is asked for.
  child.SetPosition(C2DPoint(10, 10));
  child.Move(C2DVector(0, 0));
  EXPECT_EQ(0, moved.mCount);
  EXPECT_EQ(0, hostMoved.mCount);
  EXPECT_TRUE(mHost.mRedraws.empty());

  child.Move(C2DVector(5, -5));
  EXPECT_EQ(1, moved.mCount);
  EXPECT_EQ(1, hostMoved.mCount);
  // A real move asks twice: first for the area being left, so that what lies beneath is painted
  // again, then for the new one at (10 + 5, 10 - 5) = (15, 5).
  ASSERT_EQ(2u, mHost.mRedraws.size());
  EXPECT_TRUE(RectIs(C2DRectangle(10, 10, 20, 20), mHost.mRedraws[0]));
  EXPECT_TRUE(RectIs(C2DRectangle(15, 5, 20, 20), mHost.mRedraws[1]));
  child.GetPositionChangedEvent().RemoveAllListenersOf(&moved);
  child.GetHostPositionChangedEvent().RemoveAllListenersOf(&hostMoved);
}

TEST_F(LightWidgetTree, ADrawerRedrawRequestReachesTheHostInHostCoordinates)
{
  CTestWidget& parent = Add(mRoot, C2DRectangle(20, 30, 50, 50));
  CTestWidget& child = Add(parent, C2DRectangle(5, 5, 10, 10));
  mHost.mRedraws.clear();
  child.mDrawer.Invalidate(C2DRectangle(1, 2, 3, 4));
  ASSERT_EQ(1u, mHost.mRedraws.size());
  // Each level adds its position on the way up: (1, 2) + (5, 5) + (20, 30) = (26, 37). The size
  // does not change.
  EXPECT_TRUE(RectIs(C2DRectangle(26, 37, 3, 4), mHost.mRedraws[0]));
  EXPECT_EQ(25, child.GetPositionInHost().mX);
  EXPECT_EQ(35, child.GetPositionInHost().mY);
}

// --- Drawing ---

TEST_F(LightWidgetTree, HalfOpacityDrawsWithAlpha128AndZeroDrawsNothing)
{
  CTestWidget& half = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  CTestWidget& none = Add(mRoot, C2DRectangle(50, 10, 20, 20));
  half.SetOpacity(0.5f);
  none.SetOpacity(0.0f);
  std::vector<CRecordingSurface::SBlit> blits;
  std::unique_ptr<Graphics::CDIBBitmap> bitmap = Paint(nullptr, &blits);

  // Only the half-transparent widget is blitted; the root is drawn directly and the one with
  // opacity 0 is left out.
  ASSERT_EQ(1u, blits.size());
  EXPECT_TRUE(blits[0].mWithOpacity);
  // 0.5 x 255 = 127.5, which is rounded up to 128.
  EXPECT_EQ(128, blits[0].mOpacity);
  EXPECT_TRUE(RectIs(C2DRectangle(0, 0, 20, 20), blits[0].mArea));  // in the widget's own coordinates
  // White laid over black at alpha 128 gives about 128; the tolerance of 1 leaves room for the
  // rounding of the blend.
  EXPECT_NEAR(128, PixelOf(*bitmap, 15, 15).mRed, 1);
  EXPECT_EQ(0, none.mDrawer.mDraws);
  // Opacity 0 keeps the widget from being drawn but does not make it hidden, so code that asks
  // IsVisible still gets true.
  EXPECT_TRUE(none.IsVisible());
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(*bitmap, 55, 15));
}

TEST_F(LightWidgetTree, TheDrawingAlphaComesFromTheOpacityLimitedToZeroToOne)
{
  struct SRow
  {
    char const* mWhat;
    float mOpacity;
    bool mDrawn;
  };
  // NaN compares false with everything, so a limit built from comparisons has to deal with it on
  // purpose; here it must come out as fully opaque.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const inf = std::numeric_limits<float>::infinity();
  SRow const rows[] = {
    {"above 1", 2.0f, true},     {"far above 1", 1e30f, true}, {"infinite", inf, true},
    {"NaN counts as 1", nan, true}, {"below 0", -0.5f, false},  {"minus infinity", -inf, false},
  };
  for (SRow const& row : rows)
  {
    CTestWidget& child = Add(mRoot, C2DRectangle(10, 10, 20, 20));
    child.SetOpacity(row.mOpacity);
    std::vector<CRecordingSurface::SBlit> blits;
    std::unique_ptr<Graphics::CDIBBitmap> bitmap = Paint(nullptr, &blits);

    // A widget limited to 1 needs no blending and is drawn straight onto the target, and one
    // limited to 0 is skipped, so neither kind leaves a blit.
    EXPECT_TRUE(blits.empty()) << row.mWhat;  // drawn directly or not at all
    // Runs only if the check above has failed, and then also tells whether the alpha went out of
    // range.
    for (CRecordingSurface::SBlit const& blit : blits)
    {
      EXPECT_GE(blit.mOpacity, 0) << row.mWhat;
      EXPECT_LE(blit.mOpacity, 255) << row.mWhat;
    }
    EXPECT_EQ(row.mDrawn ? 1 : 0, child.mDrawer.mDraws) << row.mWhat;
    EXPECT_EQ(row.mDrawn ? CColor(255, 255, 255) : CColor(0, 0, 0), PixelOf(*bitmap, 15, 15)) << row.mWhat;
    // The stored opacity stays as set.
    if (std::isnan(row.mOpacity))
      EXPECT_TRUE(std::isnan(child.GetOpacity())) << row.mWhat;
    else
      EXPECT_EQ(row.mOpacity, child.GetOpacity()) << row.mWhat;
    mRoot.DeleteChildren();
  }
  struct SAlpha
  {
    float mOpacity;
    int mAlpha;
  };
  // Values between the limits are rounded to the nearest step: 0.1 x 255 = 25.5 gives 26. Those
  // beyond the limits, and NaN, give the same alpha as the limit they count as.
  SAlpha const alphas[] = {{0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {2.0f, 255}, {nan, 255}, {-1.0f, 0}, {0.1f, 26}};
  for (SAlpha const& alpha : alphas)
    EXPECT_EQ(alpha.mAlpha, CLightWidget::OpacityToAlpha(alpha.mOpacity)) << alpha.mOpacity;
}

TEST_F(LightWidgetTree, ABufferedWidgetRedrawsItsContentOnlyWhenAskedOrResized)
{
  CTestWidget& buffered = Add(mRoot, C2DRectangle(10, 10, 40, 40), false, CColor(0, 0, 255));
  CTestWidget& inner = Add(buffered, C2DRectangle(5, 5, 10, 10), false, CColor(0, 255, 0));
  // From here on the widget keeps its drawn content, children included, and reuses it until
  // something makes it out of date.
  buffered.SetBuffered(true);
  EXPECT_TRUE(buffered.IsBuffered());

  // Painting twice separates the two kinds: the unbuffered root is drawn both times, the buffered
  // widget and its child only the first time.
  std::unique_ptr<Graphics::CDIBBitmap> first = Paint();
  std::unique_ptr<Graphics::CDIBBitmap> second = Paint();
  EXPECT_EQ(1, buffered.mDrawer.mDraws);
  EXPECT_EQ(1, inner.mDrawer.mDraws);
  EXPECT_EQ(2, mRoot.mDrawer.mDraws);
  // Both bitmaps have to show the same content, so the second paint did not just skip the buffered
  // widget. Pixel 12 lies in it alone, while 17 falls on the inner one, which covers 15 to 24.
  for (Graphics::CDIBBitmap* bitmap : {first.get(), second.get()})
  {
    EXPECT_EQ(CColor(0, 0, 255), PixelOf(*bitmap, 12, 12));
    EXPECT_EQ(CColor(0, 255, 0), PixelOf(*bitmap, 17, 17));
  }

  buffered.Redraw();
  Paint();
  EXPECT_EQ(2, buffered.mDrawer.mDraws);

  // The request starts at the child, yet it is the buffer of the ancestor that has to be drawn
  // again; otherwise the old picture of the child would stay on screen.
  inner.mDrawer.Invalidate(C2DRectangle(0, 0, 2, 2));  // a request from inside the subtree
  Paint();
  EXPECT_EQ(3, buffered.mDrawer.mDraws);

  // With a size of 30 the widget covers 10 to 39, so pixel 39 is the last blue one and 40 already
  // shows the root.
  buffered.SetSize(C2DSize(30, 30));
  std::unique_ptr<Graphics::CDIBBitmap> resized = Paint();
  EXPECT_EQ(4, buffered.mDrawer.mDraws);
  EXPECT_EQ(CColor(0, 0, 255), PixelOf(*resized, 39, 39));
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(*resized, 40, 40));

  // Nothing has changed since the last paint, so the count stays at 4 and the new buffer is
  // reused. Once buffering is off, each paint draws the widget again.
  Paint();
  EXPECT_EQ(4, buffered.mDrawer.mDraws);
  buffered.SetBuffered(false);
  Paint();
  EXPECT_EQ(5, buffered.mDrawer.mDraws);
}

TEST_F(LightWidgetTree, AChildIsClippedToItsRectangleAndToTheUpdateRegion)
{
  CTestWidget& parent = Add(mRoot, C2DRectangle(10, 10, 30, 30), false, CColor(0, 0, 255));
  CTestWidget& spilling = Add(parent, C2DRectangle(20, 20, 20, 20), false, CColor(255, 0, 0));
  // Makes the drawer paint beyond its own rectangle, so that only the clipping can keep the red
  // within bounds.
  spilling.mDrawer.mSpill = true;
  Graphics::CSimple2DRegion region(C2DRectangle(0, 0, 35, 100));
  std::unique_ptr<Graphics::CDIBBitmap> bitmap = Paint(&region);

  // The child covers (30, 30)-(50, 50) in the root, cut by the parent at 40 and by the region at x = 35.
  int red = 0;
  // Scans the whole bitmap, because a spilled pixel could turn up anywhere. The position check
  // reports where it lies.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (PixelOf(*bitmap, x, y) == CColor(255, 0, 0))
      {
        ++red;
        EXPECT_TRUE(x >= 30 && x < 35 && y >= 30 && y < 40) << x << "," << y;
      }
  // What is left is x from 30 to 34 and y from 30 to 39. The exact count also catches clipping
  // that cuts off too much.
  EXPECT_EQ(5 * 10, red);
  EXPECT_EQ(CColor(0, 0, 255), PixelOf(*bitmap, 12, 12));
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(*bitmap, 36, 12));  // outside the region: untouched
}

TEST_F(LightWidgetTree, HiddenWidgetsAreNeitherDrawnNorLeftWithoutTheirChildren)
{
  CTestWidget& hidden = Add(mRoot, C2DRectangle(10, 10, 30, 30));
  CTestWidget& inner = Add(hidden, C2DRectangle(0, 0, 10, 10));
  hidden.SetVisible(false);
  // The child's own flag stays true; only the question that takes the ancestors into account is
  // answered with no.
  EXPECT_FALSE(inner.IsVisibleOnScreen());
  EXPECT_TRUE(inner.IsVisible());
  std::unique_ptr<Graphics::CDIBBitmap> bitmap = Paint();
  EXPECT_EQ(0, hidden.mDrawer.mDraws);
  EXPECT_EQ(0, inner.mDrawer.mDraws);
  // Both white widgets cover this pixel, so black means that neither of them was drawn.
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(*bitmap, 12, 12));
}

TEST_F(LightWidgetTree, HitTestAsksTheDrawersOfTheSubtree)
{
  CTestWidget& parent = Add(mRoot, C2DRectangle(10, 10, 30, 30));
  // The parent's own drawer now hits nothing, so a hit at (6, 6) has to come from the child, which
  // covers 5 to 14.
  parent.mDrawer.mHit = false;
  Add(parent, C2DRectangle(5, 5, 10, 10));
  Graphics::I2DGraphics* recursive = parent.GetRecursiveGraphics();
  EXPECT_TRUE(recursive->HitTest(C2DPoint(6, 6)));
  EXPECT_FALSE(recursive->HitTest(C2DPoint(20, 20)));
  // The widget's own HitTest asks its own drawer alone and so differs from the recursive graphics
  // at the same point.
  EXPECT_FALSE(parent.HitTest(C2DPoint(6, 6)));
}

// --- State, focus and tree ---

TEST_F(LightWidgetTree, DisablingAWidgetUnderTheMouseGivesState0AndEnablingItAgain3)
{
  CTestWidget& child = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  CFixedMouseEvent event(C2DPoint(1, 1), false, false, false);
  EXPECT_EQ(IWidgetBase::kNormal, child.GetState().GetValue());
  child.GetMouseTarget()->OnMouseEnter(event);
  EXPECT_EQ(IWidgetBase::kMouseOver, child.GetState().GetValue());
  child.SetEnabled(false);
  EXPECT_EQ(IWidgetBase::kDisabled, child.GetState().GetValue());
  // The mouse has not left in the meantime. Enabling returns to mouse-over without a new enter
  // event, so the widget must remember the pointer while it is disabled.
  child.SetEnabled(true);
  EXPECT_EQ(IWidgetBase::kMouseOver, child.GetState().GetValue());
  child.GetMouseTarget()->OnMouseLeave(event);
  EXPECT_EQ(IWidgetBase::kNormal, child.GetState().GetValue());
}

TEST_F(LightWidgetTree, FocusFollowsTheInputManager)
{
  CTestWidget& first = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  CTestWidget& second = Add(mRoot, C2DRectangle(40, 10, 20, 20));
  CCounter focusChanges;
  first.GetFocusChangedEvent().AddListener(&focusChanges);

  first.SetFocus(true);
  // The cast gives both sides the same interface pointer type, which is how the input manager
  // stores the focus.
  EXPECT_EQ(static_cast<ILightWidget*>(&first), mInput.GetFocus());
  EXPECT_TRUE(first.HasFocus());
  EXPECT_EQ(IWidgetBase::kFocused, first.GetState().GetValue());
  EXPECT_EQ(1, focusChanges.mCount);

  second.SetFocus(false);  // not the focus: nothing moves
  EXPECT_EQ(static_cast<ILightWidget*>(&first), mInput.GetFocus());
  EXPECT_EQ(1, focusChanges.mCount);

  // Only the widget that has the focus can give it up. This leaves the manager with no focus and
  // fires the second change.
  first.SetFocus(false);
  EXPECT_EQ(nullptr, mInput.GetFocus());
  EXPECT_EQ(IWidgetBase::kNormal, first.GetState().GetValue());
  EXPECT_EQ(2, focusChanges.mCount);
  first.GetFocusChangedEvent().RemoveAllListenersOf(&focusChanges);

  // A button press takes the focus; auto-focus takes it at once while the mouse is over the widget.
  CFixedMouseEvent press(C2DPoint(1, 1), true, false, false);
  second.GetMouseTarget()->OnLeftButtonDown(press);
  EXPECT_EQ(static_cast<ILightWidget*>(&second), mInput.GetFocus());
  // The hover tells the widget that the mouse is over it. SetAutoFocus then takes the focus from
  // the second widget without waiting for a further mouse event.
  first.GetMouseTarget()->OnMouseHover(press);
  first.SetAutoFocus(true);
  EXPECT_EQ(static_cast<ILightWidget*>(&first), mInput.GetFocus());
}

TEST_F(LightWidgetTree, InputReachesTheHandlerDelegateAndTheInputListeners)
{
  struct CDelegate : public Corvel::GUI::CMouseTarget
  {
    // The only handler overridden here, so the hover below passes through the delegate without
    // leaving a position.
    void OnLeftButtonUp(Corvel::GUI::IMouseEvent const& event) override { mPositions.push_back(event.GetPosition()); }
    std::vector<C2DPoint> mPositions;
  } delegate;
  struct CInputRecorder : public Corvel::Core::TIArgCommand<Corvel::GUI::IEvent const&>
  {
    void Execute(Corvel::GUI::IEvent const&) override { ++mCount; }
    int mCount = 0;
  } inputs;
  struct CHoverRecorder : public Corvel::Core::TIArgCommand<C2DPoint const&>
  {
    void Execute(C2DPoint const& point) override { mPoints.push_back(point); }
    std::vector<C2DPoint> mPoints;
  } hovers;
  CTestWidget& child = Add(mRoot, C2DRectangle(10, 10, 20, 20));
  child.GetMouseHandler().SetDelegate(&delegate);
  child.GetInputEvents().AddListener(&inputs);
  child.GetMouseHoverEvent().AddListener(&hovers);
  CFixedMouseEvent event(C2DPoint(3, 4), false, false, false);

  child.GetMouseTarget()->OnLeftButtonUp(event);
  child.GetMouseTarget()->OnMouseHover(event);
  ASSERT_EQ(1u, delegate.mPositions.size());
  EXPECT_EQ(3, delegate.mPositions[0].mX);
  // The button release and the hover each reach the input listeners, whether or not the delegate
  // does anything with them.
  EXPECT_EQ(2, inputs.mCount);
  ASSERT_EQ(1u, hovers.mPoints.size());
  EXPECT_EQ(4, hovers.mPoints[0].mY);
  EXPECT_TRUE(child.IsMouseOver());
  child.GetInputEvents().RemoveAllListenersOf(&inputs);
  child.GetMouseHoverEvent().RemoveAllListenersOf(&hovers);
  // The delegate is a local while the child lives on in the fixture's tree, so it is taken off
  // before it goes out of scope.
  child.GetMouseHandler().SetDelegate(nullptr);
}

// A click handler may delete its own widget: the widget's target touches nothing of it afterwards.
TEST_F(LightWidgetTree, AWidgetDeletedByItsOwnHandlerIsNotUsedAfterwards)
{
  struct CDeleter : public Corvel::GUI::CMouseTarget
  {
    void OnLeftButtonDown(Corvel::GUI::IMouseEvent const&) override { Delete(); }
    void OnLeftClick(Corvel::GUI::IMouseEvent const&) override { Delete(); }
    void OnMouseEnter(Corvel::GUI::IMouseEvent const&) override { Delete(); }
    void OnMouseHover(Corvel::GUI::IMouseEvent const&) override { Delete(); }
    void OnMouseLeave(Corvel::GUI::IMouseEvent const&) override { Delete(); }
    // The widget is removed before it is deleted, so that the parent's list never holds a dead
    // pointer. With mWidget cleared, a second call does nothing: RemoveChild accepts null, and so
    // does delete.
    void Delete()
    {
      mParent->RemoveChild(mWidget);
      delete mWidget;
      mWidget = nullptr;
    }
    CLightWidget* mParent = nullptr;
    CLightWidget* mWidget = nullptr;
  };
  using Handler = void (Corvel::GUI::IMouseTarget::*)(Corvel::GUI::IMouseEvent const&);
  const Handler handlers[] = {&Corvel::GUI::IMouseTarget::OnLeftButtonDown, &Corvel::GUI::IMouseTarget::OnLeftClick,
                              &Corvel::GUI::IMouseTarget::OnMouseEnter, &Corvel::GUI::IMouseTarget::OnMouseHover,
                              &Corvel::GUI::IMouseTarget::OnMouseLeave};
  struct CInputCounter : public Corvel::Core::TIArgCommand<Corvel::GUI::IEvent const&>
  {
    void Execute(Corvel::GUI::IEvent const&) override { ++mCount; }
    int mCount = 0;
  };
  for (Handler handler : handlers)
  {
    CDeleter deleter;
    CInputCounter inputs;
    bool destroyed = false;
    auto* child = new CTrackedWidget(C2DRectangle(10, 10, 20, 20), destroyed);
    // Mode 0, because the handler deletes the widget itself and the parent must not do it a second
    // time.
    mRoot.AddChild(child, 0);
    child->GetMouseHandler().SetDelegate(&deleter);
    child->GetInputEvents().AddListener(&inputs);
    deleter.mParent = &mRoot;
    deleter.mWidget = child;
    CFixedMouseEvent event(C2DPoint(3, 4), true, false, false);
    // Fetched before the call, as the widget cannot be asked for anything once the handler has
    // run.
    Corvel::GUI::IMouseTarget* target = child->GetMouseTarget();
    (target->*handler)(event);
    EXPECT_TRUE(destroyed);
    // The listeners' turn would come after the delegate's, when the widget and its events are
    // gone; a count of 0 shows that the target stopped in time.
    EXPECT_EQ(inputs.mCount, 0);
  }
}

// The same for every keyboard handler (a key that closes the window the widget sits in).
TEST_F(LightWidgetTree, AWidgetDeletedByItsOwnKeyHandlerIsNotUsedAfterwards)
{
  struct CKey : public Corvel::GUI::IKeyEvent
  {
    Corvel::GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    int GetKeyCode() const override { return 4; }
    int GetCharacter() const override { return 27; }
    bool IsModifierKeyDown(int) const override { return false; }
    bool IsKeyEvent() const override { return true; }
  } key;
  struct CDeleter : public Corvel::GUI::CKeyboardTarget
  {
    void OnKeyDown(Corvel::GUI::IKeyEvent const&) override { Delete(); }
    void OnKeyUp(Corvel::GUI::IKeyEvent const&) override { Delete(); }
    void OnKeyEvent(Corvel::GUI::IKeyEvent const&) override { Delete(); }
    bool WantsKey(Corvel::GUI::IKeyEvent const&) override
    {
      // Deletes first and answers afterwards, so the answer travels back through a target whose
      // widget no longer exists.
      Delete();
      return true;
    }
    void OnFocusGained(Corvel::GUI::IEvent const&) override { Delete(); }
    void OnFocusLost(Corvel::GUI::IEvent const&) override { Delete(); }
    void Delete()
    {
      mParent->RemoveChild(mWidget);
      delete mWidget;
      mWidget = nullptr;
    }
    CLightWidget* mParent = nullptr;
    CLightWidget* mWidget = nullptr;
  };
  // Listens to two kinds of event at once, the input events with an argument and the focus change
  // without one, and adds both into one count.
  struct CCounter : public Corvel::Core::TIArgCommand<Corvel::GUI::IEvent const&>, public Corvel::Core::ICommand
  {
    void Execute(Corvel::GUI::IEvent const&) override { ++mCount; }
    void Execute() override { ++mCount; }
    int mCount = 0;
  };
  using Target = Corvel::GUI::IKeyboardTarget;
  // Lambdas and not a table of member pointers, because the handlers differ in argument and return
  // type. The key also passes as the plain event that the focus handlers take.
  std::function<void(Target&)> const calls[] = {
      [&](Target& t) { t.OnKeyDown(key); },          [&](Target& t) { t.OnKeyUp(key); },
      [&](Target& t) { t.OnKeyEvent(key); },         [&](Target& t) { t.WantsKey(key); },
      [&](Target& t) { t.OnFocusGained(key); },      [&](Target& t) { t.OnFocusLost(key); }};
  for (auto const& call : calls)
  {
    CDeleter deleter;
    CCounter notified;
    bool destroyed = false;
    auto* child = new CTrackedWidget(C2DRectangle(10, 10, 20, 20), destroyed);
    mRoot.AddChild(child, 0);
    child->GetKeyboardHandler().SetDelegate(&deleter);
    child->GetInputEvents().AddListener(&notified);
    child->GetFocusChangedEvent().AddListener(&notified);
    deleter.mParent = &mRoot;
    deleter.mWidget = child;
    call(*child->GetKeyboardTarget());
    EXPECT_TRUE(destroyed);
    // Covers the focus-changed event as well, which would otherwise be fired for a widget that has
    // just deleted itself.
    EXPECT_EQ(notified.mCount, 0);
  }
}

TEST_F(LightWidgetTree, RemoveChildAnswersTheModeAndZeroForANonChild)
{
  CTestWidget lent(C2DRectangle(0, 0, 10, 10));
  CTestWidget stranger(C2DRectangle(0, 0, 10, 10));
  mRoot.AddChild(&lent, 0);
  CTestWidget& owned = Add(mRoot, C2DRectangle(10, 10, 10, 10));
  EXPECT_EQ(0, mRoot.RemoveChild(&stranger));
  EXPECT_EQ(0, mRoot.RemoveChild(nullptr));
  // A lent child gives the same 0 as a stranger or null, so the result alone does not tell whether
  // anything was removed; the parent pointer below does.
  EXPECT_EQ(0, mRoot.RemoveChild(&lent));
  EXPECT_EQ(nullptr, lent.GetParent());
  EXPECT_EQ(1, mRoot.RemoveChild(&owned));
  EXPECT_EQ(nullptr, owned.GetParent());
  delete &owned;  // removed children are the caller's
  // The iterator belongs to the caller, and its First has to be called before it is asked
  // anything.
  std::unique_ptr<Corvel::Containers::IIterator<ILightWidget>> children(mRoot.GetChildren());
  children->First();
  EXPECT_TRUE(children->IsDone());
}

TEST_F(LightWidgetTree, BringToFrontKeepsTheOwnershipModeAndDropsTheFocusSilently)
{
  struct CFocusWatcher : public Corvel::GUI::CKeyboardTarget
  {
    void OnFocusLost(Corvel::GUI::IEvent const&) override { ++mLost; }
    int mLost = 0;
  } watcher;
  CTestWidget lent(C2DRectangle(0, 0, 10, 10));
  mRoot.AddChild(&lent, 0);
  CTestWidget& owned = Add(mRoot, C2DRectangle(10, 10, 10, 10));
  Add(mRoot, C2DRectangle(20, 20, 10, 10));
  // The watcher would count a focus-lost call, which is how the silent dropping of the focus is
  // noticed below.
  lent.GetKeyboardHandler().SetDelegate(&watcher);
  lent.SetFocus(true);

  lent.BringToFront();
  // The order of the two calls decides the result: lent goes to the front first, then owned passes
  // it. The list ends as the third widget, lent, owned, with the last one on top.
  owned.BringToFront();

  EXPECT_EQ(nullptr, mInput.GetFocus());
  EXPECT_EQ(0, watcher.mLost);
  std::unique_ptr<Corvel::Containers::IIterator<ILightWidget>> children(mRoot.GetChildren());
  children->Last();
  EXPECT_EQ(static_cast<ILightWidget*>(&owned), children->GetCurrent());
  children->Previous();
  EXPECT_EQ(static_cast<ILightWidget*>(&lent), children->GetCurrent());
  // The first step reaches the third child and the next one runs off the beginning, so moving to
  // the front has left no extra entries in the list.
  children->Previous();
  children->Previous();
  EXPECT_TRUE(children->IsDone());
  // An owned child would answer 1 here, so moving it to the front has not turned the lent widget
  // into an owned one.
  EXPECT_EQ(0, mRoot.RemoveChild(&lent));  // still lent
  EXPECT_EQ(nullptr, lent.GetParent());
  lent.GetKeyboardHandler().SetDelegate(nullptr);
}

TEST_F(LightWidgetTree, DeleteChildrenDeletesOwnedChildrenAndLeavesLentOnesAlive)
{
  bool ownedGone = false;
  bool innerGone = false;
  auto* owned = new CTrackedWidget(C2DRectangle(0, 0, 10, 10), ownedGone);
  // Owned by the owned child, so it has to go along with it although the root does not know it
  // directly.
  owned->AddChild(new CTrackedWidget(C2DRectangle(1, 1, 5, 5), innerGone), 1);
  CTestWidget lent(C2DRectangle(20, 0, 10, 10));
  mRoot.AddChild(owned, 1);
  mRoot.AddChild(&lent, 0);

  mRoot.DeleteChildren();

  EXPECT_TRUE(ownedGone);
  EXPECT_TRUE(innerGone);
  // The lent child survives but must not keep a pointer to a parent that no longer lists it.
  EXPECT_EQ(nullptr, lent.GetParent());
  EXPECT_FALSE(lent.IsVisibleOnScreen());
  std::unique_ptr<Corvel::Containers::IIterator<ILightWidget>> children(mRoot.GetChildren());
  children->First();
  EXPECT_TRUE(children->IsDone());
}

// The focus, the capture and a lent child of a subtree deleted through its parent: nothing may keep
// pointing at a deleted widget or at the deleted parent (AddressSanitizer reports any use).
TEST_F(LightWidgetTree, DeletingChildrenMakesTheInputManagerForgetThemAndDetachesLentChildren)
{
  // Declared outside the block, so it outlives the parent it is lent to and can be inspected
  // afterwards.
  CTestWidget lent(C2DRectangle(0, 0, 5, 5));
  {
    auto* parent = new CTestWidget(C2DRectangle(10, 10, 50, 50));
    mRoot.AddChild(parent, 1);
    CTestWidget& focused = Add(*parent, C2DRectangle(0, 0, 10, 10));
    CTestWidget& captured = Add(*parent, C2DRectangle(10, 0, 10, 10));
    CTestWidget& deep = Add(captured, C2DRectangle(0, 0, 5, 5));
    parent->AddChild(&lent, 0);
    // Focus, capture and hover are set on three different widgets, the hovered one a level deeper,
    // so forgetting only direct children or only one of the roles would show.
    focused.SetFocus(true);
    mInput.SetCapture(&captured);
    mInput.mHovered = &deep;

    mRoot.DeleteChildren();  // deletes the parent, which deletes its children
  }
  EXPECT_EQ(nullptr, mInput.GetFocus());
  EXPECT_EQ(nullptr, mInput.GetCapture());
  EXPECT_EQ(nullptr, mInput.mHovered);
  EXPECT_EQ(nullptr, lent.GetParent());
  EXPECT_FALSE(lent.IsVisibleOnScreen());
  EXPECT_EQ(nullptr, lent.GetHost());

  // The same through the parent's own DeleteChildren.
  CTestWidget& parent = Add(mRoot, C2DRectangle(10, 10, 50, 50));
  CTestWidget& focused = Add(parent, C2DRectangle(0, 0, 10, 10));
  parent.AddChild(&lent, 0);
  focused.SetFocus(true);
  // This time the capture is on the lent child. It stays alive, but it has left the tree, so the
  // input manager has to forget it all the same.
  mInput.SetCapture(&lent);
  parent.DeleteChildren();
  EXPECT_EQ(nullptr, mInput.GetFocus());
  EXPECT_EQ(nullptr, mInput.GetCapture());
  EXPECT_EQ(nullptr, lent.GetParent());
}

TEST_F(LightWidgetTree, ReparentingAndHostingKeepOneParentAndOneListEntry)
{
  CTestWidget& a = Add(mRoot, C2DRectangle(0, 0, 50, 50));
  CTestWidget& b = Add(mRoot, C2DRectangle(50, 0, 50, 50));
  CTestWidget& child = Add(a, C2DRectangle(0, 0, 10, 10));
  child.SetFocus(true);
  // Moves the child in one call: it joins b's list and leaves a's. The 0 that a.RemoveChild
  // answers below shows that a no longer has it.
  child.SetParent(&b, 1);
  EXPECT_EQ(static_cast<ILightWidget*>(&b), child.GetParent());
  EXPECT_EQ(nullptr, mInput.GetFocus());  // forgotten when it moved
  EXPECT_EQ(0, a.RemoveChild(&child));
  EXPECT_EQ(static_cast<Corvel::GUI::IWidget*>(&mHost), child.GetHost());
  EXPECT_EQ(static_cast<Corvel::GUI::IInputManager*>(&mInput), child.GetInputManager());

  b.AddChild(&child, 1);  // already a child: only the mode is replaced
  std::unique_ptr<Corvel::Containers::IIterator<ILightWidget>> children(b.GetChildren());
  int count = 0;
  for (children->First(); !children->IsDone(); children->Next())
    ++count;
  // Adding it again must not list it twice; a second entry would have it drawn twice and deleted
  // twice.
  EXPECT_EQ(1, count);

  CTestHost otherHost;
  CTestInputManager otherInput;
  // Giving a child a host of its own makes it a root, so it leaves its parent, and with that b's
  // ownership ends.
  child.SetHost(&otherHost, &otherInput);
  EXPECT_EQ(nullptr, child.GetParent());
  EXPECT_EQ(0, b.RemoveChild(&child));
  EXPECT_EQ(static_cast<Corvel::GUI::IWidget*>(&otherHost), child.GetHost());
  // Takes the widget off the local host before deleting it. The delete falls to the test, as no
  // parent owns the widget any more.
  child.SetHost(nullptr, nullptr);
  delete &child;
}

TEST_F(LightWidgetTree, EveryWidgetStartsWithTheArrowCursorAndClonesTheOnesItIsGiven)
{
  CTestWidget& child = Add(mRoot, C2DRectangle(0, 0, 10, 10));
  ASSERT_NE(nullptr, child.GetCursor());
  EXPECT_NE(nullptr, child.GetCursor()->GetNativeCursor());
  // Clone hands a new object to the caller, and the unique_ptr deletes it at the end of the test.
  std::unique_ptr<Corvel::GUI::ICursor> cursor(child.GetCursor()->Clone());
  child.SetCursor(cursor.get());
  // The widget keeps its own clone, so the caller may delete the cursor it passed in. The two
  // objects share the same native cursor.
  EXPECT_NE(cursor.get(), child.GetCursor());
  EXPECT_EQ(cursor->GetNativeCursor(), child.GetCursor()->GetNativeCursor());
  child.SetCursor(nullptr);
  EXPECT_EQ(nullptr, child.GetCursor());
}

TEST_F(LightWidgetTree, VisibilityOnScreenFollowsTheAncestorsAndTheHost)
{
  CTestWidget& parent = Add(mRoot, C2DRectangle(0, 0, 50, 50));
  CTestWidget& child = Add(parent, C2DRectangle(0, 0, 10, 10));
  CCounter onScreenChanges;
  child.GetVisibleOnScreenChangedEvent().AddListener(&onScreenChanges);
  EXPECT_TRUE(child.IsVisibleOnScreen());
  parent.SetVisible(false);
  EXPECT_FALSE(child.IsVisibleOnScreen());
  // The child's own flag has not changed, but its event fires, because what is seen of it has
  // changed through the parent.
  EXPECT_EQ(1, onScreenChanges.mCount);
  parent.SetVisible(true);
  // Every widget in the tree is visible here, so the false can only come from asking the host.
  mHost.mOnScreen = false;
  EXPECT_FALSE(child.IsVisibleOnScreen());
  mHost.mOnScreen = true;
  child.GetVisibleOnScreenChangedEvent().RemoveAllListenersOf(&onScreenChanges);

  // Never given a parent or a host: it counts as not on screen, and its screen position starts at
  // 0 instead of failing.
  CTestWidget detached(C2DRectangle(0, 0, 10, 10));
  EXPECT_FALSE(detached.IsVisibleOnScreen());
  EXPECT_EQ(0, detached.GetScreenPosition().mX);
}

} // namespace
} // namespace CLightWidgetTestUnit
