/*
 * Publishes properties of windows, widgets, viewers, controls and layout cells into a skin model
 * and checks that the named parameters and the bound objects stay in step. A fixture test first
 * marks names as referenced, then publishes, then fetches parameters by name; names not referenced
 * before publishing stay out of the model. Values are written through the parameter and read back
 * from the object, or changed on the object and observed through the parameter. The last two tests
 * call the attribute readers directly, without a model.
 */
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Bindings/Elements/LayoutBindings.h"
#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/DataModel/Controls/CParamViewer.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/CWindowRoot.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"

namespace ElementPropertyBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel::Bindings;
namespace Objects = Corvel::DataModel::Objects;
namespace Controls = Corvel::DataModel::Controls;
using Corvel::Core::C2DPoint;
using LightWidgetTestSupport::CTestWidget;
using Corvel::DataModel::Bindings::Testing::CEventCounter;
using Corvel::DataModel::Bindings::Testing::CModelFixture;
using Corvel::DataModel::Bindings::Testing::TextOf;

// A window with no native side: the overrides do nothing or return null or zero, and the content
// widget goes into the inherited holder. That is enough for position and title, which the base
// class provides.
class CTestWindow : public GUI::CWindowRoot
{
public:
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void CallNativeDefault(GUI::INativeEvent&) override {}
  GUI::IWidget* GetContentWidget() override { return GetContentHolder().Get(); }
  void SetContentWidget(GUI::IWidget* widget, int mode) override { GetContentHolder().Set(widget, mode); }
  int RunModal() override { return 0; }
  void EndModal() override {}
  void EndModalAsync() override {}
};

// The members a window controller offers to its visible and modal properties.
class CControllerDouble
{
public:
  bool IsVisible() const { return mVisible; }
  void SetVisible(bool visible)
  {
    // An unchanged value raises no event. The flag is stored before the notification, so a
    // listener that reads IsVisible() gets the new state.
    if (visible != mVisible)
    {
      mVisible = visible;
      mVisibleChanged.Notify();
    }
  }
  bool IsModal() const { return mModal; }
  void SetModal(bool modal) { mModal = modal; }
  bool mVisible = false;
  // Starts opposite to mVisible, so a test can tell the modal default of 1 from the visible value
  // of 0.
  bool mModal = true;
  Core::CEventProvider mVisibleChanged;
};

// The members of a widget's layout cell.
class CCellDouble
{
public:
  bool GetWidgetVisible() { return mVisible; }
  void SetWidgetVisible(bool visible) { mVisible = visible; }
  bool mVisible = true;
};

class CSkinWidgetDouble
{
public:
  double GetWindowOpacity() const { return mOpacity; }
  void SetWindowOpacity(double opacity) { mOpacity = opacity; }
  // Differs from the defaults 0.8 and 0.3 passed when publishing, which shows whether a value came
  // from the argument or from the widget.
  double mOpacity = 0.5;
};

// The bound objects outlive the model's wrappers: the model is cleared first.
class ElementPropertyBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  // Members are initialized in the order of their declaration, so mInfo must stay before mConfig,
  // mParam before mMeter and mWidget before mWidgetCell. The curve viewer can use mModel because
  // base classes are built before members.
  ElementPropertyBindingsTest()
      : mWidget(Core::C2DRectangle(0, 0, 20, 10)),
        mInfo(Objects::kParamTypeReal, "p", "", "", nullptr, nullptr, 0.0, 1.0, 0.0),
        mConfig(mInfo),
        mMeter(&mParam),
        mCurveViewer(&mModel.GetNotFoundCurve()),
        mWidgetCell(&mWidget, 0, 0, 0, 1)
  {
  }
  // The body of a destructor runs before the members are destroyed. Without this call the model,
  // which sits in a base class, would still hold its wrappers after the bound objects had gone.
  ~ElementPropertyBindingsTest() override { mModel.Clear(); }

  CTestWindow mWindow;
  CTestWidget mWidget;
  Objects::CParamInfo mInfo;
  Controls::CParamViewerConfig mConfig;
  Objects::CCaptureParam mParam;
  Controls::CParamViewer mMeter;
  CControllerDouble mController;
  CCellDouble mCell;
  CSkinWidgetDouble mSkin;
  CSkinWidgetDouble mOtherSkin;
  Controls::CCurveViewer mCurveViewer;
  GUI::CLightWidgetLayoutCell mWidgetCell;
};

