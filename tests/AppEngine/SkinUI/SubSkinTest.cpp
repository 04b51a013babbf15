/*
 * Exercises the sub-skin element, a skin nested inside another skin, by building real skins from
 * CVML text in a temporary folder and watching the widget that results. The fixture wires a
 * parser, a headless host and a factory together; a test writes the files it needs, calls Load
 * with the element under test, then reads or changes the sub-skin through the enclosing model's
 * "sub." objects. Changes of source are completed by a queued callback, so tests call Pump between
 * setting a source and checking the new content. Log entries and alert boxes are collected on the
 * side, and Load turns unexpected ones into test failures.
 */
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/CSubSkinPersistentData.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/AppEngine/SkinUI/CSubSkinPersistentWrapper.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace SubSkinTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
typedef DataModel::Objects::ICaptureString CString;
typedef DataModel::Objects::IConstCaptureParam CConstParam;
typedef DataModel::Objects::ICaptureParam CParam;
typedef DataModel::Objects::ICaptureCustomProperty CProperty;

// Event listener that counts its calls. The tests keep it on the stack and take it off the event
// before it goes out of scope, since the event is handed a plain pointer to it.
struct SCounter : Core::ICommand
{
  void Execute() override { ++mRuns; }
  int mRuns = 0;
};

// Event listener that runs a callable. mRun must be set before the event fires, because calling an
// empty std::function throws.
struct SFunction : Core::ICommand
{
  void Execute() override { mRun(); }
  std::function<void()> mRun;
};

// Modal script that stands in for the user: it stores the box text as "message|informative" in the
// string vector passed as context. The button is clicked even if the text could not be read, so
// the box still gets its answer.
void RecordBox(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    static_cast<std::vector<std::string>*>(context)->push_back(info.mMessageText + std::string("|") +
                                                               info.mInformativeText);
  Platform::AppKit::ClickAlertButton(window, 0);
}

