// The skin factory loading whole CVML documents into a test host: the SKIN root's description, report
// flags, refresh priority, right-click action, background, size, root widget and window opacity, the
// "window.opacity" and "window.loaded" objects, the two passes with their progress texts, and windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace CSkinUIFactoryTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
typedef std::vector<std::string> Texts;

// A plain native widget that shows skins: it records what the SKIN root hands it.
class CTestSkinHost : public GUI::CCustomWidget, public virtual ISkinWidget
{
public:
  CTestSkinHost(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log)
      : mSkin(timers, invoker, log)
  {
  }
  // Unloading makes the skin call back into the host, for example to clear the right-click action.
  // It therefore runs in the destructor body, while all members of the host still exist.
  ~CTestSkinHost() override { mSkin.Unload(); }

  // The host offers a native widget and no light one, so a light-mode skin has to create its own
  // light root inside it.
  GUI::ICreatableWidget* GetWidget() override { return this; }
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const* author) override { mAuthor = Text(author); }
  void SetSkinComment(char const* comment) override { mComment = Text(comment); }
  void SetSkinName(char const* name) override { mName = Text(name); }
  void SetSkinLanguageVersion(char const* version) override { mSkinLanguage = Text(version); }
  void SetEngineLanguageVersion(char const* version) override { mEngineLanguage = Text(version); }
  void SetShowInfo(bool show) override { mShowInfo = show; }
  void SetShowWarnings(bool show) override { mShowWarnings = show; }
  ISkinUI& GetSkinUI() override { return mSkin; }
  ISkinUI const& GetSkinUI() const override { return mSkin; }
  // Each call is appended, so a test can tell "never called" from "called with 0".
  void SetRefreshPriority(int priority) override { mPriorities.push_back(priority); }
  bool IsLoaded() override { return mLoaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
  // The host takes ownership of the drawer, and a new one replaces and deletes the previous one.
  void SetBackground(Graphics::I2DGraphics* drawer) override { mBackground.reset(drawer); }
  void SetWindowOpacity(double opacity) override { mOpacity = opacity; }
  double GetWindowOpacity() override { return mOpacity; }
  void SetRightClickAction(DataModel::Objects::IConstAction* action) override { mAction = action; }
  // The default applies only while no action is set. A non-null placeholder action therefore
  // suppresses the default, which is how an empty right_click_action attribute works.
  DataModel::Objects::IConstAction* GetRightClickAction() override
  {
    return mAction != nullptr ? mAction : mDefaultAction;
  }

  // Turns null into a visible text, so that a setter called with null differs from one that was
  // never called, whose string is still empty.
  static std::string Text(char const* text) { return text != nullptr ? text : "(null)"; }

  CGUISkinData mSkin;
  std::string mAuthor, mComment, mName, mSkinLanguage, mEngineLanguage;
  // Both flags start opposite to what a SKIN without attributes sets, so the test of the defaults
  // proves that the setters were really called.
  bool mShowInfo = true;
  bool mShowWarnings = false;
  std::vector<int> mPriorities;
  bool mLoaded = false;
  Core::CEventProvider mLoadedChanged;
  std::unique_ptr<Graphics::I2DGraphics> mBackground;
  double mOpacity = 1.0;
  DataModel::Objects::IConstAction* mAction = nullptr;
  DataModel::Objects::IConstAction* mDefaultAction = nullptr;
};

