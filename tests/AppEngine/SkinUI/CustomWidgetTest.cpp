// Custom widgets: a DOT element registered on the skin factory, built in both passes, laid out from its
// own size and its attributes, connected after the build and disconnected with the model; its host
// forwards drawing, sizes and the mouse. Then a whole CVML document through the skin factory: links
// into layout and window properties, a window shown at the end of the build and a DOT in a column.

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/AppEngine/SkinUI/CCustomWidgetWrapper.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/CoreGraphics/CGCairo.h"

namespace CustomWidgetTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using Containers::CNamedAttributes;

// Builds the attributes for a CDotWidget that a test constructs itself, without a skin or parser.
// An empty list gives a widget that runs on its own defaults, as in Attributes({}).
CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values)
{
  CNamedAttributes attributes;
  for (auto const& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

// The smallest event a mouse handler can be given: no native event behind it, no button or
// modifier down, and the fixed point (1, 1). A handler driven with it must not dereference
// GetNativeEvent(), which returns null.
class CTestMouseEvent : public GUI::IMouseEvent
{
public:
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(1, 1); }
  bool IsModifierKeyDown(int) const override { return false; }
  bool IsButtonDown(int) const override { return false; }
  bool IsAnyButtonDown() const override { return false; }
};

// The default handling: counts the left clicks that reach it.
class CDefaultMouse : public GUI::CMouseTarget
{
public:
  void OnLeftClick(GUI::IMouseEvent const&) override { ++mLeftClicks; }
  int mLeftClicks = 0;
};

// Builds a headless window, a skin host inside it and a skin factory that knows the DOT element.
// Tests load CVML text and then look at the DOT log, the layout cells or the model. The destructor
// takes these apart by hand because the order of the members alone would not do.
class CustomWidget : public ::testing::Test
{
protected:
  CustomWidget() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    // Headless mode is switched on before the window is made, so that the test needs no display.
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr, &mTable));
    // The raw pointer is kept for inspection only. Registering with true hands the DOT factory to
    // the skin factory, which deletes it and thereby sets mDotFactoryDeleted.
    mDotFactory = new CDotFactory(mDots, &mDotFactoryDeleted);
    EXPECT_TRUE(mFactory->AddCustomWidgetFactory("DOT", mDotFactory, true));
  }
  ~CustomWidget() override
  {
    // Must come first and by hand: mDots and mDotFactoryDeleted are declared after mFactory, so
    // they would already be gone if the skin factory, and the DOT factory it owns, were left to
    // member destruction.
    mFactory.reset();
    // Unloading deletes the widgets still in the skin, and they record that in mDots, which is
    // alive until this body ends. The native host follows, and the window that contains it is
    // released last.
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
  }

  // Runs both passes over the text, so one DOT element makes two widgets: one for the pre-parse
  // pass, deleted again, and one that stays in the skin.
  bool Load(char const* text) { return mFactory->LoadSkinText(text, nullptr); }
  ISkinModel& Model() { return mHost.mSkin.GetModel(); }
  // The host of the DOT made last.
  CCustomWidgetWrapper* LastWrapper()
  {
    // Null when no DOT has been made, and also when the widget has no notifier or one of another
    // type, since dynamic_cast maps both to null.
    return mDotFactory->mLast != nullptr ? dynamic_cast<CCustomWidgetWrapper*>(mDotFactory->mLast->mNotifier) : nullptr;
  }
  // The last cell added to the last cell of the root widget's cell: the cell of a widget in the skin's
  // only group.
  Layout::CBaseGroupLayoutCell* InnerCell()
  {
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    // Three steps of GetInsertAfter lead to the widget. For <ROW><DOT/></ROW> the first goes from
    // the front root cell to the root widget's cell, the second to the ROW's cell and the one in
    // the return statement to the DOT's cell. A missing or non-group cell on the way ends in null.
    Layout::IGroupLayoutCell* cell = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    for (int depth = 0; depth < 2 && cell != nullptr; ++depth)
      cell = dynamic_cast<Layout::IGroupLayoutCell*>(cell->GetInsertAfter());
    return cell != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(cell->GetInsertAfter()) : nullptr;
  }
  std::string Errors()
  {
    // Lists whatever was logged, not errors alone, so a failed assertion shows the whole course of
    // the build.
    std::string text;
    for (auto const& entry : mLog.mEntries)
      text += std::to_string(entry.first) + ": " + entry.second + "\n";
    return text;
  }

  // The log, timers and invoker stand before the parser and the host because the constructor
  // passes their addresses on; members are built in this order and destroyed in reverse.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  CTestElementTable mTable;
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
  SDotLog mDots;
  bool mDotFactoryDeleted = false;
  CDotFactory* mDotFactory = nullptr;
};