// Formats a value with the parameter's own value-to-text conversion. ToText hands back an array
// the caller must free with delete[], so the text is copied into a string first; a null result
// becomes an empty string.
std::string TextOf(DataModel::Objects::IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// CVML text as an attribute value.
std::string Escaped(std::string const& text)
{
  std::string result;
  // The single quote is replaced because the tests put the result inside single-quoted attributes.
  // An ampersand passes through unchanged, so the input must not contain entities that are meant
  // to survive literally.
  for (char c : text)
    result += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : c == '\'' ? std::string("&apos;")
                                                                                : std::string(1, c);
  return result;
}

// Has a size and a colour so that layout and drawing can be checked. Its parameter has no declared
// value and the tests expect it to start at 0.
char const* const kLevelSkin =
    "<SKIN background_color='#FF0000' width='40' height='30'><MODEL>"
    "<PARAM id='level' persistent='true' max='10'/></MODEL></SKIN>";
// Declares a differently named object, so a test can tell which of the two skins is loaded by
// looking for "level" or "other".
char const* const kOtherSkin = "<SKIN><MODEL><PARAM id='other' persistent='true' max='10'/></MODEL></SKIN>";
// The MODEL element is not closed before SKIN ends, which makes the text malformed.
char const* const kBrokenSkin = "<SKIN><MODEL><PARAM id='x'/></SKIN>";

// The objects of the sub-skin element "sub" that the tests look at, referenced through links.
std::string const kReferences =
    "<MODEL id='main'><STRING id='srcEcho'/><STRING id='innerEcho'/><PARAM id='loadedEcho' max='1'/>"
    "<STRING_LINK from='sub.src' to='srcEcho'/><STRING_LINK from='sub.innerCVML' to='innerEcho'/>"
    "<PARAM_LINK from='sub.loaded' to='loadedEcho'/><PARAM id='gain' max='10'/></MODEL>";

// Fixture that owns one enclosing skin and everything needed to build it. Load may be called
// several times in a test; each call replaces the enclosing skin, so pointers obtained from an
// earlier one must be fetched again.
class SubSkinTest : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    // All the scripts are the same recorder, so whichever of them answers a box, its text ends up
    // in mShown.
    for (int i = 0; i < 8; ++i)
      Platform::AppKit::PushModalScript(&RecordBox, &mShown);
    // The factory is created last because it is given raw pointers to the parser and the host. The
    // host in turn points to the timers, the invoker and the log, which are plain members of the
    // fixture.
    mParser.reset(new CSkinParser(&mLog));
    mHost.reset(new CHeadlessSkinHost(&mTimers, &mInvoker, &mLog));
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost->CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost->SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, mParser.get(), mHost.get(), nullptr, nullptr));
  }
  void TearDown() override
  {
    // Reverse of SetUp: the factory goes before the host and parser it points to, the skin is
    // unloaded while its host still exists, and the window is released after the host has been
    // destroyed.
    mFactory.reset();
    mHost->mSkin.Unload();
    mHost->Destroy();
    mHost.reset();
    objc_release(mWindow);
    mParser.reset();
    // These folders are set through a static function and so are not tied to one fixture;
    // resetting them keeps one test's folders from being accepted in the next.
    CGUISubSkinLightWidget::SetProductSkinsFolders(nullptr, nullptr);
    Platform::AppKit::ClearModalScripts();
    TemporaryFolderTest::TearDown();
  }

  std::string Write(std::string const& name, std::string const& text)
  {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned. An existing file of that name is overwritten.
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  // The enclosing skin "main" from a file of the temporary folder (main.cvml unless named), its body before
  // the model that refers to the objects of the sub-skin element "sub".
  bool Load(std::string const& body, bool withReferences = true, std::string const& file = "main.cvml")
  {
    Write(file, "<SKIN id='main' width='200' height='100'>" + body + (withReferences ? kReferences : "") +
                    "</SKIN>");
    // The old skin and the factory's build state are dropped first, and the records are emptied,
    // so the checks below see just what this load produced.
    mHost->mSkin.Unload();
    mFactory->ResetState();
    mLog.mEntries.clear();
    mShown.clear();
    bool const result = mFactory->LoadSkinFile(PathOf(file).c_str(), nullptr);
    // Entries of level 0 count as errors here; other levels are ignored. A test that provokes an
    // error sets mExpectLoaded to false beforehand, which silences this check and the one for
    // boxes.
    for (auto const& entry : mLog.mEntries)
      if (entry.first == 0 && mExpectLoaded)
        ADD_FAILURE() << "logged: " << entry.second;
    for (std::string const& box : mShown)
      if (mExpectLoaded)
        ADD_FAILURE() << "shown: " << box;
    return result;
  }
  ISkinModel& Model() { return mHost->mSkin.GetModel(); }
  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(Model().GetObjects(), name, false);
  }
  // The sub-skin widget placed in the enclosing skin's light widgets (present once loaded).
  CGUISubSkinLightWidget* SubSkin()
  {
    // The handler's state still holds the outermost light widget after a load, which is where the
    // search starts.
    return Search(mFactory->GetHandler().GetState().mLevel.mLightWidget);
  }
  // Depth-first search that returns the first sub-skin widget on its way down. It does not look
  // inside a match, so a sub-skin nested in another one is not what comes back.
  CGUISubSkinLightWidget* Search(GUI::ILightWidget* widget)
  {
    if (widget == nullptr)
      return nullptr;
    if (CGUISubSkinLightWidget* const found = dynamic_cast<CGUISubSkinLightWidget*>(widget))
      return found;
    // GetChildren returns an iterator that the caller owns, hence the unique_ptr.
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(widget->GetChildren());
    for (children->First(); !children->IsDone(); children->Next())
      if (CGUISubSkinLightWidget* const found = Search(children->GetCurrent()))
        return found;
    return nullptr;
  }
  // Completes deferred work: the callbacks queued in the invoker first, then a single pass of the
  // run loop. A source set at run time shows its new content after this call.
  void Pump()
  {
    mInvoker.RunAll();
    Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
  // Also false when there is no sub-skin widget at all, so a negative check alone does not prove
  // that the widget exists.
  bool SubHas(char const* name)
  {
    CGUISubSkinLightWidget* const sub = SubSkin();
    return sub != nullptr && sub->GetSubSkinData().GetModel().GetObjects().FindObject(name) != nullptr;
  }
  // Looks the parameter up in the content loaded at this moment. The object belongs to that
  // content, so tests call this again after a reload instead of keeping the pointer.
  CParam* SubParam(char const* name)
  {
    CGUISubSkinLightWidget* const sub = SubSkin();
    return sub != nullptr ? FindModelObject<CParam>(sub->GetSubSkinData().GetModel().GetObjects(), name, false)
                          : nullptr;
  }

  // The log, timers and invoker are declared ahead of the objects that point to them; members are
  // destroyed in reverse order, so they outlive those objects even if TearDown does not run.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  std::unique_ptr<CSkinParser> mParser;
  id mWindow = nullptr;
  std::unique_ptr<CHeadlessSkinHost> mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
  std::vector<std::string> mShown;
  // While true, Load reports every level 0 log entry and every box as a failure.
  bool mExpectLoaded = true;
};

