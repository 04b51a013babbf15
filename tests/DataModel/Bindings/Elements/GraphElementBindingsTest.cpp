/*
 * Checks how graph drawers, color maps, parameter buttons and a scratch pad double expose their
 * settings as named model parameters. Tests build widgets through the fixture's Make(), reference
 * names, publish, and then compare the parameter with the drawer or widget behind it. Zooming a
 * viewer must reach the read-only extra pixel values through events, while style, counts and flags
 * are written from the model side. The wrappers point at the widgets, so the fixture empties the
 * model first and then destroys the widgets, latest first.
 */
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"
#include "DataModel/GUIWidgets/GraphTestSupport.h"

namespace GraphElementBindingsTestUnit {
namespace {

using namespace Corvel::DataModel;
using namespace Corvel::DataModel::Bindings;
using namespace Corvel::DataModel::Bindings::Testing;
using Corvel::Core::C2DSize;
using GraphTestSupport::CIdentityFunction;
using GraphTestSupport::MakeAxis;
using GraphTestSupport::SetUpCurve;

// A stand-in of the scratch pad's drag ranges: stored as reals, read rounded half up.
class CPadDouble
{
public:
  int32_t GetXPixelRange() const { return Round(mX); }
  // The setter takes an integer, so a fraction written through the model is already lost before
  // the value reaches the double stored here.
  void SetXPixelRange(int32_t v) { mX = v; }
  int32_t GetYPixelRange() const { return Round(mY); }
  void SetYPixelRange(int32_t v) { mY = v; }
  int32_t GetZPixelRange() const { return Round(mZ); }
  void SetZPixelRange(int32_t v) { mZ = v; }
  // The fractions lie on both sides of the rounding limit: 100.4 reads as 100 and 200.5 as 201.
  double mX = 100.4, mY = 200.5, mZ = 0.0;

private:
  // Adding one half and cutting off the fraction does the rounding: 200.5 becomes 201.0 and gives
  // 201, 100.4 becomes 100.9 and gives 100.
  static int32_t Round(double v) { return static_cast<int32_t>(v + 0.5); }
};

// A skin model that notes the names registered, in order.
class CRecordingModel : public Corvel::AppEngine::CSkinModel
{
public:
  explicit CRecordingModel(Corvel::Core::IMessageLog* log) : CSkinModel(nullptr, nullptr, log) {}
  bool AddParamWrapper(char const* name, Corvel::AppEngine::ParamKind::Wrapper* object,
                       Corvel::AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    // The name is noted before the base class decides, so a refused registration would appear in
    // the list as well. The base call still does the real work and its result is passed on.
    mNames.push_back(name);
    return CSkinModel::AddParamWrapper(name, object, filter, ownershipMode);
  }
  bool AddConstParamWrapper(char const* name, Corvel::AppEngine::ParamKind::ConstWrapper* object,
                            Corvel::AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    mNames.push_back(name);
    return CSkinModel::AddConstParamWrapper(name, object, filter, ownershipMode);
  }
  bool AddConstStringWrapper(char const* name, Corvel::AppEngine::StringKind::ConstWrapper* object,
                             Corvel::AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    mNames.push_back(name);
    return CSkinModel::AddConstStringWrapper(name, object, filter, ownershipMode);
  }
  // Shared by the three overrides, so names of different parameter kinds end up in one common
  // sequence.
  std::vector<std::string> mNames;
};

class CGraphBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  CGraphBindingsTest()
  {
    // The curve maps 0..1 to 0..1 by the identity function, which gives the viewers a valid curve
    // with simple axes.
    SetUpCurve(mCurve, MakeAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0),
               CIdentityFunction());
  }
  // The wrappers go before the widgets, the widgets in the reverse order of their making.
  ~CGraphBindingsTest() override
  {
    mModel.Clear();
    // The elements are removed one at a time from the back because std::vector does not promise an
    // order of destruction for its elements. A widget may refer to an object made before it, such
    // as a color map to its surface.
    while (!mObjects.empty())
      mObjects.pop_back();
  }