TEST_F(CustomWidget, TheSizeComesFromTheAttributesElseFromTheWidget)
{
  struct SCase
  {
    char const* mAttributes;
    Core::C2DSize mRequested;
    bool mAutoWidth;
    bool mAutoHeight;
  };
  // The DOT's own size is 100 by 40. An element width such as 200 overrides it, while width='-1'
  // requests nothing and leaves the 100. A -1 in the widget's own size, set by dot_width or
  // dot_height, makes that dimension automatic. Without graphics the size is a fixed 0 by 0, not
  // an automatic one.
  SCase const cases[] = {
      {"", Core::C2DSize(100, 40), false, false},
      {"dot_width='-1'", Core::C2DSize(-1, 40), true, false},
      {"width='200'", Core::C2DSize(200, 40), false, false},
      {"graphics='false'", Core::C2DSize(0, 0), false, false},
      {"width='-1' dot_height='-1'", Core::C2DSize(100, -1), false, true},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttributes);
    // The cases share one fixture, so the previous skin and build state are dropped first;
    // otherwise InnerCell could find cells of an earlier case.
    mFactory->ResetState();
    mHost.mSkin.Unload();
    std::string const skin = std::string("<SKIN><ROW><DOT ") + c.mAttributes + "/></ROW></SKIN>";
    ASSERT_TRUE(Load(skin.c_str())) << Errors();
    Layout::CBaseGroupLayoutCell* const cell = InnerCell();
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth());
    EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight());
    // The requested size is compared only in a fixed dimension. The -1 entries in the table mark
    // automatic ones and are not checked against the cell.
    if (!c.mAutoWidth)
    {
      EXPECT_EQ(c.mRequested.mWidth, cell->GetRequestedSize().mWidth);
    }
    if (!c.mAutoHeight)
    {
      EXPECT_EQ(c.mRequested.mHeight, cell->GetRequestedSize().mHeight);
    }
  }
}

TEST_F(CustomWidget, AWidgetOfItsOwnSizeIsLaidOutAtThatSize)
{
  ASSERT_TRUE(Load("<SKIN><COLUMN><DOT/></COLUMN></SKIN>")) << Errors();
  CCustomWidgetWrapper* const wrapper = LastWrapper();
  ASSERT_NE(nullptr, wrapper);
  EXPECT_EQ(100, wrapper->GetSize().mWidth);
  EXPECT_EQ(40, wrapper->GetSize().mHeight);
  // The log keeps each size the widget was told, so the last entry must agree with the size its
  // wrapper reports after layout. The check for empty protects the back() calls.
  ASSERT_FALSE(mDots.mWidths.empty());
  EXPECT_EQ(100, mDots.mWidths.back());
  EXPECT_EQ(40, mDots.mHeights.back());
  EXPECT_TRUE(wrapper->IsMouseSensitive());
}

TEST_F(CustomWidget, ThePreParsePassRecordsTheIdsAndDeletesTheWidget)
{
  mLog.Clear();
  // Runs the first pass alone. The temporary widget is created, connected, disconnected and
  // deleted within it, which is why each counter below stands at exactly one.
  ASSERT_TRUE(mFactory->PreParseSkinText("<SKIN><PARAM id='gain'/><DOT param_id='gain'/></SKIN>"));
  EXPECT_EQ(1, mDots.mCreated);
  EXPECT_EQ(1, mDots.mDeleted);
  EXPECT_EQ(1, mDots.mConnects);
  EXPECT_EQ(1, mDots.mDisconnects);
  // The lookup of 'gain' fails because this pass builds no model objects. The connection is made
  // with a null log, and its purpose shows further down: the id ends up among the referenced
  // names.
  EXPECT_EQ((std::vector<bool>{false}), mDots.mFound);
  EXPECT_EQ((std::vector<Core::IMessageLog*>{nullptr}), mDots.mConnectLogs);
  ASSERT_NE(nullptr, mFactory->GetHandler().GetModelFactory().GetReferencedNames());
  EXPECT_TRUE(mFactory->GetHandler().GetModelFactory().GetReferencedNames()->HasName("gain"));
}