TEST_F(SubSkinTest, SourcesOfTheElement)
{
  Write("level.cvml", kLevelSkin);
  // When both sources are given the file wins: the first case has kOtherSkin as its text and still
  // expects "level". An element with no source, or with empty ones, is no error: the enclosing
  // skin loads and "sub.loaded" stays 0.
  struct SCase
  {
    char const* mName;
    std::string mElement;
    bool mLoaded;
    char const* mModelObject;
  } const cases[] = {
      {"src and innerCVML load src",
       "<CVML_WIDGET id='sub' src='level.cvml' innerCVML='" + Escaped(kOtherSkin) + "'/>", true, "level"},
      {"innerCVML alone", "<CVML_WIDGET id='sub' innerCVML='" + Escaped(kOtherSkin) + "'/>", true, "other"},
      {"neither", "<CVML_WIDGET id='sub'/>", false, nullptr},
      {"empty texts", "<CVML_WIDGET id='sub' src='' innerCVML=''/>", false, nullptr},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(c.mElement)) << c.mName;
    CConstParam* const loaded = Find<CConstParam>("sub.loaded");
    ASSERT_NE(nullptr, loaded) << c.mName;
    EXPECT_EQ(c.mLoaded ? 1.0 : 0.0, loaded->GetValue()) << c.mName;
    EXPECT_EQ(c.mLoaded ? "Loaded" : "Not loaded", TextOf(loaded->GetInfo(), loaded->GetValue())) << c.mName;
    if (c.mModelObject != nullptr)
    {
      EXPECT_TRUE(SubHas(c.mModelObject)) << c.mName;
    }
    EXPECT_TRUE(mShown.empty()) << c.mName;
  }
}

TEST_F(SubSkinTest, SubSkinShowsItsOwnBackgroundAtItsSize)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CGUISubSkinLightWidget* const sub = SubSkin();
  ASSERT_NE(nullptr, sub);
  // Width and height come from the attributes of the nested SKIN element, not from the CVML_WIDGET
  // element, which states none.
  EXPECT_EQ(40, sub->GetSize().mWidth);
  EXPECT_EQ(30, sub->GetSize().mHeight);
  EXPECT_FALSE(sub->GetGraphics()->IsTransparent()) << "the colour background of the sub-skin";
  ASSERT_TRUE(sub->Load(nullptr));
  EXPECT_EQ(40, sub->GetSize().mWidth) << "laid out again after a reload";
  sub->Unload();
  EXPECT_TRUE(sub->GetGraphics()->IsTransparent()) << "an empty drawer while nothing is loaded";
}

// A sub-skin inherits the element types the enclosing document defines unless import_defines is "false".
TEST_F(SubSkinTest, ImportDefinesFalseKeepsTheEnclosingDefinitionsFromTheSubSkin)
{
  // BLOCK is no built-in element; it gets its meaning from the DEFINE in the enclosing document,
  // so the width of 33 can appear only if that definition reached the sub-skin.
  Write("block.cvml", "<SKIN><BLOCK/></SKIN>");
  std::string const define = "<DEFINE><BLOCK base_type='WIDGET' width='33' height='7'/></DEFINE>";
  ASSERT_TRUE(Load(define + "<CVML_WIDGET id='sub' src='block.cvml'/>"));
  ASSERT_NE(nullptr, SubSkin());
  EXPECT_EQ(33, SubSkin()->GetSize().mWidth) << "the defined type builds in the sub-skin";
  // The unknown element must not log a level 0 entry, since mExpectLoaded is still true and Load
  // would report it.
  ASSERT_TRUE(Load(define + "<CVML_WIDGET id='sub' src='block.cvml' import_defines='false'/>"));
  ASSERT_NE(nullptr, SubSkin());
  EXPECT_NE(33, SubSkin()->GetSize().mWidth) << "an unknown element in the sub-skin";
}