  // A widget that lives until the model has released its wrappers.
  template <class T, class... TArgs>
  T& Make(TArgs&&... args)
  {
    // The shared pointer is created with the concrete type and then stored as a pointer to void.
    // It keeps the deleter of T, so one vector can own objects of unrelated types and still
    // destroy them properly.
    std::shared_ptr<T> object = std::make_shared<T>(std::forward<TArgs>(args)...);
    mObjects.push_back(object);
    // The reference stays valid when the vector grows, since only the pointers move and not the
    // objects they own.
    return *object;
  }

  Objects::CCaptureCurve mCurve;
  Objects::CCaptureParam mParam;
  std::vector<std::shared_ptr<void>> mObjects;
};

TEST_F(CGraphBindingsTest, XYGraphPublishesItsFiveSettings)
{
  for (char const* name : {"xy.x_extra_pixels", "xy.y_extra_pixels", "xy.anti_alias", "xy.graph_style",
                           "xy.positions_count"})
    Reference(name);
  GUIWidgets::CXYCurvesViewer& viewer = Make<GUIWidgets::CXYCurvesViewer>(&mCurve, &mCurve);
  GUIWidgets::CXYCurvesGraphics& graph = viewer.GetXYCurvesGraphics();
  // Set before publishing because the current count becomes the default of the parameter, checked
  // as 512 below.
  graph.SetPositionsCount(512);
  ASSERT_TRUE(PublishXYCurvesGraphProperties(mModel, "xy", graph));
  EXPECT_NE(ConstParam("xy.x_extra_pixels"), nullptr);
  EXPECT_NE(ConstParam("xy.y_extra_pixels"), nullptr);
  EXPECT_EQ(Param("xy.x_extra_pixels"), nullptr);  // read-only

  Objects::ICaptureParam* style = Param("xy.graph_style");
  ASSERT_NE(style, nullptr);
  // The style is truncated, not rounded: 1.9 selects style 1, and the parameter reads back 1.0
  // instead of the value written.
  style->SetValue(1.9);
  EXPECT_EQ(graph.GetGraphStyle(), 1);
  EXPECT_EQ(style->GetValue(), 1.0);
  EXPECT_EQ(TextOf(style->GetInfo(), 1.0), "Curve");
  EXPECT_EQ(TextOf(style->GetInfo(), 0.0), "Dots");

  Objects::ICaptureParam* count = Param("xy.positions_count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetInfo().GetDefault(), 512.0);
  EXPECT_EQ(count->GetInfo().GetMax(), 2147483647.0);
  count->SetValue(20.7);
  EXPECT_EQ(graph.GetPositionsCount(), 20);

  Objects::ICaptureParam* antiAlias = Param("xy.anti_alias");
  ASSERT_NE(antiAlias, nullptr);
  // A flag is switched on by a fraction too: 0.3 is neither truncated nor rounded to zero first.
  antiAlias->SetValue(0.3);
  EXPECT_TRUE(graph.GetAntiAlias());
  EXPECT_EQ(TextOf(antiAlias->GetInfo(), 1.0), "On");
  // The info carries the full published name here, whereas the loop property of the buttons has a
  // display name of its own.
  EXPECT_STREQ(antiAlias->GetInfo().GetName(), "xy.anti_alias");
}

TEST_F(CGraphBindingsTest, XYGraphPublishesInOrder)
{
  // Declared before the model that receives its address, so the log is destroyed after it.
  Corvel::CoreUtilities::CMemMessageLog log;
  CRecordingModel model(&log);
  model.GetReferencedNames().AddName("xy.*");
  GUIWidgets::CXYCurvesViewer& viewer = Make<GUIWidgets::CXYCurvesViewer>(&mCurve, &mCurve);
  ASSERT_TRUE(PublishXYCurvesGraphProperties(model, "xy", viewer.GetXYCurvesGraphics()));
  // Comparing the whole list catches missing, additional and reordered names at once. The sequence
  // mixes read-only and writable parameters, so it cannot be checked per kind.
  std::vector<std::string> const expected = {"xy.x_extra_pixels", "xy.y_extra_pixels", "xy.anti_alias",
                                             "xy.graph_style", "xy.positions_count"};
  EXPECT_EQ(model.mNames, expected);
  model.Clear();
}

TEST_F(CGraphBindingsTest, ExtraPixelsFollowTheZoomThroughTheDrawerEvent)
{
  Reference("spectrum.x_extra_pixels");
  Reference("spectrum.anti_alias");
  GUIWidgets::CGUICurveViewer& viewer = Make<GUIWidgets::CGUICurveViewer>(&mCurve);
  // The extra pixels are derived from the drawer's size, so it needs a known width before the zoom
  // changes. At zoom 1 nothing lies outside the view and the value is 0.
  viewer.GetCurveGraphics().SetSize(C2DSize(300, 100));
  ASSERT_TRUE(PublishCurveGraphProperties(mModel, "spectrum", viewer.GetCurveGraphics()));
  EXPECT_FALSE(Has("spectrum.y_extra_pixels"));  // not referenced
  Objects::IConstCaptureParam* extra = ConstParam("spectrum.x_extra_pixels");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetValue(), 0.0);
  CEventCounter changes(&extra->GetValueChangedEvent());
  // The zoom is set on the viewer's input range, not on the published parameter. At zoom 2 the
  // curve is 2 * 300 = 600 pixels wide, of which 300 do not fit, and the change must be announced
  // once.
  viewer.GetCurveViewer().GetInputRange().SetZoom(2.0);
  EXPECT_EQ(extra->GetValue(), 300.0);
  EXPECT_EQ(changes.mCount, 1);

  Objects::ICaptureParam* antiAlias = Param("spectrum.anti_alias");
  ASSERT_NE(antiAlias, nullptr);
  antiAlias->SetValue(0.3);
  EXPECT_TRUE(viewer.GetCurveGraphics().GetAntiAlias());
}