TEST_F(CustomWidget, TheWidgetIsConnectedAfterTheBuildAndDisconnectedWithTheModel)
{
  ASSERT_TRUE(Load("<SKIN><PARAM id='gain'/><DOT id='d' param_id='gain'/></SKIN>")) << Errors();
  // Pre-parse pass, then the link pass with the factory's log.
  EXPECT_EQ(2, mDots.mCreated);
  // Only the pre-parse widget has been deleted so far; the second one lives in the skin until
  // Unload below brings the count to 2.
  EXPECT_EQ(1, mDots.mDeleted);
  // An assertion rather than an expectation, because mConnectLogs[1] is read below.
  ASSERT_EQ(2, mDots.mConnects);
  EXPECT_EQ((std::vector<bool>{false, true}), mDots.mFound);
  EXPECT_EQ(mFactory->GetHandler().GetModelFactory().GetLog(), mDots.mConnectLogs[1]);
  CDotWidget* const dot = mDotFactory->mLast;
  ASSERT_NE(nullptr, dot);
  EXPECT_EQ(Model().GetObjects().FindObject("gain"), dot->mParam);
  EXPECT_EQ(nullptr, dot->mMessageLog);  // the previous log is given back
  // The pre-parse widget has already added to this counter, so the effect of Unload is measured as
  // a difference of one.
  int const disconnects = mDots.mDisconnects;
  mHost.mSkin.Unload();
  EXPECT_EQ(disconnects + 1, mDots.mDisconnects);
  EXPECT_EQ(2, mDots.mDeleted);
}

TEST_F(CustomWidget, AWidgetThatFailsToConnectFailsTheBuildAndStays)
{
  EXPECT_FALSE(Load("<SKIN><DOT param_id='missing'/></SKIN>"));
  ASSERT_NE(nullptr, LastWrapper());
  // One widget more was created than deleted: the DOT whose parameter is missing stays in the skin
  // although the build reports failure.
  EXPECT_EQ(mDots.mCreated - 1, mDots.mDeleted);
}

TEST_F(CustomWidget, ARefusedElementFailsAndLeavesTheEnclosingLevelInPlace)
{
  // The refusal holds in both passes, so no widget is created at all. The knob after it shows
  // whether the level survived: had the failed DOT pushed or popped one, the knob would get
  // another parent.
  Load("<SKIN><ROW><DOT refuse='true'/><TEST_KNOB id='k'/></ROW></SKIN>");
  EXPECT_EQ(0, mDots.mCreated);
  CTestKnob* const knob = mTable.Widget<CTestKnob>("k");
  ASSERT_NE(nullptr, knob);
  // The knob still goes to the skin's root widget.
  EXPECT_EQ(mFactory->GetHandler().GetState().mLevel.mLightWidget, knob->GetParent());
}

TEST_F(CustomWidget, TheFactoryIsDeletedWithTheSkinFactoryWhenOwned)
{
  SDotLog log;
  CDotFactory borrowed(log);
  // Registered with false, so the skin factory must leave this one alone; it lives on the stack,
  // and deleting it would be undefined behaviour. The DOT factory registered with true has to go.
  mFactory->AddCustomWidgetFactory("DOT2", &borrowed, false);
  mFactory.reset();
  EXPECT_TRUE(mDotFactoryDeleted);
}

// ---- A whole document through the skin factory ----

class SkinDocument : public CustomWidget
{
};