TEST_F(SubSkinTest, SubSkinReferencingTheEnclosingModelMakesTheNameReferenced)
{
  Write("uses.cvml", "<SKIN><MODEL><PARAM id='copy' max='10'/><PARAM_LINK from='main.gain' to='copy'/></MODEL></SKIN>");
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='uses.cvml'/>"));
  // The sub-skin writes "main.gain", where "main" is the id of the enclosing model. That model
  // records the name without its own prefix, while the sub-skin's model holds the imported object
  // under the full name.
  EXPECT_TRUE(Model().GetReferencedNames().HasName("gain"));
  EXPECT_FALSE(Model().GetReferencedNames().HasName("main.gain"));
  ASSERT_TRUE(SubHas("main.gain")) << "imported under the enclosing model's name";
  // The value travels from the enclosing "gain" through the sub-skin's link to "copy" within this
  // call; no Pump is needed.
  Find<CParam>("gain")->SetValue(7);
  ASSERT_NE(nullptr, SubParam("copy"));
  EXPECT_EQ(7.0, SubParam("copy")->GetValue());
}

TEST_F(SubSkinTest, SkinHoldingItselfIsRefused)
{
  // Each load of the file asks for the same file again, so only a limit on nesting depth ends it.
  // Reaching the limit makes the load of the enclosing skin fail.
  Write("self.cvml", "<SKIN><CVML_WIDGET src='self.cvml'/></SKIN>");
  mExpectLoaded = false;
  EXPECT_FALSE(Load("<CVML_WIDGET id='sub' src='self.cvml'/>"));
  bool refused = false;
  for (auto const& entry : mLog.mEntries)
    refused = refused || entry.second.find("nested too deeply") != std::string::npos;
  EXPECT_TRUE(refused);
}

// A skin holding itself twice or four times fans out: its sub-skin loads are bounded in number, each refusal
// one line of the report.
TEST_F(SubSkinTest, SkinHoldingItselfSeveralTimesIsBoundedInBreadth)
{
  // A depth limit alone would not be enough here, because the number of loads multiplies at each
  // level: with four per level, ten levels already make 4^10 = 1048576 loads.
  for (int width : {2, 4})
  {
    std::string fan = "<SKIN><ROW>";
    for (int i = 0; i < width; ++i)
      fan += "<CVML_WIDGET src='fan.cvml'/>";
    Write("fan.cvml", fan + "</ROW></SKIN>");
    mExpectLoaded = false;
    const auto started = std::chrono::steady_clock::now();
    // The result is ignored on purpose; what matters is that the load ends, how long it took and
    // what it logged.
    Load("<CVML_WIDGET id='sub' src='fan.cvml'/>");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int refusals = 0;
    int lines = 0;
    for (auto const& entry : mLog.mEntries)
    {
      // Either limit may be the one that stops the load, depending on the speed of the machine, so
      // both messages count as a refusal.
      refusals += entry.second.find("a skin loads at most 1000 sub-skins") != std::string::npos ||
                  entry.second.find("sub-skins took more than 5 s") != std::string::npos;
      ++lines;
    }
    EXPECT_GT(refusals, 0) << width;
    EXPECT_LT(lines, 20000) << width;
    EXPECT_LT(seconds, 30.0) << width;
  }
}

TEST_F(SubSkinTest, SameFileWrittenDifferentlyChangesNothing)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CGUISubSkinLightWidget* const sub = SubSkin();
  ASSERT_NE(nullptr, sub);
  SCounter srcChanged, loadedChanged;
  sub->GetSrcChangedEvent().AddListener(&srcChanged);
  sub->GetLoadedChangedEvent().AddListener(&loadedChanged);
  // All three spellings name the file that is already loaded. Setting them must neither fire an
  // event nor reload, and GetSrc keeps the text of the declaration.
  for (char const* same : {"./level.cvml", ".//level.cvml", "level.cvml"})
    Find<CString>("sub.src")->SetValue(same);
  Pump();
  EXPECT_EQ(0, srcChanged.mRuns);
  EXPECT_EQ(0, loadedChanged.mRuns);
  EXPECT_STREQ("level.cvml", sub->GetSrc());
  sub->GetSrcChangedEvent().RemoveAllListenersOf(&srcChanged);
  sub->GetLoadedChangedEvent().RemoveAllListenersOf(&loadedChanged);
}