class SkinFactory : public ::testing::Test
{
protected:
  // Headless mode is set before the first window is made. The native host must exist inside the
  // window before the factory loads anything into it, and its size of 300 x 200 is what a skin
  // with a width alone is measured against.
  SkinFactory() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr, &mTable));
  }
  ~SkinFactory() override
  {
    // The factory goes first because it works on the host and the parser. Then the skin's widgets
    // are released, then the native host that contained them, and last the window around it.
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
  }

  bool Load(char const* text) { return mFactory->LoadSkinText(text, nullptr); }
  ISkinModel& Model() { return mHost.mSkin.GetModel(); }
  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(Model().GetObjects(), name, false);
  }
  // The root of a light-mode skin: the light widget (in an adapter inside the native host) holding the
  // background drawer.
  GUI::ILightWidget* RootWidget() { return mFactory->GetHandler().GetState().mLevel.mLightWidget; }
  // Null for skins loaded with light_mode off, where the host holds the drawer instead.
  Graphics::I2DGraphics* RootDrawer() { return RootWidget() != nullptr ? RootWidget()->GetGraphics() : nullptr; }
  // The layout cell of the root widget's adapter: the last cell added to the host's cell.
  Layout::CBaseGroupLayoutCell* RootCell()
  {
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    // The host cell's insert position identifies the adapter's cell, so this works as long as
    // nothing moves that position after the load. A missing host cell gives null.
    Layout::IGroupLayoutCell* const host = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    return host != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(host->GetInsertAfter()) : nullptr;
  }

  // The declaration order matters: the host is built from the log, timers and invoker, and the
  // factory from the log, parser, host and table. Members are destroyed in reverse, so what is
  // pointed to outlives its users.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  CTestElementTable mTable;
  id mWindow = nullptr;
  CTestSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
};

TEST_F(SkinFactory, ASkinWithoutAttributesGetsTheDefaults)
{
  ASSERT_TRUE(Load("<SKIN/>")) << ::testing::PrintToString(mLog.Errors());
  EXPECT_FALSE(mHost.mShowInfo);
  EXPECT_TRUE(mHost.mShowWarnings);
  // The engine reports its own language version regardless of the skin, while a missing
  // language_version reaches the host as null.
  EXPECT_EQ("2.0", mHost.mEngineLanguage);
  EXPECT_EQ("(null)", mHost.mSkinLanguage);
  EXPECT_EQ("(null)", mHost.mName);
  // An absent refresh_priority makes no call at all, unlike an empty one, which sets 0.
  EXPECT_TRUE(mHost.mPriorities.empty());
  EXPECT_EQ(1.0, mHost.mOpacity);
  EXPECT_EQ(nullptr, mHost.mBackground.get()) << "the light root holds the background";
  // A light root widget in the native host, drawing black and sized to its content.
  Graphics::CColorDrawer* const drawer = dynamic_cast<Graphics::CColorDrawer*>(RootDrawer());
  ASSERT_NE(nullptr, drawer);
  EXPECT_FALSE(drawer->HitTest(Core::C2DPoint(0, 0))) << "no default right-click action";
  EXPECT_NE(nullptr, dynamic_cast<GUI::CLightWidgetAdapter*>(mFactory->GetHandler().GetState().mLevel.mWidget));
  Layout::CBaseGroupLayoutCell* const cell = RootCell();
  ASSERT_NE(nullptr, cell);
  EXPECT_TRUE(cell->GetAutoWidth());
  EXPECT_TRUE(cell->GetAutoHeight());
  // No element refers to either name, so neither object is published.
  EXPECT_EQ(nullptr, Model().GetObjects().FindObject("window.opacity"));
  EXPECT_EQ(nullptr, Model().GetObjects().FindObject("window.loaded"));
}

TEST_F(SkinFactory, ReportFlagsAndRefreshPriorityTakeOnlyTheirKeywords)
{
  ASSERT_TRUE(Load("<SKIN show_info='yes' show_warnings='no' refresh_priority='low' name='n' author='a' "
                   "comment='c' language_version='1.5'/>"));
  // "yes" is not the keyword that turns the information on, and "no" is not the one that turns the
  // warnings off, so both flags end at their defaults.
  EXPECT_FALSE(mHost.mShowInfo);
  EXPECT_TRUE(mHost.mShowWarnings);
  EXPECT_EQ(std::vector<int>{0}, mHost.mPriorities);
  EXPECT_EQ("n", mHost.mName);
  EXPECT_EQ("a", mHost.mAuthor);
  EXPECT_EQ("c", mHost.mComment);
  EXPECT_EQ("1.5", mHost.mSkinLanguage);
}