TEST_F(CGraphBindingsTest, GridAndSurfaceMapPublishTheirExtraPixels)
{
  Reference("grid.*");
  Reference("map.x_extra_pixels");
  // The axis is made through Make() and before the grid, so it is destroyed after the grid that
  // was built from it.
  Objects::CParamInfo const& axis = Make<Objects::CParamInfo>(MakeAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0));
  GUIWidgets::CGUIGrid& grid = Make<GUIWidgets::CGUIGrid>(axis, axis);
  EXPECT_TRUE(PublishGridProperties(mModel, "grid", grid.GetGridGraphics()));
  EXPECT_NE(ConstParam("grid.x_extra_pixels"), nullptr);
  EXPECT_NE(ConstParam("grid.y_extra_pixels"), nullptr);
  // The map receives the address of this surface. Making the surface first means the map is
  // removed first at the end.
  Objects::CCaptureSurface& surface = Make<Objects::CCaptureSurface>();
  GUIWidgets::CGUISurfaceColorMap& map = Make<GUIWidgets::CGUISurfaceColorMap>(&surface);
  EXPECT_TRUE(PublishSurfaceColorMapProperties(mModel, "map", map.GetDrawer()));
  EXPECT_NE(ConstParam("map.x_extra_pixels"), nullptr);
}

TEST_F(CGraphBindingsTest, ColorMapPausesThroughTheModel)
{
  Reference("cm.*");
  // The cast gives the forwarded argument a real pointer type; a bare nullptr would be deduced as
  // std::nullptr_t inside Make().
  GUIWidgets::CGUICurveOverTimeColorMap& map = Make<GUIWidgets::CGUICurveOverTimeColorMap>(
      &mCurve, static_cast<Corvel::System::ITimerProvider*>(nullptr));
  map.GetDrawer().SetSize(C2DSize(100, 50));
  ASSERT_TRUE(PublishCurveOverTimeColorMapProperties(mModel, "cm", map.GetDrawer()));
  Objects::IConstCaptureParam* extra = ConstParam("cm.y_extra_pixels");
  ASSERT_NE(extra, nullptr);
  CEventCounter changes(&extra->GetValueChangedEvent());
  // With a height of 50 pixels and a zoom of 3, the content is 150 pixels high, which leaves 100
  // extra pixels.
  map.GetCurveViewer().GetOutputRange().SetZoom(3.0);
  EXPECT_EQ(extra->GetValue(), 100.0);
  EXPECT_EQ(changes.mCount, 1);
  Objects::ICaptureParam* paused = Param("cm.paused");
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(paused->GetInfo().GetDefault(), 0.0);
  EXPECT_EQ(TextOf(paused->GetInfo(), 1.0), "paused");
  paused->SetValue(1.0);
  EXPECT_TRUE(map.GetDrawer().IsPaused());
}