TEST_F(SubSkinTest, MissingFileFallsBackToTheDeclaredSourceWithoutAReport)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  // The path lies in the enclosing document's own folder, so it is the absent file that is tested
  // here and not the confinement to skin folders.
  Find<CString>("sub.src")->SetValue(PathOf("missing.cvml").c_str());
  Pump();
  EXPECT_TRUE(mShown.empty());
  EXPECT_TRUE(SubHas("level")) << "the declared file is loaded instead";
  EXPECT_EQ(1.0, Find<CConstParam>("sub.loaded")->GetValue());
}

TEST_F(SubSkinTest, BrokenDeclaredFileIsReported)
{
  // In the enclosing build, the pre-parse of the sub-skin reports into the enclosing skin's log.
  Write("broken.cvml", kBrokenSkin);
  // The first half expects a failing load. The flag is set back right after it, because the load
  // in the second half has to be free of errors.
  mExpectLoaded = false;
  EXPECT_FALSE(Load("<CVML_WIDGET id='sub' src='broken.cvml'/>"));
  mExpectLoaded = true;
  bool named = false;
  for (auto const& entry : mLog.mEntries)
    named = named || (entry.first == 0 && entry.second.find("broken.cvml") != std::string::npos);
  EXPECT_TRUE(named);

  // A missing file over a broken declared one: the declared file's report.
  Write("level.cvml", kLevelSkin);
  // The declared file is valid while the enclosing skin loads and is broken only afterwards. The
  // fallback from the missing file then runs into the broken text at run time, where the report
  // appears as a box instead of a log entry.
  Write("broken.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='broken.cvml'/>"));
  Write("broken.cvml", kBrokenSkin);
  Find<CString>("sub.src")->SetValue(PathOf("missing.cvml").c_str());
  Pump();
  ASSERT_EQ(1u, mShown.size());
  EXPECT_NE(std::string::npos, mShown[0].find("broken.cvml")) << mShown[0];
  EXPECT_EQ(0.0, Find<CConstParam>("sub.loaded")->GetValue());
}

TEST_F(SubSkinTest, SwitchingToInnerTextFiresOnlyTheTextEvent)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CGUISubSkinLightWidget* const sub = SubSkin();
  ASSERT_NE(nullptr, sub);
  SCounter srcChanged, textChanged;
  sub->GetSrcChangedEvent().AddListener(&srcChanged);
  sub->GetInnerCVMLChangedEvent().AddListener(&textChanged);
  // The event and the source type change inside SetValue, so they are checked before Pump; the new
  // content follows only with Pump. The source event stays silent although the file is no longer
  // the source.
  Find<CString>("sub.innerCVML")->SetValue(kOtherSkin);
  EXPECT_EQ(0, srcChanged.mRuns);
  EXPECT_EQ(1, textChanged.mRuns);
  EXPECT_EQ(CGUISubSkinLightWidget::kTextSource, sub->GetSourceType());
  Pump();
  EXPECT_TRUE(SubHas("other"));
  // The same text again changes nothing.
  Find<CString>("sub.innerCVML")->SetValue(kOtherSkin);
  EXPECT_EQ(1, textChanged.mRuns);
  sub->GetSrcChangedEvent().RemoveAllListenersOf(&srcChanged);
  sub->GetInnerCVMLChangedEvent().RemoveAllListenersOf(&textChanged);
}

TEST_F(SubSkinTest, ReloadKeepsPersistentValuesUnlessAStateIsGiven)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CGUISubSkinLightWidget* const sub = SubSkin();
  ASSERT_NE(nullptr, SubParam("level"));
  SubParam("level")->SetValue(4);
  // A null state means that the current persistent values are carried over, so the 4 survives the
  // reload.
  ASSERT_TRUE(sub->Load(nullptr));
  ASSERT_NE(nullptr, SubParam("level"));
  EXPECT_EQ(4.0, SubParam("level")->GetValue());

  CModelState empty;
  // An empty state is not the same as none: it replaces the carried-over values, and since it
  // holds nothing for "level" the parameter returns to 0.
  ASSERT_TRUE(sub->Load(&empty));
  EXPECT_EQ(0.0, SubParam("level")->GetValue());
}

