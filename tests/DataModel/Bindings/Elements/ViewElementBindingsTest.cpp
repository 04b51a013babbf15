/*
 * Exercises the objects published for 3D views, surfaces, curves, sub-skins and directory menus,
 * plus the factory for sub-skin persistent data. The binding tests reference names, publish
 * against a real widget or a double, then write through the model and compare with the bound
 * object. Published objects are bound to things the tests own, so the model has to be cleared
 * before those go away; tests with local widgets do it themselves, and the fixture's destructor
 * covers the shared view.
 */
#include "Corvel/DataModel/Bindings/Elements/ViewElementBindings.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Corvel/AppEngine/CSubSkinPersistentData.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/GUI/IEvent.h"
#include "Corvel/GUI/OSX/CMenu.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/GUI/OpenGL/C3DCompositeObject.h"
#include "Corvel/Runtime/TObjectFactory.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"
#include "Platform/AppKit/OpenGL.h"

namespace ViewElementBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel;
using namespace Corvel::DataModel::Bindings;
using namespace Corvel::DataModel::Bindings::Testing;
using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::CGUI3DObjectViewer;

// A mouse event with a fixed position whose only possible pressed button is the left one. A
// release is built with down set to false, so both button queries then answer false.
class CLeftMouseEvent : public GUI::IMouseWheelEvent
{
public:
  CLeftMouseEvent(int x, int y, bool down) : mX(x), mY(y), mDown(down) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(mX, mY); }
  bool IsModifierKeyDown(int) const override { return false; }
  bool IsButtonDown(int button) const override { return button == kLeftButton && mDown; }
  bool IsAnyButtonDown() const override { return mDown; }
  int GetWheelDelta() const override { return 0; }

private:
  int mX, mY;
  bool mDown;
};

// A stand-in of the sub-skin widget: two sources, one in use; setting the other one, or another text,
// reloads and announces the change.
class CSubSkinDouble : public AppEngine::ISkinWidget
{
public:
  char const* GetSrc() const { return mSrc.c_str(); }
  void SetSrc(char const* src)
  {
    // Compares the text and not the pointer, so an equal string from another buffer causes no
    // reload. The argument must not be null, since std::string cannot be compared with a null
    // pointer.
    if (mSrc == src)
      return;
    mSrc = src;
    ++mLoads;
    // Both fields are updated before either event is raised, so a listener that reads the source
    // or the loaded flag from its handler sees the new state.
    mLoaded = true;
    mSrcChanged.Notify();
    mLoadedChanged.Notify();
  }
  char const* GetInnerCVML() const { return mInner.c_str(); }
  // Counts as a load like a new source does, but leaves the loaded flag and its event alone.
  void SetInnerCVML(char const* text)
  {
    if (mInner == text)
      return;
    mInner = text;
    ++mLoads;
    mInnerChanged.Notify();
  }
  bool IsLoaded() override { return mLoaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
  GUI::ICreatableWidget* GetWidget() override { return nullptr; }
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const*) override {}
  void SetSkinComment(char const*) override {}
  void SetSkinName(char const*) override {}
  void SetSkinLanguageVersion(char const*) override {}
  void SetEngineLanguageVersion(char const*) override {}
  void SetShowInfo(bool) override {}
  void SetShowWarnings(bool) override {}
  AppEngine::ISkinUI& GetSkinUI() override { return *static_cast<AppEngine::ISkinUI*>(nullptr); }
  AppEngine::ISkinUI const& GetSkinUI() const override { return *static_cast<AppEngine::ISkinUI const*>(nullptr); }
  void SetRefreshPriority(int) override {}
  void SetBackground(Graphics::I2DGraphics*) override {}
  void SetWindowOpacity(double) override {}
  double GetWindowOpacity() override { return 1.0; }
  void SetRightClickAction(Objects::IConstAction*) override {}
  Objects::IConstAction* GetRightClickAction() override { return nullptr; }

