// The 3-D viewer and 3-D object elements loaded from CVML through the built-in element table: placement
// errors, the viewer's view and its persistence, the published object values (with the bound positions
// count), and the script-drawn object with and without a script engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/AppEngine/IAppScriptEngine.h"
#include "Corvel/AppEngine/SkinUI/C3DGLScriptObject.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/OpenGL.h"

namespace View3DElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::Objects::ICaptureParam;
using GUI::OpenGL::CGUI3DObjectViewer;

// Adds one to an int that belongs to the caller each time it is executed. The pointer is not
// owned, so the int must outlive the command; with null, Execute does nothing.
class CCounter : public Core::ICommand
{
public:
  explicit CCounter(int* runs = nullptr) : mRuns(runs) {}
  void Execute() override
  {
    if (mRuns != nullptr)
      ++*mRuns;
  }
  int* mRuns;
};

// A script engine that records the commands asked for; each command counts its runs in mRuns.
class CRecordingEngine : public IAppScriptEngine
{
public:
  void Disconnect() override {}
  bool LoadScriptFile(char const*, Core::IMessageLog*) override { return true; }
  bool LoadScriptCode(char const*, char const*, Core::IMessageLog*) override { return true; }
  bool EnableExtension(char const* name) override
  {
    mExtensions.push_back(name);
    return true;
  }
  // The returned command counts into this engine's own mRuns, so it must not be executed after the
  // engine is gone. A null thisName is stored as an empty string, which keeps mCodes and
  // mThisNames the same length and lets a test match them by index.
  Core::ICommand* CreateCommand(char const* code, char const* thisName, char const*, int) override
  {
    mCodes.push_back(code);
    mThisNames.push_back(thisName != nullptr ? thisName : "");
    return new CCounter(&mRuns);
  }
  bool CompileScripts(Core::IMessageLog*) override { return true; }
  bool DeclareObjects(IConstSkinDynamicObjectsDictionary const&) override { return true; }
  bool RegisterObjects(IConstSkinDynamicObjectsDictionary const&) override { return true; }

  std::vector<std::string> mExtensions, mCodes, mThisNames;
  int mRuns = 0;
};

class CRecordingEngineFactory : public IAppScriptEngineFactory
{
public:
  // Every call makes a new engine and overwrites mLast, so a test must read mLast after the load
  // it wants to inspect. The factory never deletes the engine; mLast is usable just as long as the
  // engine lives.
  IAppScriptEngine* Create() override
  {
    mLast = new CRecordingEngine();
    return mLast;
  }
  CRecordingEngine* mLast = nullptr;
};

class View3DElements : public ::testing::Test
{
protected:
  // Puts the content after a fixed set of objects, so a test can refer to curve 'c', surface 's'
  // and parameter 'p' without declaring them. The result is that of the skin load; tests that
  // expect a refusal ignore it and look at the log.
  bool Load(std::string const& content)
  {
    return mSkin.Load("<SKIN><CURVE id='c'/><SURFACE_FROM_CURVE_OVER_TIME id='s' curve_id='c'/>"
                      "<PARAM id='p'/>" +
                      content + "</SKIN>");
  }
  CGUI3DObjectViewer* Viewer() { return FindIn(ObjCSend<id>(mSkin.mWindow, "contentView")); }
  // Searches depth first, the view itself before its children, so the first viewer in that order
  // is returned. A view without a widget gives null to the dynamic_cast, which yields null again,
  // and the search goes on into its children. Null comes back when the whole tree holds no viewer.
  static CGUI3DObjectViewer* FindIn(id view)
  {
    if (CGUI3DObjectViewer* const found = dynamic_cast<CGUI3DObjectViewer*>(GUI::Private::OSXGetWidgetFromView(view)))
      return found;
    for (id child : NSViewSubviews(view))
      if (CGUI3DObjectViewer* const found = FindIn(child))
        return found;
    return nullptr;
  }
  ICaptureParam* Param(char const* name) { return mSkin.Find<ICaptureParam>(name); }

  // Declared before the skin, so it outlives the model that may hold it.
  CRecordingEngineFactory mEngines;
  CRealElementsSkin mSkin;
};