TEST_F(SubSkinTest, DisabledEnclosingModelLeavesTheSubSkinPending)
{
  Write("level.cvml", kLevelSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CGUISubSkinLightWidget* const sub = SubSkin();
  ASSERT_NE(nullptr, sub);
  Model().Enable(false);
  // Load returns true although nothing is loaded yet: with the enclosing model disabled, the
  // request is accepted and kept as pending.
  ASSERT_TRUE(sub->Load(nullptr));
  EXPECT_TRUE(sub->IsPending());
  EXPECT_FALSE(sub->IsLoaded());
  EXPECT_EQ(0.0, Find<CConstParam>("sub.loaded")->GetValue());

  SCounter loadedChanged;
  sub->GetLoadedChangedEvent().AddListener(&loadedChanged);
  // Enabling the model completes the pending load within this call, without Pump, and fires the
  // loaded event exactly once.
  Model().Enable(true);
  EXPECT_EQ(1, loadedChanged.mRuns);
  EXPECT_TRUE(sub->IsLoaded());
  EXPECT_FALSE(sub->IsPending());
  EXPECT_EQ(1.0, Find<CConstParam>("sub.loaded")->GetValue());
  sub->GetLoadedChangedEvent().RemoveAllListenersOf(&loadedChanged);
}

TEST_F(SubSkinTest, SourceChangedFromInsideTheSubSkinCompletesAfterItReturns)
{
  Write("level.cvml", kLevelSkin);
  Write("other.cvml", kOtherSkin);
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml'/>"));
  CParam* const level = SubParam("level");
  ASSERT_NE(nullptr, level);
  // A listener of the sub-skin's own object stands for a script of its content.
  SFunction script;
  double seen = -1;
  // Replacing the content at once would destroy "level" while its own change event is still
  // running. The reload therefore has to wait, and reading the value after setting the source
  // shows that the object is still there.
  script.mRun = [&] {
    Find<CString>("sub.src")->SetValue("other.cvml");
    seen = level->GetValue(); // the content still exists while the caller runs
  };
  level->GetValueChangedEvent().AddListener(&script);
  level->SetValue(3);
  // The listener must go before Pump, because the reload destroys the object that "level" points
  // to.
  level->GetValueChangedEvent().RemoveAllListenersOf(&script);
  EXPECT_EQ(3.0, seen);
  EXPECT_TRUE(SubHas("level")) << "not reloaded yet";
  Pump();
  EXPECT_TRUE(SubHas("other"));
  EXPECT_FALSE(SubHas("level"));
}

TEST_F(SubSkinTest, ReloadPostedBeforeTheWidgetGoesNeverRuns)
{
  Write("level.cvml", kLevelSkin);
  Write("other.cvml", kOtherSkin);
  // The empty body builds an enclosing skin without a sub-skin; the widget is created by hand
  // below so that the test controls when it is deleted.
  ASSERT_TRUE(Load("", false));
  // Under a light widget without a host: the reload is posted to the model's invoker, which outlives the
  // widget.
  CPlainLightWidget parent;
  Layout::CGroupLayoutCell cell(0, 0, 0, 0, 0, 1);
  CSkinUIElementsHandler::CHandlerState context;
  context.mLevel.mLightWidget = &parent;
  context.mRootCell = &cell;
  std::unique_ptr<CGUISubSkinLightWidget> sub(new CGUISubSkinLightWidget(&mHost->mSkin, nullptr, context, nullptr));
  sub->SetDeclaredSources(PathOf("level.cvml").c_str(), nullptr, CGUISubSkinLightWidget::kFileSource);
  ASSERT_TRUE(sub->EnsureLoaded());
  ASSERT_TRUE(sub->IsLoaded());
  // The reload is queued, but GetSrc already returns the new path.
  sub->SetSrc(PathOf("other.cvml").c_str());
  EXPECT_STREQ(PathOf("other.cvml").c_str(), sub->GetSrc());
  EXPECT_EQ(nullptr, sub->GetHost());
  // The parent has to let go of the widget before it is deleted, or it would keep a pointer to a
  // dead child.
  parent.RemoveChild(sub.get());
  sub.reset();
  // The posted callback is still in the queue, so RunAll counts one; it has to notice that its
  // widget is gone and do nothing.
  EXPECT_EQ(1, mInvoker.RunAll()); // AddressSanitizer reports a use of the deleted widget
}

// A file source set at run time must stay inside the skin folders.
TEST_F(SubSkinTest, RunTimeFileSourceIsConfinedToTheSkinFolders)
{
  for (char const* folder : {"skins/sub", "shared", "elsewhere", "factory", "user"})
    MakeFolder(folder);
  Write("skins/sub/level.cvml", kLevelSkin);
  Write("skins/sub/other.cvml", kOtherSkin);
  Write("shared/level.cvml", kLevelSkin);
  Write("shared/other.cvml", kOtherSkin);
  Write("elsewhere/other.cvml", kOtherSkin);
  Write("factory/other.cvml", kOtherSkin);
  Write("user/other.cvml", kOtherSkin);
  // Relative sources are resolved from the folder of the enclosing document, here "skins". So
  // "sub/../../elsewhere/other.cvml" climbs from skins/sub to the temporary folder and ends in
  // "elsewhere", outside the document's folder and both product folders.
  struct SCase
  {
    char const* mName;
    char const* mDeclared;
    std::string mSource;
    bool mAccepted;
  } const cases[] = {
      {"inside the document's folder", "sub/level.cvml", "sub/other.cvml", true},
      {"outside by ..", "sub/level.cvml", "sub/../../elsewhere/other.cvml", false},
      {"absolute elsewhere", "sub/level.cvml", PathOf("elsewhere/other.cvml"), false},
      {"factory Skins folder", "sub/level.cvml", PathOf("factory/other.cvml"), true},
      {"user Skins folder", "sub/level.cvml", PathOf("user/other.cvml"), true},
  };
  CGUISubSkinLightWidget::SetProductSkinsFolders(PathOf("factory").c_str(), PathOf("user").c_str());
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<CVML_WIDGET id='sub' src='") + c.mDeclared + "'/>", true, "skins/main.cvml"))
        << c.mName;
    ASSERT_NE(nullptr, SubSkin()) << c.mName;
    // Setting the model's string object takes the same path as a script or a link would, so the
    // folder check applies.
    Find<CString>("sub.src")->SetValue(c.mSource.c_str());
    Pump();
    EXPECT_EQ(c.mAccepted, SubHas("other")) << c.mName;
    EXPECT_EQ(!c.mAccepted, SubHas("level")) << c.mName << ": a refused source keeps the content";
    // The refusal is shown in a report box at once.
    ASSERT_EQ(c.mAccepted ? 0u : 1u, mShown.size()) << c.mName;
    if (!c.mAccepted)
    {
      EXPECT_NE(std::string::npos, mShown[0].find("Sub-skin source refused (outside the skin folders)")) << mShown[0];
    }
    // A refusal goes to the box and leaves no level 0 message in the sub-skin's own log.
    EXPECT_EQ(0, SubSkin()->GetLog().GetMessagesCount(0)) << c.mName;
    mShown.clear();
  }
}