TEST_F(CGraphBindingsTest, ButtonLoopInfoIsNamedLoop)
{
  Reference("b.loop");
  Reference("i.loop");
  GUIWidgets::CGUIImageParamButton& button = Make<GUIWidgets::CGUIImageParamButton>(&mParam);
  GUIWidgets::CGUIInvisibleParamButton& invisible = Make<GUIWidgets::CGUIInvisibleParamButton>(&mParam);
  ASSERT_TRUE(PublishButtonLoopProperty(mModel, "b", button));
  ASSERT_TRUE(PublishButtonLoopProperty(mModel, "i", invisible));
  // Both button types share one set of expectations. The writes are made inside the loop and
  // checked on the widgets after it, which shows that each name is bound to its own button.
  for (char const* name : {"b.loop", "i.loop"})
  {
    // The expectations below do not mention the element, so the trace adds the name to a failure
    // message.
    SCOPED_TRACE(name);
    Objects::ICaptureParam* loop = Param(name);
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Loop");
    EXPECT_EQ(TextOf(loop->GetInfo(), 0.0), "false");
    EXPECT_EQ(TextOf(loop->GetInfo(), 1.0), "true");
    loop->SetValue(1.0);
  }
  EXPECT_TRUE(button.GetLoop());
  EXPECT_TRUE(invisible.GetLoop());
}

TEST_F(CGraphBindingsTest, PadRangesAreWrittenTruncated)
{
  Reference("pad.*");
  // The pad is made through Make() although it is no widget, because the published wrappers call
  // its member functions and must not outlive it.
  CPadDouble& pad = Make<CPadDouble>();
  ASSERT_TRUE(PublishScratchPadPixelRanges(mModel, "pad", pad, &CPadDouble::GetXPixelRange, &CPadDouble::SetXPixelRange,
                                           &CPadDouble::GetYPixelRange, &CPadDouble::SetYPixelRange,
                                           &CPadDouble::GetZPixelRange, &CPadDouble::SetZPixelRange));
  Objects::ICaptureParam* x = Param("pad.x_pixel_range");
  ASSERT_NE(x, nullptr);
  // The default passes through the rounding getter, so the stored 100.4 appears as 100.
  EXPECT_EQ(x->GetInfo().GetDefault(), 100.0);
  EXPECT_EQ(Param("pad.y_pixel_range")->GetValue(), 201.0);
  EXPECT_NE(Param("pad.z_pixel_range"), nullptr);
  // Reading rounds but writing truncates: 150.9 is stored as 150.0, where rounding would have
  // given 151.
  x->SetValue(150.9);
  EXPECT_EQ(pad.mX, 150.0);
  EXPECT_EQ(x->GetValue(), 150.0);
}

TEST_F(CGraphBindingsTest, RefusedNameDoesNotStopTheElement)
{
  Reference("g.*");
  // The first name of the element is taken. The call reports failure, yet the names after it are
  // still registered, in contrast to the widget properties, where a refusal ends the sequence.
  Occupy("g.x_extra_pixels");
  GUIWidgets::CGUICurveViewer& viewer = Make<GUIWidgets::CGUICurveViewer>(&mCurve);
  EXPECT_FALSE(PublishCurveGraphProperties(mModel, "g", viewer.GetCurveGraphics()));
  EXPECT_NE(ConstParam("g.y_extra_pixels"), nullptr);
  EXPECT_NE(Param("g.anti_alias"), nullptr);
  // Without an id nothing is published.
  EXPECT_TRUE(PublishCurveGraphProperties(mModel, "", viewer.GetCurveGraphics()));
}

} // namespace
} // namespace GraphElementBindingsTestUnit
