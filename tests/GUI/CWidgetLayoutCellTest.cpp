/*
 * Lays out light and native widgets through layout cells and checks the position, size and
 * visibility they end up with. Layout gives a cell its place, which the cell keeps as its origin,
 * and later Relayout, RequestLayout and SetOffset calls work from that stored origin. A child's
 * position counts from its parent widget, so moving the parent's cell leaves the child's numbers
 * alone. The native test also needs a host window and a created parent view before its cell can
 * place anything.
 */
#include "Corvel/GUI/CWidgetLayoutCell.h"

#include <gtest/gtest.h>

#include <string>

#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "LightWidgetTestSupport.h"
#include "OSX/NativeWidgetTestSupport.h"

namespace CWidgetLayoutCellTestUnit {
namespace {

namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
using LightWidgetTestSupport::C2DPoint;
using LightWidgetTestSupport::C2DRectangle;
using LightWidgetTestSupport::C2DSize;
using LightWidgetTestSupport::CTestHost;
typedef LightWidgetTestSupport::CTestWidget CLight;
typedef NativeWidgetTestSupport::CTestWidget CNative;

const int kStack = 2;

// A light widget P (100 x 50) with a child C at (10, 10) placed by its own cell inside P's cell.
struct SLightCells
{
  // Members are built in declaration order, so both widgets exist before the cells take their
  // addresses. Widgets and cells form two separate trees: AddChild links the first, AddCell the
  // second.
  SLightCells()
      : mParent(C2DRectangle(0, 0, 100, 50)), mChild(C2DRectangle(0, 0, 20, 20)),
        mParentCell(&mParent, 0, 0, 0, kStack), mChildCell(new GUI::CLightWidgetLayoutCell(&mChild, 0, 0, 0, kStack))
  {
    mParent.AddChild(&mChild, 0);
    Corvel::Layout::CLayoutOptions options;
    options.SetHPosition(10);
    options.SetVPosition(10);
    mParentCell.AddCell(mChildCell, &options, 1);
  }
  // mChild is destroyed before mParent, so it is unlinked while both still exist; otherwise
  // mParent would keep a pointer to a dead child.
  ~SLightCells() { mParent.RemoveChild(&mChild); }