TEST_F(SubSkinTest, StoredRecordWithAFileOutsideIsRefused)
{
  MakeFolder("skins");
  MakeFolder("elsewhere");
  Write("skins/level.cvml", kLevelSkin);
  Write("elsewhere/other.cvml", kOtherSkin);
  // The "sub.persistent_data" object exists only for an element with persistent='true'.
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml' persistent='true'/>", true, "skins/main.cvml"));
  CProperty* const data = Find<CProperty>("sub.persistent_data");
  ASSERT_NE(nullptr, data);
  CSubSkinPersistentData record;
  // A saved record can name any path, so its source has to pass the same folder check as one set
  // at run time. The declared file stays loaded.
  record.SetSource(PathOf("elsewhere/other.cvml").c_str());
  data->SetValue(record);
  Pump();
  EXPECT_TRUE(SubHas("level"));
  EXPECT_FALSE(SubHas("other"));
}

TEST_F(SubSkinTest, InnerTextSubSkinRecordRoundTrip)
{
  std::string const element = "<CVML_WIDGET id='sub' persistent='true' innerCVML='" + Escaped(kLevelSkin) + "'/>";
  ASSERT_TRUE(Load(element));
  CProperty* data = Find<CProperty>("sub.persistent_data");
  ASSERT_NE(nullptr, data);
  SCounter changed;
  data->GetValueChangedEvent().AddListener(&changed);
  SubParam("level")->SetValue(6);
  EXPECT_EQ(1, changed.mRuns) << "each sub-skin value change fires the enclosing object once";
  SubParam("level")->SetValue(2);
  EXPECT_EQ(2, changed.mRuns);
  // Ends on 6, which is neither the initial 0 nor the value before it, so the restored value can
  // be recognised later.
  SubParam("level")->SetValue(6);
  data->GetValueChangedEvent().RemoveAllListenersOf(&changed);

  Serialization::CMemDataObject stored;
  ASSERT_TRUE(data->GetValue().Serialize(stored));
  char* text = nullptr;
  // ReadString allocates the text with new[] and leaves it to the caller, which is why it is freed
  // and the pointer reset before the next read.
  ASSERT_TRUE(stored.ReadString("srcType", text));
  EXPECT_STREQ("string", text);
  delete[] text;
  text = nullptr;
  ASSERT_TRUE(stored.ReadString("src", text));
  // The record holds the plain CVML text, not the escaped form used in the attribute.
  EXPECT_EQ(std::string(kLevelSkin), text);
  delete[] text;

  // Rebuilt from the record in a new skin.
  ASSERT_TRUE(Load(element));
  data = Find<CProperty>("sub.persistent_data");
  // A fresh skin starts at 0, so the 6 found below can come only from the record.
  EXPECT_EQ(0.0, SubParam("level")->GetValue());
  CSubSkinPersistentData record;
  ASSERT_TRUE(record.DeSerialize(stored));
  data->GetValue(); // captured: no longer stale
  data->SetValue(record);
  Pump();
  ASSERT_NE(nullptr, SubParam("level"));
  EXPECT_EQ(6.0, SubParam("level")->GetValue());
  EXPECT_FALSE(dynamic_cast<CSubSkinPersistentWrapper*>(data)->IsStale()) << "applying a record marks nothing stale";
}