TEST_F(SkinDocument, LinksSizeTheColumnMoveTheWindowAndTheDotKeepsItsSize)
{
  bool const result = Load(
      "<SKIN>"
      "<PARAM id='cw' min='0' max='1000' default='120.9'/>"
      "<PARAM id='wx' min='0' max='1000' default='200'/>"
      "<PARAM id='gain'/>"
      "<COLUMN id='c1'><DOT id='d'/><TEST_KNOB id='k1' param_id='gain'/></COLUMN>"
      "<ROW id='r1'/><TABLE id='t1' h_margin='2'/>"
      "<WINDOW id='w' h_position='30' v_position='40' visible='true'><COLUMN><TEST_KNOB id='k2' param_id='gain'/></COLUMN></WINDOW>"
      "<PARAM_LINK from='cw' to='c1.width'/>"
      "<PARAM_LINK from='wx' to='w.h_position'/>"
      "</SKIN>");
  ASSERT_TRUE(result) << Errors();

  auto const param = [this](char const* name) {
    return FindModelObject<DataModel::Objects::ICaptureParam>(Model().GetObjects(), name, false);
  };
  // The column is fixed at the linked width.
  ASSERT_NE(nullptr, param("c1.width"));
  // The linked 120.9 arrives as 120: the fraction is cut off, where rounding would have given 121.
  EXPECT_EQ(120.0, param("c1.width")->GetValue());
  // The window moved horizontally only.
  ASSERT_EQ(1u, mTable.mWindows.size());
  GUI::CGenericWindow* const window = mTable.mWindows[0];
  // The link from 'wx' replaces the attribute's 30 with 200, while the vertical position keeps the
  // 40 from its attribute.
  EXPECT_EQ(200, window->GetPosition().GetX());
  EXPECT_EQ(40, window->GetPosition().GetY());
  // Nothing refers to it: not published.
  EXPECT_EQ(nullptr, param("w.v_position"));
  // The window's show command ran at the end of the build.
  EXPECT_TRUE(window->IsCreated());
  EXPECT_TRUE(window->IsVisible());
  // The DOT keeps its own size in the fixed column.
  CCustomWidgetWrapper* const dot = LastWrapper();
  ASSERT_NE(nullptr, dot);
  // The column is 120 wide, yet the DOT stays at 100 and is not stretched to fill it.
  EXPECT_EQ(100, dot->GetSize().mWidth);
  EXPECT_EQ(40, dot->GetSize().mHeight);
  // The knob is connected through the link queue; the table publishes no group-cell properties.
  CTestKnob* const knob = mTable.Widget<CTestKnob>("k1");
  ASSERT_NE(nullptr, knob);
  EXPECT_EQ(param("gain"), knob->mControl.GetParam());
  EXPECT_EQ(nullptr, Model().GetObjects().FindObject("t1.spacing"));
  ASSERT_EQ(1u, mTable.mTables.size());
  EXPECT_EQ(2, mTable.mTables[0]->GetHMargin());

  // Disconnecting the skin runs its release commands: the knob falls back to the model's object.
  DataModel::Objects::ICaptureParam* const fallback = &Model().GetNotFoundParam();
  // The fallback's address was taken before this call, so the comparison after it proves that the
  // knob let go of 'gain' and did not merely keep some parameter.
  mHost.mSkin.Disconnect();
  EXPECT_EQ(fallback, knob->mControl.GetParam());
}

TEST(CustomWidgetHost, ResizingPassesNonNegativeExtentsToTheWidget)
{
  SDotLog log;
  CCustomWidgetWrapper wrapper(new CDotWidget(log, Attributes({})));
  // The height of -5 is raised to 0 both in what the widget is told and in what the wrapper
  // reports; the valid width of 30 passes unchanged.
  wrapper.SetSize(Core::C2DSize(30, -5));
  EXPECT_EQ((std::vector<int>{30}), log.mWidths);
  EXPECT_EQ((std::vector<int>{0}), log.mHeights);
  EXPECT_EQ(30, wrapper.GetSize().mWidth);
  EXPECT_EQ(0, wrapper.GetSize().mHeight);
}