TEST_F(SkinFactory, RefreshPriorityKeywords)
{
  struct SCase
  {
    char const* mText;
    // The keywords are case-sensitive: "HIGH" falls to 0 just as an empty or unknown text does,
    // while "high" gives 2.
    int mPriority;
  } const cases[] = {{"normal", 1}, {"high", 2}, {"HIGH", 0}, {"", 0}};
  for (SCase const& c : cases)
  {
    // One fixture serves all cases, so each starts by forgetting the recorded calls, unloading the
    // previous skin and resetting the factory's state, in that order.
    mHost.mPriorities.clear();
    mHost.mSkin.Unload();
    mFactory->ResetState();
    ASSERT_TRUE(Load(("<SKIN refresh_priority='" + std::string(c.mText) + "'/>").c_str())) << c.mText;
    EXPECT_EQ(std::vector<int>{c.mPriority}, mHost.mPriorities) << c.mText;
  }
}

TEST_F(SkinFactory, WindowOpacityAttribute)
{
  struct SCase
  {
    char const* mText;
    double mOpacity;
  } const cases[] = {{"50%", 0.5}, {"150%", 1.0}, {"2", 1.0}, {"-1", 0.0}, {"", 1.0}, {"0.25", 0.25}};
  for (SCase const& c : cases)
  {
    mHost.mOpacity = 1.0;
    mHost.mSkin.Unload();
    mFactory->ResetState();
    ASSERT_TRUE(Load(("<SKIN window.opacity='" + std::string(c.mText) + "'/>").c_str())) << c.mText;
    EXPECT_DOUBLE_EQ(c.mOpacity, mHost.mOpacity) << c.mText;
  }
}