  CLight mParent;
  CLight mChild;
  GUI::CLightWidgetLayoutCell mParentCell;
  GUI::CLightWidgetLayoutCell* mChildCell;
};

TEST(CLightWidgetLayoutCellTest, AnOffsetMovesTheWidgetButNotItsChildrenInsideIt)
{
  SLightCells cells;
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_EQ(cells.mParent.GetPosition().mX, 0);
  EXPECT_EQ(cells.mChild.GetPosition().mX, 10);
  EXPECT_EQ(cells.mChild.GetPosition().mY, 10);
  EXPECT_EQ(cells.mParent.GetSize(), C2DSize(100, 50)) << "the first layout keeps the widget's size";

  // Only the parent widget moves, from 0 to 5. The child stays at 10 because that counts from the
  // parent's corner, and the origin stays at 0 because the offset is kept apart from it.
  cells.mParentCell.SetOffset(Core::C2DVector(5, 0));
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_EQ(cells.mParent.GetPosition().mX, 5);
  EXPECT_EQ(cells.mChild.GetPosition().mX, 10) << "children stay put inside the widget";
  EXPECT_EQ(cells.mParentCell.GetOrigin().mX, 0);
}

// A cell laid out again on its own (a relayout, a request, a new offset) keeps the place its container gave it.
TEST(CLightWidgetLayoutCellTest, LayingOutAgainKeepsThePlace)
{
  SLightCells cells;
  cells.mParentCell.Layout(C2DPoint(30, 20));
  // Two passes, since a cell that added its origin again on each layout would drift from 30 to 60.
  for (int pass = 0; pass < 2; ++pass)
  {
    cells.mParentCell.Relayout();
    cells.mParentCell.RequestLayout();
    EXPECT_EQ(cells.mParent.GetPosition().mX, 30) << "pass " << pass;
    EXPECT_EQ(cells.mParent.GetPosition().mY, 20) << "pass " << pass;
    EXPECT_EQ(cells.mParentCell.GetOrigin().mX, 30) << "pass " << pass;
  }
  // No Layout call follows, so the check reads what SetOffset itself leaves: after 5 and then 0
  // the widget must be at 20 again.
  cells.mParentCell.SetOffset(Core::C2DVector(0, 5));
  cells.mParentCell.SetOffset(Core::C2DVector(0, 0));
  EXPECT_EQ(cells.mParent.GetPosition().mY, 20);
  EXPECT_EQ(cells.mChild.GetPosition().mX, 10) << "the child inside it";
}

TEST(CLightWidgetLayoutCellTest, HiddenCellsHideTheirWidgets)
{
  SLightCells cells;
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_TRUE(cells.mChild.IsVisible());
  cells.mParentCell.SetDisplay(false);
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_FALSE(cells.mParent.IsVisible());
  EXPECT_FALSE(cells.mChild.IsVisible()) << "an ancestor cell is hidden";
  cells.mParentCell.SetDisplay(true);
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_TRUE(cells.mChild.IsVisible());
  // Unlike the display flag, this is checked with no layout in between, so it has to reach the
  // widget at once.
  cells.mChildCell->SetWidgetVisible(false);
  EXPECT_FALSE(cells.mChild.IsVisible());
  cells.mParentCell.Layout(C2DPoint(0, 0));
  EXPECT_FALSE(cells.mChild.IsVisible()) << "the wish holds through layouts";
  EXPECT_FALSE(cells.mChildCell->GetWidgetVisible());
}

TEST(CLightWidgetLayoutCellTest, ANegativeCellSizeGivesZero)
{
  CLight widget(C2DRectangle(0, 0, 30, 30));
  GUI::CLightWidgetLayoutCell cell(&widget, 0, 0, 0, kStack);
  cell.Layout(C2DPoint(0, 0));
  // Set after the first layout, which takes the widget's own 30 x 30. The cell keeps the -5, as
  // the assertion confirms, so the cut to 0 happens when ComputeLayout sizes the widget; the
  // height of 12 passes unchanged.
  cell.SetSize(C2DSize(-5, 12));
  ASSERT_EQ(cell.GetSize().mWidth, -5);
  cell.ComputeLayout(C2DPoint(0, 0), C2DPoint(0, 0));
  EXPECT_EQ(widget.GetSize(), C2DSize(0, 12));
}

TEST(CLightWidgetLayoutCellTest, VisibleRectangleAndScreenPosition)
{
  CLight outer(C2DRectangle(100, 100, 50, 50));
  CLight inner(C2DRectangle(40, 10, 30, 20));
  outer.AddChild(&inner, 0);
  auto text = [](C2DRectangle const& r) {
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
           std::to_string(r.mHeight);
  };
  // inner starts at 100 + 40 = 140 and would end at 170, but outer ends at 150, so 10 of its 30
  // columns remain. Its rows 110 to 130 all fit.
  EXPECT_EQ(text(inner.GetVisibleRectangle()), "140,110 10x20") << "cut to the parent";
  outer.SetVisible(false);
  EXPECT_EQ(text(inner.GetVisibleRectangle()), "0,0 0x0") << "under a hidden parent";
  EXPECT_EQ(inner.GetScreenPosition().mX, 0) << "no host";
  EXPECT_EQ(inner.ClientToScreen(C2DPoint(3, 4)).mY, 4);
  outer.RemoveChild(&inner);
}

TEST(CWidgetLayoutCellTest, KeepsTheWidgetsFirstSizeAndPlacesItInItsParent)
{
  NativeWidgetTestSupport::SHostWindow host;
  CNative parent, widget;
  parent.SetPosition(C2DPoint(20, 10));
  parent.SetSize(C2DSize(150, 80));
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  widget.SetSize(C2DSize(30, 20));
  ASSERT_TRUE(widget.Create(static_cast<GUI::IWidget*>(&parent)));
  CTestHost reference;  // a reference widget at (0, 0)
  GUI::CWidgetLayoutCell cell(&widget, 0, 0, 0, kStack);
  cell.SetReferenceWidget(&reference);
  // The widget ends at 7, not 27: the parent's own position of (20, 10) is not added to it.
  cell.Layout(C2DPoint(7, 9));
  EXPECT_EQ(widget.GetSize(), C2DSize(30, 20));
  EXPECT_EQ(widget.GetPosition().mX, 7);
  EXPECT_EQ(widget.GetPosition().mY, 9);
  widget.SetSize(C2DSize(60, 60));
  cell.Relayout();
  EXPECT_EQ(widget.GetSize(), C2DSize(30, 20)) << "later size changes of the widget are not picked up";
  cell.Relayout();
  EXPECT_EQ(widget.GetPosition().mX, 7) << "a second relayout keeps the place";
  EXPECT_EQ(widget.GetPosition().mY, 9) << "a second relayout keeps the place";
  cell.SetDisplay(false);
  cell.Relayout();
  EXPECT_FALSE(widget.IsVisible());
  cell.SetDisplay(true);
  cell.Relayout();
  EXPECT_TRUE(widget.IsVisible());
}

} // namespace
} // namespace CWidgetLayoutCellTestUnit