TEST_F(SubSkinTest, RecordWithAnotherInlineTextReturnsToTheDeclaredSource)
{
  std::string const element = "<CVML_WIDGET id='sub' persistent='true' innerCVML='" + Escaped(kLevelSkin) + "'/>";
  ASSERT_TRUE(Load(element));
  SubParam("level")->SetValue(5);
  CSubSkinPersistentData record;
  record.SetSourceType(CSubSkinPersistentData::kTextSource);
  // Inline text from a record is not loaded when it differs from the declared text. The sub-skin
  // goes back to its declared source, and the 5 set above is lost because the record carries no
  // values.
  record.SetSource(kOtherSkin);
  Find<CProperty>("sub.persistent_data")->SetValue(record);
  Pump();
  EXPECT_FALSE(SubHas("other"));
  ASSERT_NE(nullptr, SubParam("level"));
  EXPECT_EQ(0.0, SubParam("level")->GetValue()) << "no saved values";
}

TEST_F(SubSkinTest, PersistentDataOnlyWhenPersistentIsTrue)
{
  Write("level.cvml", kLevelSkin);
  // Only the exact word "true" was meant to switch persistence on; "yes" leaves the object out
  // without an error.
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml' persistent='yes'/>"));
  EXPECT_EQ(nullptr, Find<CProperty>("sub.persistent_data"));
  ASSERT_TRUE(Load("<CVML_WIDGET id='sub' src='level.cvml' persistent='true'/>"));
  EXPECT_NE(nullptr, Find<CProperty>("sub.persistent_data"));
  // Saved with the enclosing skin's persistent objects.
  CModelState state;
  Model().SaveState(state);
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(state.Serialize(stored));
  EXPECT_GT(stored.GetItemsCount(), 0);
}

TEST_F(SubSkinTest, CvmlWindowHoldsASubSkin)
{
  Write("level.cvml", kLevelSkin);
  // The window wraps its sub-skin under the name "content", so its objects are reached as
  // "w.content.". The standard references are left out because they link to an element called
  // "sub", which this skin does not have.
  ASSERT_TRUE(Load("<CVML_WINDOW id='w' src='level.cvml' visible='false'/><MODEL><PARAM id='windowLoaded' max='1'/>"
                   "<PARAM_LINK from='w.content.loaded' to='windowLoaded'/></MODEL>",
                   false));
  CConstParam* const loaded = Find<CConstParam>("w.content.loaded");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(1.0, loaded->GetValue());
}

} // namespace
} // namespace SubSkinTestUnit