TEST_F(ElementPropertyBindingsTest, WindowPositionTitleAndInfos)
{
  Reference("*");
  CTestWindow& window = mWindow;
  // The position is set before publishing because it becomes the default of the parameter: 30 is
  // expected back from GetDefault() below.
  window.SetPosition(C2DPoint(30, 40));
  window.SetTitle("Mixer");
  ASSERT_TRUE(PublishWindowProperties(mModel, "w", window));

  Objects::ICaptureParam* const h = Param("w.h_position");
  Objects::ICaptureParam* const v = Param("w.v_position");
  ASSERT_NE(nullptr, h);
  ASSERT_NE(nullptr, v);
  EXPECT_STREQ("H Position", h->GetInfo().GetName());
  EXPECT_STREQ("V Position", v->GetInfo().GetName());
  EXPECT_EQ(30.0, h->GetInfo().GetDefault());
  EXPECT_EQ(2147483647.0, h->GetInfo().GetMax());
  // Formatting rounds while writing truncates: 120.7 is shown as "121", but the write below moves
  // the window to 120.
  EXPECT_EQ("121", TextOf(h->GetInfo(), 120.7));
  CEventCounter events(&h->GetValueChangedEvent());
  h->SetValue(120.7);
  EXPECT_EQ(120, window.GetPosition().GetX());
  EXPECT_EQ(40, window.GetPosition().GetY());
  // A write to one coordinate must carry the other one over unchanged, since the window takes both
  // in a single point.
  EXPECT_EQ(40.0, v->GetValue());
  EXPECT_EQ(1, events.mCount);

  Objects::ICaptureString* const title = String("w.title");
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("w.title", title->GetInfo().GetName());
  title->SetValue("Bands");
  EXPECT_STREQ("Bands", window.GetTitle());
  EXPECT_STREQ("Bands", title->GetValue());

  EXPECT_NE(nullptr, Param("w.focus"));
  EXPECT_NE(nullptr, Param("w.opacity"));
  // A window gets focus and opacity but no mouse_over, even though the wildcard reference would
  // let that name in.
  EXPECT_FALSE(Has("w.mouse_over"));
}