  // Starts with the same text that the sub-skin test passes as the default, so writing that
  // default first is no change.
  std::string mSrc = "a.cvml", mInner;
  bool mLoaded = false;
  int mLoads = 0;
  Core::CEventProvider mSrcChanged, mInnerChanged, mLoadedChanged;
};

// A skin model that notes the names registered, in order.
class CRecordingModel : public AppEngine::CSkinModel
{
public:
  explicit CRecordingModel(Core::IMessageLog* log) : CSkinModel(nullptr, nullptr, log) {}
  bool AddParamWrapper(char const* name, AppEngine::ParamKind::Wrapper* object,
                       AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    // Noted before the base class decides, so a name it refuses would be listed too. The three
    // overrides share one list, which keeps the order across parameters, read-only parameters and
    // strings.
    mNames.push_back(name);
    return CSkinModel::AddParamWrapper(name, object, filter, ownershipMode);
  }
  bool AddConstParamWrapper(char const* name, AppEngine::ParamKind::ConstWrapper* object,
                            AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    mNames.push_back(name);
    return CSkinModel::AddConstParamWrapper(name, object, filter, ownershipMode);
  }
  bool AddConstStringWrapper(char const* name, AppEngine::StringKind::ConstWrapper* object,
                             AppEngine::ISkinModelExposure const* filter, int ownershipMode) override
  {
    mNames.push_back(name);
    return CSkinModel::AddConstStringWrapper(name, object, filter, ownershipMode);
  }
  std::vector<std::string> mNames;
};

class CViewBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  // The view is a member of this class and dies before the model in the base, so the objects bound
  // to it must be removed first.
  ~CViewBindingsTest() override { mModel.Clear(); }
  // Builds the view on first use and returns the same one afterwards, so tests that need no view
  // never create it.
  CGUI3DObjectViewer& View()
  {
    if (!mView)
      mView.reset(new CGUI3DObjectViewer(new C3DCompositeObject));
    return *mView;
  }

  std::unique_ptr<CGUI3DObjectViewer> mView;
};

// The sequence matters as well as the names: the order test compares the whole list with what the
// model recorded, ratios first, then rotations, translations and context texts.
char const* const kViewNames[] = {"view.x_ratio",     "view.y_ratio",     "view.z_ratio",     "view.transform.rx",
                                  "view.transform.ry", "view.transform.rz", "view.transform.tx", "view.transform.ty",
                                  "view.transform.tz", "view.vendor",       "view.renderer",    "view.version"};

TEST_F(CViewBindingsTest, ViewPublishesCameraAndTexts)
{
  Reference("view.*");
  // Receives the names that are to be kept with the model state; other tests pass null instead.
  AppEngine::CSkinModelExposure persistent;
  ASSERT_TRUE(Publish3DViewProperties(mModel, "view", View(), &persistent));
  for (char const* name : kViewNames)
    EXPECT_TRUE(Has(name)) << name;
  // The six transforms are kept with the model state, the ratios are not.
  EXPECT_TRUE(persistent.HasName("view.transform.rx"));
  EXPECT_TRUE(persistent.HasName("view.transform.tz"));
  EXPECT_FALSE(persistent.HasName("view.x_ratio"));

  Objects::ICaptureParam* rx = Param("view.transform.rx");
  ASSERT_NE(rx, nullptr);
  EXPECT_EQ(rx->GetInfo().GetMin(), -180.0);
  CEventCounter changes(&rx->GetValueChangedEvent());
  rx->SetValue(90.0);
  // The rotation is compared within a tolerance, while the ratio below can be compared exactly
  // because 0.25 has an exact float form.
  EXPECT_NEAR(rx->GetValue(), 90.0, 1e-4);
  EXPECT_NEAR(View().GetRotationX(), 90.0f, 1e-4f);
  // One write gives one event, with no second one echoed back from the view.
  EXPECT_EQ(changes.mCount, 1);
  EXPECT_EQ(Param("view.transform.tz")->GetInfo().GetMax(), 0.0);
  Param("view.x_ratio")->SetValue(0.25);
  EXPECT_EQ(View().GetXRatio(), 0.25f);

  // No context yet: empty texts.
  Objects::IConstCaptureString* vendor =
      AppEngine::FindModelObject<Objects::IConstCaptureString>(mModel.GetObjects(), "view.vendor", false);
  ASSERT_NE(vendor, nullptr);
  EXPECT_STREQ(vendor->GetValue(), "");
}