TEST_F(SkinFactory, WindowOpacityObjectIsPublishedOnceAndWindowLoadedIsReplaced)
{
  // The knob and the meter are there for their param_id values: being referred to is what gets the
  // two window objects published.
  char const* const skin = "<SKIN window.opacity='50%'><TEST_KNOB id='k1' param_id='window.opacity'/>"
                           "<TEST_METER id='m1' param_id='window.loaded'/></SKIN>";
  ASSERT_TRUE(Load(skin)) << ::testing::PrintToString(mLog.Errors());
  auto* const opacity = Find<DataModel::Objects::ICaptureParam>("window.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_STREQ("Window Opacity", opacity->GetInfo().GetName());
  EXPECT_EQ(0.0, opacity->GetInfo().GetMin());
  EXPECT_EQ(1.0, opacity->GetInfo().GetMax());
  // The default is the value from the SKIN attribute, 50% or 0.5, and not the upper end of the
  // range.
  EXPECT_DOUBLE_EQ(0.5, opacity->GetInfo().GetDefault());
  opacity->SetValue(0.75);
  EXPECT_DOUBLE_EQ(0.75, mHost.mOpacity);
  auto* const loaded = Find<DataModel::Objects::IConstCaptureParam>("window.loaded");
  ASSERT_NE(nullptr, loaded);
  // The flag is changed without raising the loaded-changed event, so the 1.0 below shows that the
  // object asks the host each time it is read.
  mHost.mLoaded = true;
  EXPECT_EQ(1.0, loaded->GetValue());

  // A second SKIN over the same model: the existing opacity object stays, "window.loaded" is new.
  mFactory->ResetState();
  ASSERT_TRUE(Load(skin)) << ::testing::PrintToString(mLog.Errors());
  // The skin was not unloaded in between, so the model still holds the first object, and comparing
  // the pointers shows that it was kept rather than replaced by an equal one.
  EXPECT_EQ(opacity, Find<DataModel::Objects::ICaptureParam>("window.opacity"));
  auto* const reloaded = Find<DataModel::Objects::IConstCaptureParam>("window.loaded");
  ASSERT_NE(nullptr, reloaded);
  EXPECT_EQ(0.0, reloaded->GetInfo().GetDefault());
}

TEST_F(SkinFactory, AnEmptyRightClickActionDisablesTheDefaultMenuAndTheBackgroundHit)
{
  DataModel::Objects::CAction hostDefault;
  // With a host default the background would normally answer hits, so the failed hit test below is
  // due to the empty attribute alone.
  mHost.mDefaultAction = &hostDefault;
  ASSERT_TRUE(Load("<SKIN right_click_action=''/>"));
  // An empty attribute sets the model's not-found action instead of null. As it is not null,
  // GetRightClickAction() no longer falls back to the host's default.
  EXPECT_EQ(&Model().GetNotFoundAction(), mHost.mAction);
  ASSERT_NE(nullptr, RootDrawer());
  EXPECT_FALSE(RootDrawer()->HitTest(Core::C2DPoint(0, 0)));
  mHost.mSkin.Unload();
  EXPECT_EQ(nullptr, mHost.mAction) << "the host keeps no action of a released model";
}

TEST_F(SkinFactory, AnAbsentRightClickActionKeepsTheHostDefault)
{
  DataModel::Objects::CAction hostDefault;
  mHost.mDefaultAction = &hostDefault;
  DataModel::Objects::CAction mine;
  // The host starts with another action set, so the null expected below proves that loading a SKIN
  // without the attribute actively clears it.
  mHost.mAction = &mine;
  ASSERT_TRUE(Load("<SKIN/>"));
  EXPECT_EQ(nullptr, mHost.mAction);
  EXPECT_EQ(&hostDefault, mHost.GetRightClickAction());
  ASSERT_NE(nullptr, RootDrawer());
  EXPECT_TRUE(RootDrawer()->HitTest(Core::C2DPoint(0, 0)));
}

TEST_F(SkinFactory, ARightClickActionConnectsAtLinkingAndAnUnknownOneIsReported)
{
  DataModel::Objects::CAction action;
  // The action is in the model before the load, so the name can be resolved when the skin is
  // linked.
  ASSERT_TRUE(Model().AddAction("menu", &action, nullptr, 0));
  ASSERT_TRUE(Load("<SKIN right_click_action='menu'/>"));
  EXPECT_EQ(&action, mHost.mAction);
  ASSERT_NE(nullptr, RootDrawer());
  EXPECT_TRUE(RootDrawer()->HitTest(Core::C2DPoint(0, 0)));
  mHost.mSkin.Unload();
  EXPECT_EQ(nullptr, mHost.mAction);

  mFactory->ResetState();
  // Clearing the log makes the first error found below belong to the second load.
  mLog.Clear();
  EXPECT_FALSE(Load("<SKIN right_click_action='x'/>"));
  EXPECT_EQ(nullptr, mHost.mAction);
  Texts const errors = mLog.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ("x: Unknown identifier (object does not exist).", errors.front());
}

TEST_F(SkinFactory, AWidthAloneRequestsItWithTheHostHeightAndSizesVerticallyOnly)
{
  ASSERT_TRUE(Load("<SKIN width='400'/>"));
  Layout::CBaseGroupLayoutCell* const cell = RootCell();
  ASSERT_NE(nullptr, cell);
  EXPECT_FALSE(cell->GetAutoWidth());
  EXPECT_TRUE(cell->GetAutoHeight());
  // The missing height is filled in from the host: 400 comes from the skin and 200 from the
  // fixture's 300 x 200 host. The height stays automatic, so it can still follow the content.
  EXPECT_EQ(Core::C2DSize(400, 200), cell->GetRequestedSize());
}

TEST_F(SkinFactory, ABackgroundImageFixesTheSizeUnlessRepeated)
{
  std::string const path = ::testing::TempDir() + "corvel_skin_factory_background.png";
  ASSERT_TRUE(WriteOpaquePng(path));
  mParser.AddReadFolder(::testing::TempDir().c_str());  // the skin text has no folder of its own
  ASSERT_TRUE(Load(("<SKIN background_image='" + path + "'/>").c_str())) << ::testing::PrintToString(mLog.Errors());
  auto* const image = dynamic_cast<Graphics::CImageGraphics*>(RootDrawer());
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(Core::C2DSize(4, 3), image->GetImageSize());
  Layout::CBaseGroupLayoutCell* cell = RootCell();
  ASSERT_NE(nullptr, cell);
  EXPECT_FALSE(cell->GetAutoWidth());
  EXPECT_FALSE(cell->GetAutoHeight());
  // The requested size is the image's own 4 x 3, with both automatic sizes off.
  EXPECT_EQ(Core::C2DSize(4, 3), cell->GetRequestedSize());

  mHost.mSkin.Unload();
  mFactory->ResetState();
  // A repeated image has no size to impose, so the cell goes back to sizing itself to its content.
  // With repeat and stretch both given, the drawer ends up in draw mode 2.
  ASSERT_TRUE(Load(("<SKIN background_image='" + path + "' repeat='true' stretch='true'/>").c_str()));
  // The file can go at this point because both loads are done and the remaining checks read just
  // the drawer and the cell.
  std::remove(path.c_str());
  auto* const stretched = dynamic_cast<Graphics::CImageGraphics*>(RootDrawer());
  ASSERT_NE(nullptr, stretched);
  EXPECT_EQ(2, stretched->GetDrawMode());
  cell = RootCell();
  ASSERT_NE(nullptr, cell);
  EXPECT_TRUE(cell->GetAutoWidth());
  EXPECT_TRUE(cell->GetAutoHeight());
}

TEST_F(SkinFactory, WithADefaultActionTheBackgroundColourIsHitTestable)
{
  DataModel::Objects::CAction hostDefault;
  // The default action is what makes the colour drawer answer hits; without one, the same kind of
  // drawer lets them through.
  mHost.mDefaultAction = &hostDefault;
  ASSERT_TRUE(Load("<SKIN background_color='#102030' light_mode='false'/>"));
  // The native path hands the drawer to the host.
  Graphics::CColorDrawer* const drawer = dynamic_cast<Graphics::CColorDrawer*>(mHost.mBackground.get());
  ASSERT_NE(nullptr, drawer);
  EXPECT_TRUE(drawer->HitTest(Core::C2DPoint(0, 0)));
  EXPECT_EQ(nullptr, RootWidget());
}

TEST_F(SkinFactory, EditBoxesDrawTheirBorderAndCommitAtTheEndOfEditingByDefault)
{
  ASSERT_TRUE(Load("<SKIN><EDIT_BOX id='plain'/><EDIT_BOX id='custom' show_edges='false' change_on_type='true' "
                   "background_color='#00FF00'/></SKIN>"))
      << ::testing::PrintToString(mLog.Errors());
  auto* const plain = mTable.Widget<GUI::Widgets::CTextEditBoxBase>("plain");
  auto* const custom = mTable.Widget<GUI::Widgets::CTextEditBoxBase>("custom");
  ASSERT_NE(nullptr, plain);
  ASSERT_NE(nullptr, custom);
  EXPECT_FALSE(plain->GetChangeOnType());
  EXPECT_TRUE(custom->GetChangeOnType());
  // The border and colour checks read the native text field, so both boxes must have been created
  // first.
  ASSERT_TRUE(plain->IsCreated());
  ASSERT_TRUE(custom->IsCreated());
  Platform::AppKit::STextFieldInfo info;
  ASSERT_TRUE(Platform::AppKit::GetTextFieldInfo(static_cast<id>(plain->GetNativeHandle()), info));
  EXPECT_TRUE(info.mBordered);
  ASSERT_TRUE(Platform::AppKit::GetTextFieldInfo(static_cast<id>(custom->GetNativeHandle()), info));
  EXPECT_FALSE(info.mBordered);
  // #00FF00 read back as fractions: the red component is 0.0 and the green one 1.0.
  EXPECT_EQ(0.0, info.mBackground[0]);
  EXPECT_EQ(1.0, info.mBackground[1]);
  // Neither box gives a width or height, so this is the size an edit box takes by default.
  EXPECT_EQ(Core::C2DSize(100, 20), plain->GetSize());
}

TEST(EmptyGraphics, AHitTestableEmptyDrawerAnswersInsideItsSizeOnly)
{
  Graphics::C2DEmptyGraphics drawer(true, true);
  drawer.SetSize(Core::C2DSize(10, 10));
  // The right and bottom edges are exclusive: in a 10 x 10 drawer 9 is the last coordinate inside
  // and 10 is already outside. Answering hits does not stop the drawer from being transparent.
  EXPECT_TRUE(drawer.HitTest(Core::C2DPoint(9, 9)));
  EXPECT_FALSE(drawer.HitTest(Core::C2DPoint(10, 0)));
  EXPECT_TRUE(drawer.IsTransparent());
}

TEST_F(SkinFactory, ProgressTextsOfATextLoad)
{
  ASSERT_TRUE(Load("<SKIN/>"));
  Texts const infos = mLog.Infos();
  // This guards the indexing below, which would otherwise read past the end of a short log.
  ASSERT_GE(infos.size(), 2u);
  EXPECT_EQ("Pre-Parsing the skin...", infos[0]);
  EXPECT_EQ("Parsing the string...", infos[1]);
}

TEST_F(SkinFactory, ATextWhosePreParseFailsStillRunsTheCreationPass)
{
  // The unclosed ROW breaks the pre-parse as well as the creation pass. A text load goes on to the
  // second pass all the same, but the fatal error must be logged once and not once per pass.
  EXPECT_FALSE(Load("<SKIN><ROW></SKIN>"));
  Texts const infos = mLog.Infos();
  EXPECT_NE(infos.end(), std::find(infos.begin(), infos.end(), "Parsing the string..."));
  Texts const errors = mLog.Errors();
  EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Fatal error: skin loading failed"));
}

TEST_F(SkinFactory, AFileWhosePreParseFailsStopsThere)
{
  std::string const path = ::testing::TempDir() + "corvel_skin_factory_bad.xml";
  {
    // The inner block closes the stream, so the text is on disk before the factory opens the file.
    std::ofstream file(path);
    file << "<SKIN><ROW></SKIN>";
  }
  EXPECT_FALSE(mFactory->LoadSkinFile(path.c_str(), nullptr));
  std::remove(path.c_str());
  Texts const infos = mLog.Infos();
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ("Pre-Parsing the model...", infos[0]);
  // Unlike a text load, a file load ends after a failed pre-parse, so the message of the second
  // pass must be missing.
  EXPECT_EQ(infos.end(), std::find(infos.begin(), infos.end(), "Parsing the skin..."));
  Texts const errors = mLog.Errors();
  EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Fatal error: skin loading failed"));
}

TEST_F(SkinFactory, AFileLoadsWithItsProgressTexts)
{
  std::string const path = ::testing::TempDir() + "corvel_skin_factory_good.xml";
  {
    std::ofstream file(path);
    file << "<SKIN><TEST_KNOB id='k' param_id='window.opacity'/></SKIN>";
  }
  EXPECT_TRUE(mFactory->LoadSkinFile(path.c_str(), nullptr)) << ::testing::PrintToString(mLog.Errors());
  std::remove(path.c_str());
  Texts const infos = mLog.Infos();
  ASSERT_GE(infos.size(), 2u);
  EXPECT_EQ("Pre-Parsing the model...", infos[0]);
  EXPECT_EQ("Parsing the skin...", infos[1]);
  // The knob's param_id was recorded in the first pass, which is why the object exists after the
  // second.
  EXPECT_NE(nullptr, Model().GetObjects().FindObject("window.opacity"));
}

// The recorded identifiers belong to one document: a second text load is pre-parsed again, so the
// objects only it refers to are published.
TEST_F(SkinFactory, EachTextLoadIsPreParsedAgain)
{
  ASSERT_TRUE(Load("<SKIN/>"));
  mHost.mSkin.Unload();
  mFactory->ResetState();
  mLog.Clear();
  ASSERT_TRUE(Load("<SKIN><TEST_KNOB id='k' param_id='window.opacity'/></SKIN>"));
  Texts const infos = mLog.Infos();
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ("Pre-Parsing the skin...", infos[0]);
  EXPECT_NE(nullptr, Model().GetObjects().FindObject("window.opacity"));
}

TEST_F(SkinFactory, APreParseAloneIsNotRepeatedByTheFullLoad)
{
  ASSERT_TRUE(mFactory->PreParseSkinText("<SKIN/>"));
  // The pre-parse has logged its own message by now. After clearing, the first message of the full
  // load shows whether it ran that pass again or went straight to creation.
  mLog.Clear();
  ASSERT_TRUE(Load("<SKIN/>"));
  Texts const infos = mLog.Infos();
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ("Parsing the string...", infos[0]);
}

} // namespace
} // namespace CSkinUIFactoryTestUnit