TEST_F(ElementPropertyBindingsTest, LightWidgetOpacityFocusAndMouseOver)
{
  Reference("*");
  CTestWidget& widget = mWidget;
  ASSERT_TRUE(PublishWidgetProperties(mModel, "k1", widget));

  Objects::ICaptureParam* const opacity = Param("k1.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_EQ(1.0, opacity->GetInfo().GetDefault());
  CEventCounter events(&opacity->GetValueChangedEvent());
  opacity->SetValue(0.25);
  // 0.25 has an exact float representation, so the double written and the float stored can be
  // compared for equality.
  EXPECT_EQ(0.25f, widget.GetOpacity());
  EXPECT_EQ(1, events.mCount);
  opacity->SetValue(0.25); // the widget fires nothing for an unchanged opacity
  EXPECT_EQ(1, events.mCount);
  // This change bypasses the parameter. The count still rises to 2, so the parameter passes on the
  // widget's own event and does not merely report its own writes.
  widget.SetOpacity(0.5f);
  EXPECT_EQ(2, events.mCount);

  Objects::ICaptureParam* const focus = Param("k1.focus");
  ASSERT_NE(nullptr, focus);
  EXPECT_EQ(Objects::kParamTypeBoolean, focus->GetInfo().GetType());
  EXPECT_EQ("1.00", TextOf(focus->GetInfo(), 1.0));
  EXPECT_EQ(0.0, focus->GetValue());

  // The lookup for writable parameters must miss here; the property is reachable through the
  // constant lookup alone.
  EXPECT_EQ(nullptr, Param("k1.mouse_over"));
  Objects::IConstCaptureParam* const mouseOver = ConstParam("k1.mouse_over");
  ASSERT_NE(nullptr, mouseOver);
  EXPECT_EQ(0.0, mouseOver->GetValue());
  EXPECT_EQ(1.0, mouseOver->GetInfo().GetMax());
}

TEST_F(ElementPropertyBindingsTest, OnlyReferencedNamesOfElementsWithAnIdArePublished)
{
  CTestWidget& widget = mWidget;
  Reference("k1.opacity");
  ASSERT_TRUE(PublishWidgetProperties(mModel, "k1", widget));
  EXPECT_NE(nullptr, Param("k1.opacity"));
  EXPECT_FALSE(Has("k1.focus"));
  EXPECT_FALSE(Has("k1.mouse_over"));

  // With the wildcard in place, a missing name can no longer be explained by a missing reference.
  // An empty or null id counts as success and publishes nothing; ".focus" is the name an empty id
  // would have produced.
  Reference("*");
  ASSERT_TRUE(PublishWidgetProperties(mModel, "", widget));
  ASSERT_TRUE(PublishWidgetProperties(mModel, nullptr, widget));
  EXPECT_FALSE(Has(".focus"));
}

TEST_F(ElementPropertyBindingsTest, RefusedRegistrationStopsTheElement)
{
  Reference("*");
  CTestWidget& widget = mWidget;
  // Taking the middle name exposes the order of registration: mouse_over is already in the model
  // when focus is refused, and opacity, which would follow, is not reached.
  Occupy("k1.focus");
  EXPECT_FALSE(PublishWidgetProperties(mModel, "k1", widget));
  EXPECT_NE(nullptr, ConstParam("k1.mouse_over"));
  EXPECT_FALSE(Has("k1.opacity"));
}

TEST_F(ElementPropertyBindingsTest, ViewerConfigurationProperties)
{
  Reference("*");
  Controls::CParamViewerConfig& config = mConfig;
  config.SetPositionsCount(50);
  // The prefix goes between the element id and the property name, as in "g1.x_zoom". The last
  // argument becomes the maximum of the zoom parameter.
  ASSERT_TRUE(PublishViewerConfigProperties(mModel, "g1", "x_", config, 8.0));

  Objects::ICaptureParam* const count = Param("g1.x_positions_count");
  ASSERT_NE(nullptr, count);
  EXPECT_EQ(0.0, count->GetInfo().GetMin());
  EXPECT_EQ(1.0, count->GetInfo().GetMax());
  // The default comes from the zoomed count, not from the plain count set above.
  EXPECT_EQ(static_cast<double>(config.GetZoomedPositionsCount()), count->GetInfo().GetDefault());
  // The info gives a range of 0 to 1, yet the write is not clamped to it: 20.7 is truncated and
  // stored as 20.
  count->SetValue(20.7);
  EXPECT_EQ(20, config.GetPositionsCount());

  Objects::ICaptureParam* const zoom = Param("g1.x_zoom");
  ASSERT_NE(nullptr, zoom);
  EXPECT_EQ(1.0, zoom->GetInfo().GetMin());
  EXPECT_EQ(8.0, zoom->GetInfo().GetMax());
  CEventCounter zoomEvents(&zoom->GetValueChangedEvent());
  zoom->SetValue(2.0);
  EXPECT_EQ(2.0, config.GetZoom());
  EXPECT_EQ(1, zoomEvents.mCount);
  EXPECT_NE(nullptr, Param("g1.x_offset"));
}

TEST_F(ElementPropertyBindingsTest, MeterValueIsReadOnlyAndFollowsThePositionAndGestures)
{
  Reference("*");
  Objects::CCaptureParam& param = mParam;
  // With a maximum of 10, the parameter value 2.5 corresponds to the meter position 0.25, and 5.0
  // to 0.5.
  param.GetParamInfo().SetMax(10.0);
  param.SetValue(2.5);
  Controls::CParamViewer& meter = mMeter;
  ASSERT_TRUE(PublishMeterValueProperty(mModel, "m1", meter));
  EXPECT_EQ(nullptr, Param("m1.value"));
  Objects::IConstCaptureParam* const value = ConstParam("m1.value");
  ASSERT_NE(nullptr, value);
  EXPECT_DOUBLE_EQ(0.25, value->GetValue());
  CEventCounter events(&value->GetValueChangedEvent());
  param.SetValue(5.0);
  EXPECT_DOUBLE_EQ(0.5, value->GetValue());
  EXPECT_EQ(1, events.mCount);
  // The gesture is started on the parameter, not on the published value, which has to reflect the
  // captured state of what the meter shows.
  param.BeginCapture();
  EXPECT_TRUE(value->IsCaptured());
  param.EndCapture();
  EXPECT_FALSE(value->IsCaptured());
}

TEST_F(ElementPropertyBindingsTest, ControlValueWritesTheParameterWithinAGesture)
{
  Reference("*");
  // The parameter and the control are locals, destroyed before the fixture's destructor runs. The
  // test therefore has to clear the model itself as its last step.
  Objects::CCaptureParam param;
  param.GetParamInfo().SetMax(10.0);
  Controls::CParamControl control(&param);
  ASSERT_TRUE(PublishControlValueProperty(mModel, "k1", "x_", control));
  Objects::ICaptureParam* const value = Param("k1.x_value");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(Objects::kParamTypeInteger, value->GetInfo().GetType());
  EXPECT_EQ(1.0, value->GetInfo().GetMax());
  {
    // The inner block ends the counter's life before the model is cleared and the wrapper whose
    // event it was given is released. In the other tests the counter is gone before the fixture's
    // destructor clears the model.
    CEventCounter events(&value->GetValueChangedEvent());
    value->BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(value->IsCaptured());
    // The published value is a position from 0 to 1. Although its info has the integer type, 0.5
    // is passed on unrounded and becomes 0.5 * 10 = 5.0 in the parameter.
    value->SetValue(0.5);
    EXPECT_DOUBLE_EQ(5.0, param.GetValue());
    EXPECT_EQ(1, events.mCount);
    value->EndCapture();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(value->IsCaptured());
  }
  mModel.Clear(); // before the control dies
}

TEST_F(ElementPropertyBindingsTest, ControllerCellAndSkinWidgetDoubles)
{
  Reference("*");
  CControllerDouble& controller = mController;
  // Getters and setters are passed as member function pointers, so the double needs no common base
  // class with a real controller. The visible property also gets an event to follow; the modal one
  // is given none.
  ASSERT_TRUE(PublishWindowControllerProperties(mModel, "w", controller, &CControllerDouble::IsVisible,
                                                &CControllerDouble::SetVisible, &controller.mVisibleChanged,
                                                &CControllerDouble::IsModal, &CControllerDouble::SetModal));
  EXPECT_EQ(0.0, Param("w.visible")->GetValue());
  EXPECT_EQ(1.0, Param("w.modal")->GetInfo().GetDefault());
  CEventCounter visible(&Param("w.visible")->GetValueChangedEvent());
  Param("w.visible")->SetValue(1);
  EXPECT_TRUE(controller.mVisible);
  EXPECT_EQ(1, visible.mCount);

  CCellDouble& cell = mCell;
  ASSERT_TRUE(PublishCellVisibleProperty(mModel, "k1", cell));
  EXPECT_EQ("Show", TextOf(Param("k1.visible")->GetInfo(), 1));
  Param("k1.visible")->SetValue(0);
  EXPECT_FALSE(cell.mVisible);

  CSkinWidgetDouble& skin = mSkin;
  ASSERT_TRUE(PublishWindowOpacityProperty(mModel, skin, &CSkinWidgetDouble::GetWindowOpacity,
                                           &CSkinWidgetDouble::SetWindowOpacity, 0.8));
  Objects::ICaptureParam* const opacity = Param("window.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_STREQ("Window Opacity", opacity->GetInfo().GetName());
  // The default is the last argument of the call, not the 0.5 that the widget holds at that
  // moment.
  EXPECT_EQ(0.8, opacity->GetInfo().GetDefault());
  // A second skin root finds the name taken and publishes nothing.
  CSkinWidgetDouble& other = mOtherSkin;
  // The taken name is not reported as a failure, unlike a refused name among the widget
  // properties. The later write must reach the first widget and leave this one at its initial 0.5.
  EXPECT_TRUE(PublishWindowOpacityProperty(mModel, other, &CSkinWidgetDouble::GetWindowOpacity,
                                           &CSkinWidgetDouble::SetWindowOpacity, 0.3));
  opacity->SetValue(0.4);
  EXPECT_EQ(0.4, skin.mOpacity);
  EXPECT_EQ(0.5, other.mOpacity);
}

TEST_F(ElementPropertyBindingsTest, LightWidgetCellVisibilityAndGeometry)
{
  Reference("*");
  ASSERT_TRUE(PublishCellVisibleProperty(mModel, "k1", mWidgetCell));
  // The same cell is passed both as the element and as its group-like cell argument, and the
  // options are null because the cell was not added to a parent.
  ASSERT_TRUE(PublishLayoutElementProperties(mModel, "k1", mWidgetCell, &mWidgetCell, nullptr, SLayoutRanges()));
  EXPECT_EQ(1.0, Param("k1.visible")->GetInfo().GetDefault());
  Param("k1.visible")->SetValue(0);
  EXPECT_FALSE(mWidget.IsVisible());
  Param("k1.visible")->SetValue(1);
  EXPECT_TRUE(mWidget.IsVisible());
  // The width is read after a layout pass, which gives the cell the 20 pixels of its widget.
  mWidgetCell.Layout(C2DPoint(0, 0));
  EXPECT_EQ(20.0, Param("k1.width")->GetValue());
}

TEST_F(ElementPropertyBindingsTest, CurveOrientation)
{
  Reference("*");
  // The prefix may contain a dot of its own: "g1", "x_curve." and the property name combine to
  // "g1.x_curve.orientation".
  ASSERT_TRUE(PublishCurveOrientationProperty(mModel, "g1", "x_curve.", mCurveViewer));
  Objects::ICaptureParam* const orientation = Param("g1.x_curve.orientation");
  ASSERT_NE(nullptr, orientation);
  EXPECT_EQ("vertical", TextOf(orientation->GetInfo(), 1));
  orientation->SetValue(1);
  EXPECT_TRUE(mCurveViewer.IsVertical());
  EXPECT_EQ(1.0, orientation->GetValue());
}

TEST(WindowOpacityAttributeTest, FractionsPercentagesAndClamping)
{
  // Null, empty, unreadable and "nan" texts fall back to 1.0. A percentage is divided by 100
  // before clamping, so "150%" becomes 1.5 and then 1.0, while "-2" is raised to 0.0. A trailing
  // space does not spoil the number.
  struct SRow
  {
    char const* text;
    double expected;
  } const rows[] = {{nullptr, 1.0}, {"", 1.0}, {"0.25", 0.25}, {"40%", 0.4}, {"150%", 1.0},
                    {"-2", 0.0},    {"x", 1.0}, {"nan", 1.0},  {"0.5 ", 0.5}};
  for (SRow const& row : rows)
    EXPECT_DOUBLE_EQ(row.expected, ReadWindowOpacityAttribute(row.text)) << (row.text ? row.text : "(null)");
}

TEST(MaxZoomAttributeTest, PrefixedAttributeOrTen)
{
  Containers::CNamedAttributes attributes;
  attributes.SetValue("x_max_zoom", "4.5");
  // A text that is not a number gives the same result as a missing attribute, which the "y_"
  // lookup covers: both yield 10.
  attributes.SetValue("max_zoom", "abc");
  EXPECT_EQ(4.5, ReadMaxZoom(attributes, "x_"));
  EXPECT_EQ(10.0, ReadMaxZoom(attributes, ""));
  EXPECT_EQ(10.0, ReadMaxZoom(attributes, "y_"));
}

} // namespace
} // namespace ElementPropertyBindingsTestUnit