TEST_F(CViewBindingsTest, ViewPublishesInOrder)
{
  // Declared before the model that is given its address, so the log outlives it.
  CoreUtilities::CMemMessageLog log;
  CRecordingModel model(&log);
  model.GetReferencedNames().AddName("view.*");
  ASSERT_TRUE(Publish3DViewProperties(model, "view", View(), nullptr));
  // Vector equality checks order and count together, so a missing, extra or repeated registration
  // fails as well as a swapped one.
  EXPECT_EQ(model.mNames, std::vector<std::string>(std::begin(kViewNames), std::end(kViewNames)));
  model.Clear();
}

TEST_F(CViewBindingsTest, MouseDragIsOneGestureForEveryTransform)
{
  // The pattern covers the transforms only, which is why the ratio is expected to be absent below.
  Reference("v.transform.*");
  ASSERT_TRUE(Publish3DViewProperties(mModel, "v", View(), nullptr));
  EXPECT_FALSE(Has("v.x_ratio"));
  // The counters are locals, so they are gone before the fixture's destructor clears the model
  // whose events they listen to.
  std::vector<std::unique_ptr<CEventCounter>> begins, ends;
  for (char const* name : {"v.transform.rx", "v.transform.ry", "v.transform.rz", "v.transform.tx",
                           "v.transform.ty", "v.transform.tz"})
  {
    Objects::ICaptureParam* param = Param(name);
    ASSERT_NE(param, nullptr) << name;
    begins.emplace_back(new CEventCounter(&param->GetBeginCaptureEvent()));
    ends.emplace_back(new CEventCounter(&param->GetEndCaptureEvent()));
  }
  GUI::IMouseTarget& mouse = *View().GetMouseTarget();
  // One gesture: press at (10, 10), move by 20 in x and 10 in y, release where the move ended. The
  // events go straight to the view's mouse target, so no window is needed.
  mouse.OnLeftButtonDown(CLeftMouseEvent(10, 10, true));
  mouse.OnMouseDrag(CLeftMouseEvent(30, 20, true));
  mouse.OnLeftButtonUp(CLeftMouseEvent(30, 20, false));
  for (size_t i = 0; i < begins.size(); ++i)
  {
    // Each of the six transforms must report exactly one begin and one end, whichever of them the
    // drag really alters.
    EXPECT_EQ(begins[i]->mCount, 1) << i;
    EXPECT_EQ(ends[i]->mCount, 1) << i;
  }
}

TEST_F(CViewBindingsTest, VendorTextsComeFromTheContext)
{
  // Headless mode is set before the availability query and before any window is made.
  Platform::AppKit::SetHeadless(true);
  if (!Platform::AppKit::IsOpenGLAvailable())
    GTEST_SKIP() << "no EGL display with a desktop-GL context here";
  Reference("view.*");
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 64, 48), NSTitledWindowMask);
  {
    // The inner block makes the adapter go away before the window whose content view it wraps is
    // released.
    GUI::CWidgetAdapter parent(ObjCSend<id>(window, "contentView"));
    View().SetSize(Core::C2DSize(40, 30));
    // The view is created before publishing here, so a context exists and the texts are filled,
    // unlike in the first test, where they are empty.
    ASSERT_TRUE(View().Create(&parent));
    ASSERT_TRUE(Publish3DViewProperties(mModel, "view", View(), nullptr));
    Objects::IConstCaptureString* renderer =
        AppEngine::FindModelObject<Objects::IConstCaptureString>(mModel.GetObjects(), "view.renderer", false);
    ASSERT_NE(renderer, nullptr);
    // llvmpipe is Mesa's software renderer, so this expectation holds only where OpenGL is
    // rendered in software; a hardware driver's name would fail it.
    EXPECT_NE(std::string(renderer->GetValue()).find("llvmpipe"), std::string::npos) << renderer->GetValue();
    Objects::IConstCaptureString* vendor =
        AppEngine::FindModelObject<Objects::IConstCaptureString>(mModel.GetObjects(), "view.vendor", false);
    EXPECT_STREQ(vendor->GetValue(), View().GetGLVendor());
    // Without this check two empty strings would satisfy the comparison above.
    EXPECT_STRNE(vendor->GetValue(), "");
    // Taken down from the inside out: model objects, then the view, then the adapter at the end of
    // the block, and the window last.
    mModel.Clear();
    mView.reset();
  }
  objc_release(window);
}