TEST_F(View3DElements, ElementsOutOfPlaceAreRefusedWithTheirMessage)
{
  struct SCase
  {
    char const* mName;
    char const* mContent;
    char const* mError;
  };
  SCase const cases[] = {
      {"viewer in viewer", "<VIEW_3D><VIEW_3D/></VIEW_3D>", "Cannot instantiate a 3D viewer within another"},
      {"curves outside", "<XY_CURVES_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
      {"surface outside", "<COLOR_SURFACE_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
      {"grid outside", "<GRID_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
      {"script object outside", "<GL_OBJECT_3D render_script='x'/>", "Cannot create 3D Object outside of a 3D Viewer"},
  };
  for (SCase const& c : cases)
  {
    // The result of the load is not asserted: what matters here is that the right message reaches
    // the log for each misplaced element.
    Load(c.mContent);
    EXPECT_TRUE(mSkin.Logged(0, c.mError)) << c.mName;
  }
  // Objects inside a viewer, and inside one another, are accepted.
  ASSERT_TRUE(Load("<VIEW_3D><GRID_3D x_param_info_id='p.info' y_param_info_id='p.info' z_param_info_id='p.info'>"
                   "<XY_CURVES_3D x_curve_id='c' y_curve_id='c'/></GRID_3D>"
                   "<COLOR_SURFACE_3D surface_id='s'/></VIEW_3D>"));
  // The loads above each logged an error, so this list can be empty only if Errors() covers just
  // the latest load. The count in the next test depends on that too.
  EXPECT_TRUE(mSkin.Errors().empty());
  EXPECT_NE(nullptr, Viewer());
}

TEST_F(View3DElements, ARefusedElementLeavesTheEnclosingViewerItsScene)
{
  struct SCase
  {
    char const* mName;
    bool mEngine;
    char const* mRefused;
    char const* mError;
  };
  SCase const cases[] = {
      {"nested viewer", false, "<VIEW_3D/>", "Cannot instantiate a 3D viewer within another"},
      {"script object without engine", false, "<GL_OBJECT_3D render_script='x'/>",
       "no script engine available, cannot use script."},
      {"script object without script", true, "<GL_OBJECT_3D/>", "render_script attribute is empty"},
  };
  for (SCase const& c : cases)
  {
    mSkin.Model().SetScriptEngineFactory(c.mEngine ? &mEngines : nullptr);
    // The surface inside and the curves outside are probes for the viewer's scene. If the refused
    // element ended the scene, the surface would be reported as well and the count below would be
    // 2. If the scene stayed open past the end of the viewer, the curves would be accepted and the
    // count would be 0.
    Load(std::string("<VIEW_3D>") + c.mRefused + "<COLOR_SURFACE_3D surface_id='s'/></VIEW_3D><XY_CURVES_3D/>");
    EXPECT_TRUE(mSkin.Logged(0, c.mError)) << c.mName;
    // Only the object after the viewer is outside it.
    std::vector<std::string> const errors = mSkin.Errors();
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Cannot create 3D Object outside of a 3D Viewer"))
        << c.mName;
  }
  mSkin.Model().SetScriptEngineFactory(nullptr);
}

TEST_F(View3DElements, TheViewStartsFromItsAttributesAndPublishesItsRanges)
{
  // The PARAM_TEXT elements are here for their references: a view value is published under the
  // viewer's id when something in the skin names it. They stand after the viewer, so a reference
  // further down the document has to count as well.
  ASSERT_TRUE(Load("<VIEW_3D id='v' width='120' height='80' x_ratio='0.5' transform.rx='30'/>"
                   "<PARAM_TEXT param_id='v.transform.tz'/><PARAM_TEXT param_id='v.x_ratio'/>"
                   "<PARAM_TEXT param_id='v.transform.rx'/>"));
  CGUI3DObjectViewer* const viewer = Viewer();
  ASSERT_NE(nullptr, viewer);
  EXPECT_FLOAT_EQ(0.5f, viewer->GetXRatio());
  // Neither y_ratio nor transform.tz is given, so 1 and -2 are the values a viewer starts with.
  // The rotation gets a tolerance where the others are compared as floats, because 30 degrees need
  // not come back exactly.
  EXPECT_FLOAT_EQ(1.0f, viewer->GetYRatio());
  EXPECT_FLOAT_EQ(-2.0f, viewer->GetTranslationZ());
  EXPECT_NEAR(30.0f, viewer->GetRotationX(), 1e-3);
  EXPECT_EQ(120, viewer->GetSize().GetWidth());
  EXPECT_EQ(80, viewer->GetSize().GetHeight());

  ICaptureParam* const tz = Param("v.transform.tz");
  ASSERT_NE(nullptr, tz);
  EXPECT_DOUBLE_EQ(-20.0, tz->GetInfo().GetMin());
  EXPECT_DOUBLE_EQ(0.0, tz->GetInfo().GetMax());
  EXPECT_DOUBLE_EQ(-2.0, tz->GetValue());
  ASSERT_NE(nullptr, Param("v.x_ratio"));
  EXPECT_DOUBLE_EQ(0.5, Param("v.x_ratio")->GetValue());
  // Not referenced: not published.
  EXPECT_FALSE(mSkin.Has("v.y_ratio"));
  EXPECT_FALSE(mSkin.Has("v.transform.tx"));

  // Without an id nothing is published and view drags are not gestures of the skin.
  ASSERT_TRUE(Load("<VIEW_3D/>"));
  // The name an empty id would produce, as published names are the id, a dot and the property.
  EXPECT_FALSE(mSkin.Has(".x_ratio"));
  ASSERT_NE(nullptr, Viewer());
  Viewer()->GetViewpointCapture().BeginCapture();
  EXPECT_FALSE(mSkin.mHost.mSkin.IsCaptured());
  Viewer()->GetViewpointCapture().EndCapture();
}

TEST_F(View3DElements, APersistentViewpointRestoresTheTransformsButNotTheRatios)
{
  ASSERT_TRUE(Load("<VIEW_3D id='v' persistent_viewpoint='true'/><PARAM_TEXT param_id='v.x_ratio'/>"));
  // All six transforms must exist although nothing in this skin refers to them:
  // persistent_viewpoint='true' alone publishes them. x_ratio is not part of that set, which is
  // why it needs the PARAM_TEXT above.
  for (char const* name : {"v.transform.rx", "v.transform.ry", "v.transform.rz", "v.transform.tx", "v.transform.ty",
                           "v.transform.tz"})
    ASSERT_NE(nullptr, Param(name)) << name;
  Param("v.transform.rx")->SetValue(45.0);
  Param("v.transform.tz")->SetValue(-5.0);
  Param("v.x_ratio")->SetValue(0.25);
  // The state is taken with rx 45, tz -5 and x_ratio 0.25, then all three are changed before it is
  // loaded back. The transforms must return to 45 and -5, while x_ratio must stay at the later
  // 0.75, which shows that it is not restored from the state.
  CModelState state;
  mSkin.Model().SaveState(state);
  Param("v.transform.rx")->SetValue(0.0);
  Param("v.transform.tz")->SetValue(-1.0);
  Param("v.x_ratio")->SetValue(0.75);
  mSkin.Model().LoadState(state, false);
  EXPECT_NEAR(45.0, Viewer()->GetRotationX(), 1e-3);
  EXPECT_FLOAT_EQ(-5.0f, Viewer()->GetTranslationZ());
  EXPECT_FLOAT_EQ(0.75f, Viewer()->GetXRatio());

  // Any other value: the transforms are published only when referenced.
  ASSERT_TRUE(Load("<VIEW_3D id='v' persistent_viewpoint='yes'/>"));
  EXPECT_FALSE(mSkin.Has("v.transform.rx"));
}

TEST_F(View3DElements, TheSurfaceDrawStyleAndItsPublishedRange)
{
  struct SCase
  {
    char const* mValue;
    double mStyle;
  };
  // An unknown style name gives the same value as "solid", 2, and is not a load failure.
  for (SCase const& c : {SCase{"points", 0}, SCase{"wireframe", 1}, SCase{"solid", 2}, SCase{"other", 2}})
  {
    ASSERT_TRUE(Load(std::string("<VIEW_3D><COLOR_SURFACE_3D id='cs' surface_id='s' draw_style='") + c.mValue +
                     "'/></VIEW_3D><PARAM_TEXT param_id='cs.draw_style'/>"));
    ICaptureParam* const style = Param("cs.draw_style");
    ASSERT_NE(nullptr, style) << c.mValue;
    EXPECT_DOUBLE_EQ(c.mStyle, style->GetValue()) << c.mValue;
    // The published minimum is 1 in all four cases, also for "points", whose value of 0 is still
    // read back unchanged.
    EXPECT_DOUBLE_EQ(1.0, style->GetInfo().GetMin()) << c.mValue;
  }
}

TEST_F(View3DElements, APositionsCountAboveTheLimitIsRefusedAndTheCountKept)
{
  // From the attribute: the object's own count stays.
  ASSERT_TRUE(Load("<VIEW_3D><XY_CURVES_3D id='xy' x_curve_id='c' y_curve_id='c' positions_count='2147483647'/>"
                   "</VIEW_3D>"
                   "<PARAM_TEXT param_id='xy.positions_count'/>"));
  ASSERT_NE(nullptr, Param("xy.positions_count"));
  // The refused attribute leaves the count an object has without one, 1024, and the load itself
  // still succeeds.
  EXPECT_DOUBLE_EQ(1024.0, Param("xy.positions_count")->GetValue());
  EXPECT_TRUE(mSkin.LoggedContaining("positions_count 2147483647 refused"));

  // From a link: the last accepted count stays; the limit itself is accepted.
  ASSERT_TRUE(Load("<PARAM id='n' type='integer' min='0' max='2147483647' default='64'/>"
                   "<VIEW_3D><XY_CURVES_3D id='xy' x_curve_id='c' y_curve_id='c'/></VIEW_3D>"
                   "<PARAM_LINK from='n' to='xy.positions_count'/>"));
  ICaptureParam* const count = Param("xy.positions_count");
  ASSERT_NE(nullptr, count);
  // The link carries the default of 'n' over during the load, so 64 replaces the object's own 1024
  // before any SetValue.
  EXPECT_DOUBLE_EQ(64.0, count->GetValue());
  Param("n")->SetValue(1048576.0);
  EXPECT_DOUBLE_EQ(1048576.0, count->GetValue());
  // The count goes from 64 to 1048576 and then stays there. A refused value must not bring back 64
  // or 1024, nor be cut down to the limit silently: the refusal is logged with the value asked
  // for.
  Param("n")->SetValue(2147483647.0);
  EXPECT_DOUBLE_EQ(1048576.0, count->GetValue());
  EXPECT_TRUE(mSkin.LoggedContaining("positions_count 2147483647 refused"));
}

TEST_F(View3DElements, AScriptObjectNeedsAnEngineAndARenderScript)
{
  mSkin.Model().SetScriptEngineFactory(nullptr);
  // No engine: logged, not a failure, nothing created.
  Load("<VIEW_3D><GL_OBJECT_3D id='g' render_script='glBegin(GL_QUADS);'/></VIEW_3D>");
  // Comparing the whole list, and not just looking for the message, proves that the missing engine
  // is reported once and causes no further error.
  EXPECT_EQ((std::vector<std::string>{"no script engine available, cannot use script."}), mSkin.Errors());

  mSkin.Model().SetScriptEngineFactory(&mEngines);
  Load("<VIEW_3D><GL_OBJECT_3D id='g'/></VIEW_3D>");
  EXPECT_TRUE(mSkin.Logged(0, "render_script attribute is empty"));

  ASSERT_TRUE(Load("<VIEW_3D width='40' height='30'><GL_OBJECT_3D id='g' render_script='draw();'/></VIEW_3D>"
                   "<SYSTEM_ACTION_BUTTON action_id='g.Invalidate'/>"));
  // Read after the load, since a load may have made a new engine. The comparisons below are
  // against whole lists, so loading one script object must enable one extension and create one
  // command, with the object's id as its script name.
  CRecordingEngine* const engine = mEngines.mLast;
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ(std::vector<std::string>{"OpenGL"}, engine->mExtensions);
  EXPECT_EQ(std::vector<std::string>{"draw();"}, engine->mCodes);
  EXPECT_EQ(std::vector<std::string>{"g"}, engine->mThisNames);
  DataModel::Objects::IConstAction* const invalidate = mSkin.Find<DataModel::Objects::IConstAction>("g.Invalidate");
  ASSERT_NE(nullptr, invalidate);
  EXPECT_STREQ("Invalidate", invalidate->GetInfo().GetName());
  // No result is checked; the action just has to be executable on a loaded object that has not
  // been drawn by this test.
  invalidate->Execute();

  // Drawing the viewer runs the script (where a desktop-GL context can be made).
  Platform::AppKit::SetHeadless(true);
  if (Platform::AppKit::IsOpenGLAvailable())
  {
    // The script may have run before this point, so the number of runs is compared with a starting
    // value. One picture may take more than one draw, hence "greater than" and not an exact count.
    int const before = engine->mRuns;
    std::string const picture = ::testing::TempDir() + "view3d_script_object.png";
    EXPECT_TRUE(Platform::AppKit::WriteWindowPNG(mSkin.mWindow, picture.c_str()));
    std::remove(picture.c_str());
    EXPECT_GT(engine->mRuns, before);
  }
}

TEST(C3DGLScriptObjectTest, DrawingRunsTheCommandUntilDisconnected)
{
  int runs = 0;
  // The command lives on the stack, so this test relies on the script object not deleting the
  // command it is given.
  CCounter command(&runs);
  C3DGLScriptObject object(&command);
  object.Draw();
  EXPECT_EQ(1, runs);
  // After Disconnect the object has let go of the command: GetCommand gives null and a further
  // Draw leaves the count at 1.
  object.Disconnect();
  object.Draw();
  EXPECT_EQ(1, runs);
  EXPECT_EQ(nullptr, object.GetCommand());
  C3DGLScriptObject empty(nullptr);
  // An object made without a command must accept Draw and do nothing; passing means getting here
  // without a crash.
  empty.Draw();
}

} // namespace
} // namespace View3DElementsTestUnit