TEST(CustomWidgetHost, UnhandledMouseEventsReachTheDefaultHandling)
{
  struct SCase
  {
    char const* mMouse;
    int mDefaultClicks;
    int mWidgetClicks;
  };
  // An event the widget leaves unhandled is seen by both sides, a handled one stops at the widget,
  // and with 'none' the widget is not asked and the default handling gets the click directly.
  SCase const cases[] = {{"unhandled", 1, 1}, {"handled", 0, 1}, {"none", 1, 0}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mMouse);
    SDotLog log;
    CCustomWidgetWrapper wrapper(new CDotWidget(log, Attributes({{"mouse", c.mMouse}})));
    CDefaultMouse fallback;
    wrapper.GetMouseHandler().SetDelegate(&fallback);
    ASSERT_NE(nullptr, wrapper.GetMouseTarget());
    wrapper.GetMouseTarget()->OnLeftClick(CTestMouseEvent());
    EXPECT_EQ(c.mDefaultClicks, fallback.mLeftClicks);
    // Despite its name, mHandledMouse also grows for events the widget declines: the 'unhandled'
    // case expects one entry.
    EXPECT_EQ(c.mWidgetClicks, static_cast<int>(log.mHandledMouse.size()));
  }
}

TEST(CustomWidgetHost, DrawingGoesToTheWidgetWithTheSurfacesCairoContext)
{
  struct SCase
  {
    char const* mGraphics;
    bool mRed;
    bool mTransparent;
  };
  SCase const cases[] = {{"true", true, false}, {"false", false, true}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mGraphics);
    SDotLog log;
    CCustomWidgetWrapper wrapper(
        new CDotWidget(log, Attributes({{"graphics", c.mGraphics}, {"dot_width", "8"}, {"dot_height", "8"}})));
    cairo_surface_t* const pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    CGContextRef const context = CGContextCreateWithCairoSurface(pixels, 8);
    std::unique_ptr<Graphics::IDrawSurface> surface(Graphics::CreateDrawSurface(context));
    ASSERT_NE(nullptr, surface);
    wrapper.GetGraphics()->Draw(*surface, nullptr);
    // The draw surface is released and cairo flushed before the pixels are read directly, since
    // pending drawing might otherwise be absent from the image data.
    surface.reset();
    cairo_surface_flush(pixels);
    // The pixel in row 4, column 4: a row holds 8 pixels of 4 bytes without padding, so the index
    // is 4 * 8 + 4 = 36. ARGB32 puts alpha in the top byte, hence 0xffff0000 for opaque red, and
    // an untouched new surface reads 0.
    uint32_t const pixel = reinterpret_cast<uint32_t const*>(cairo_image_surface_get_data(pixels))[4 * 8 + 4];
    EXPECT_EQ(c.mRed ? 0xffff0000u : 0u, pixel);
    EXPECT_EQ(c.mTransparent, wrapper.GetGraphics()->IsTransparent());
    // A transparent widget also lets the hit test fail, so the point (2, 2) hits only in the case
    // that draws.
    EXPECT_EQ(!c.mTransparent, wrapper.GetGraphics()->HitTest(Core::C2DPoint(2, 2)));
    cairo_surface_destroy(pixels);
  }
}

// Records the redraw requests instead of passing them up the (absent) tree.
class CRecordingWrapper : public CCustomWidgetWrapper
{
public:
  using CCustomWidgetWrapper::CCustomWidgetWrapper;
  void RedrawRect(Core::C2DRectangle const& rect) override { mAreas.push_back(rect); }
  std::vector<Core::C2DRectangle> mAreas;
};

TEST(CustomWidgetHost, InvalidateRectAsksTheLightWidgetForARedraw)
{
  SDotLog log;
  CRecordingWrapper wrapper(new CDotWidget(log, Attributes({})));
  IAppGuiNotifier& notifier = wrapper;
  notifier.InvalidateRect(1, 2, 3, 4);
  ASSERT_EQ(1u, wrapper.mAreas.size());
  Core::C2DRectangle const& area = wrapper.mAreas[0];
  // The four numbers are x, y, width and height, not two corners: (1, 2, 3, 4) must give a width
  // of 3, not 2. Four different values also expose any swap.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{area.mX, area.mY, area.mWidth, area.mHeight}));
}

} // namespace
} // namespace CustomWidgetTestUnit