TEST_F(CViewBindingsTest, ThreeDObjectSettings)
{
  Reference("s.draw_style");
  Reference("c.positions_count");
  Objects::CCaptureSurface surface;
  GUIWidgets::C3DColorSurface solid(&surface);
  // Starts from points, a style that the published range of 1 to 2 cannot express, so the writes
  // below have to move it.
  solid.SetDrawStyle(GUIWidgets::k3DDrawPoints);
  ASSERT_TRUE(Publish3DSurfaceProperties(mModel, "s", solid));
  Objects::ICaptureParam* style = Param("s.draw_style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->GetInfo().GetDefault(), 0.0);  // "points", outside the published range
  EXPECT_EQ(style->GetInfo().GetMin(), 1.0);
  EXPECT_EQ(TextOf(style->GetInfo(), 1.0), "wireframe");
  EXPECT_EQ(TextOf(style->GetInfo(), 2.0), "solid");
  style->SetValue(2.0);
  EXPECT_EQ(solid.GetDrawStyle(), GUIWidgets::k3DDrawSolid);
  // The fraction is cut off and not rounded: 1.5 becomes 1, wireframe, where rounding up would
  // have left the style at solid.
  style->SetValue(1.5);
  EXPECT_EQ(solid.GetDrawStyle(), GUIWidgets::k3DDrawWireframe);

  Objects::CCaptureCurve curve;
  GUIWidgets::C3DXYZCurves curves(&curve, &curve);
  ASSERT_TRUE(Publish3DCurvesProperties(mModel, "c", curves));
  // Truncated as well: 33.9 gives 33 positions, not 34.
  Param("c.positions_count")->SetValue(33.9);
  EXPECT_EQ(curves.GetPositionsCount(), 33);
  // The surface, the curves and their widgets are locals, so the fixture's destructor would clear
  // the model too late.
  mModel.Clear();
}

TEST_F(CViewBindingsTest, SubSkinSourcesReloadOnlyOnAChange)
{
  Reference("sub.*");
  CSubSkinDouble sub;
  // The double is passed twice: as the object on which the getter and setter pointers are called,
  // and at the end as the skin widget that supplies the loaded flag.
  ASSERT_TRUE(PublishSubSkinProperties(mModel, "sub", sub, &CSubSkinDouble::GetSrc, &CSubSkinDouble::SetSrc,
                                       &sub.mSrcChanged, "a.cvml", &CSubSkinDouble::GetInnerCVML,
                                       &CSubSkinDouble::SetInnerCVML, &sub.mInnerChanged, nullptr, sub));
  Objects::ICaptureString* src = String("sub.src");
  ASSERT_NE(src, nullptr);
  EXPECT_STREQ(src->GetInfo().GetDefaultValue(), "a.cvml");
  ASSERT_NE(String("sub.innerCVML"), nullptr);
  EXPECT_STREQ(String("sub.innerCVML")->GetInfo().GetDefaultValue(), "");
  Objects::IConstCaptureParam* loaded = ConstParam("sub.loaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetInfo().GetName(), "Loaded");
  EXPECT_EQ(TextOf(loaded->GetInfo(), 1.0), "Loaded");
  // Publishing alone loads nothing; the flag stays 0 until a source change sets it.
  EXPECT_EQ(loaded->GetValue(), 0.0);

  {
    // The counters live in their own block so that they are gone before the model and its events
    // are cleared.
    CEventCounter changes(&src->GetValueChangedEvent());
    CEventCounter loadedChanges(&loaded->GetValueChangedEvent());
    // Writing the text already held must reach neither the load counter nor the listeners.
    src->SetValue("a.cvml");
    EXPECT_EQ(sub.mLoads, 0);
    EXPECT_EQ(changes.mCount, 0);
    // A different text gives one load, one source event and one loaded event, and the loaded
    // object goes from 0 to 1.
    src->SetValue("b.cvml");
    EXPECT_EQ(sub.mLoads, 1);
    EXPECT_EQ(changes.mCount, 1);
    EXPECT_STREQ(src->GetValue(), "b.cvml");
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_EQ(loadedChanges.mCount, 1);
  }
  // The double is a local, so its objects must leave the model before it goes out of scope.
  mModel.Clear();
}

TEST_F(CViewBindingsTest, RefreshActionRescansTheDirectories)
{
  // The process id keeps test processes running at the same time out of each other's folder.
  std::filesystem::path const folder =
      std::filesystem::temp_directory_path() / ("k_refresh_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the directory is scanned.
  std::ofstream((folder / "one.cvml").string()) << "x";
  Reference("files.Refresh");
  {
    // The menu and its builder are gone before the folder is deleted.
    GUI::CPopupMenu menu;
    AppEngine::CDirectoryMenuBuilder builder(&menu);
    builder.AddFolder(folder.string().c_str());
    ASSERT_TRUE(PublishDirectoryMenuRefreshAction(mModel, "files", builder));
    // An unreferenced action counts as success although nothing is added to the model.
    ASSERT_TRUE(PublishDirectoryMenuRefreshAction(mModel, "other", builder));  // not referenced
    EXPECT_FALSE(Has("other.Refresh"));
    Objects::IConstAction* refresh =
        AppEngine::FindModelObject<Objects::IConstAction>(mModel.GetObjects(), "files.Refresh", false);
    ASSERT_NE(refresh, nullptr);
    EXPECT_STREQ(refresh->GetInfo().GetName(), "Refresh");
    refresh->Execute();
    EXPECT_EQ(builder.GetEntries().size(), 1u);
    std::ofstream((folder / "two.cvml").string()) << "y";
    // The scan replaces the entries and does not append to them: appending would give 1 + 2 = 3
    // here, while a fresh list holds 2.
    refresh->Execute();
    EXPECT_EQ(builder.GetEntries().size(), 2u);
    // Removes the action while the builder it refreshes still exists.
    mModel.Clear();
  }
  std::filesystem::remove_all(folder);
}

TEST(SubSkinPersistentDataFactory, CreatesOnlyForItsClassAndInterface)
{
  typedef Runtime::TObjectFactory<AppEngine::CSubSkinPersistentData, Objects::IDynamicPropertyValue> TFactory;
  char const* const classID = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
  char const* const interfaceID = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
  // The factory hands out an untyped pointer, so the cast below has to name the interface that was
  // asked for, not the concrete class.
  void* object = TFactory::Instance().Create(classID, interfaceID);
  ASSERT_NE(object, nullptr);
  delete static_cast<Objects::IDynamicPropertyValue*>(object);
  // A known class with an interface it is not registered for gives null, and so does leaving the
  // interface out.
  EXPECT_EQ(TFactory::Instance().Create(classID, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);
  EXPECT_EQ(TFactory::Instance().Create(classID), nullptr);
}

} // namespace
} // namespace ViewElementBindingsTestUnit
