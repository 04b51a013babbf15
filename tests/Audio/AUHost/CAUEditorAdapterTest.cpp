/*
 * Checks the editor that a CAUPluginAdapter offers for a unit naming Cocoa view factories: which
 * factory is used, which view ends up in the parent and which sizes are announced. Load builds the
 * unit and the plug-in and attaches a probe to the editor; Open, Idle and Close then act on the
 * view under mParent. The factories come from a bundle in the fixture directory, so its path and
 * escaping are part of what is tested.
 */
#include "Corvel/Audio/AUHost/CAUEditorAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio/AUHost/Support/TestAudioUnit.h"
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Core/ICommand.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace CAUEditorAdapterTestUnit {
namespace {

using namespace Corvel::Audio::AUHost;
using namespace CorvelTest::AUHostTest;

std::string const kFixtures = CORVEL_TEST_AU_FIXTURES;

// The fixture view bundle's URL, its blank escaped.
std::string ViewBundleURL(char const* name = "Test%20View.bundle")
{
  return "file://" + kFixtures + "/" + name;
}

// Reads the size while the notification is running, so it records what a listener would see at
// that moment. It refers to the editor and must not be executed after the editor is gone.
class CSizeProbe : public Corvel::Core::ICommand
{
public:
  explicit CSizeProbe(Corvel::Audio::Plugin::IPluginEditor& editor) : mEditor(editor) {}
  void Execute() override
  {
    const Corvel::Core::C2DSize size = mEditor.GetSize();
    mSizes.push_back({size.GetWidth(), size.GetHeight()});
  }
  Corvel::Audio::Plugin::IPluginEditor& mEditor;
  std::vector<std::pair<int, int>> mSizes;
};

typedef std::vector<std::pair<int, int>> Sizes;

// A plug-in adapter over a test unit naming view factories, and a parent view for its editor.
class CAUEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    mParent = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 800, 600));
  }
  // The plug-in takes its view out of the parent as it is destroyed, so the parent is released
  // last.
  void TearDown() override
  {
    Unload();
    objc_release(mParent);
  }
  // The plug-in first: its editor notifies the probe as it closes.
  void Unload()
  {
    mPlugin.reset();
    mProbe.reset();
  }
  void Load(std::string const& url, std::vector<std::string> const& classes)
  {
    TestUnitSetup setup;
    setup.mPairs = {{2, 2}};
    setup.mCocoaViewURL = url;
    setup.mCocoaViewClasses = classes;
    AudioUnit unit = OpenTestUnit(setup);
    ASSERT_NE(nullptr, unit);
    mPlugin.reset(new CAUPluginAdapter(unit, "Test", "", MakeFourCharCode("aufx"), 1, 2));
    // A unit without a view has no editor and so gets no probe; mProbe may be used only after a
    // load that names a view.
    if (Editor() != nullptr) {
      mProbe.reset(new CSizeProbe(*Editor()));
      Editor()->GetSizeChangedEvent().AddListener(mProbe.get());
    }
  }
  Corvel::Audio::Plugin::IPluginEditor* Editor() { return mPlugin ? mPlugin->GetEditor() : nullptr; }
  std::vector<id> Subviews() { return NSViewSubviews(mParent); }
  // With any number of views other than one it returns the count as text, so a failed comparison
  // tells how many there were.
  std::string SubviewClass()
  {
    const std::vector<id> views = Subviews();
    return views.size() == 1 ? class_getName(object_getClass(views[0])) : "(" + std::to_string(views.size()) + " views)";
  }

  id mParent = nullptr;
  std::unique_ptr<CAUPluginAdapter> mPlugin;
  std::unique_ptr<CSizeProbe> mProbe;
};

TEST_F(CAUEditorTest, UnitWithoutCocoaViewHasNoEditor)
{
  Load("", {});
  EXPECT_EQ(nullptr, Editor());
}

TEST_F(CAUEditorTest, FirstUsableFactoryClassMakesTheView)
{
  struct SCase
  {
    char const* mName;
    std::string mURL;
    std::vector<std::string> mClasses;
    bool mOpens;
  };
  // Unusable classes are passed over until one works. The escape is undone only once:
  // Test%2520View becomes Test%20View, which is not the name with the blank, so no bundle is
  // found.
  const SCase cases[] = {
      {"only the second conforms", ViewBundleURL(), {"CorvelTestViewFactoryPlain", "CorvelTestViewFactory"}, true},
      {"missing class, then a usable one", ViewBundleURL(), {"NoSuchFactory", "CorvelTestViewFactory"}, true},
      {"conforming without the view method", ViewBundleURL(), {"CorvelTestViewFactoryNoView"}, false},
      {"not conforming", ViewBundleURL(), {"CorvelTestViewFactoryPlain"}, false},
      {"no class names", ViewBundleURL(), {}, false},
      {"escape kept in the path", ViewBundleURL("Test%2520View.bundle"), {"CorvelTestViewFactory"}, false},
      {"no such bundle", ViewBundleURL("Missing.bundle"), {"CorvelTestViewFactory"}, false},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.mName);
    Load(c.mURL, c.mClasses);
    // The editor exists even in the rows that cannot open, since having the view property is
    // enough for that.
    ASSERT_NE(nullptr, Editor()) << "the unit answers the view property";
    EXPECT_EQ(c.mOpens, Editor()->Open(mParent));
    if (c.mOpens) {
      EXPECT_EQ("CorvelTestUnitView", SubviewClass());
      EXPECT_EQ((Sizes{{320, 200}}), mProbe->mSizes);
    } else {
      EXPECT_TRUE(Subviews().empty());
      EXPECT_TRUE(mProbe->mSizes.empty());
    }
    Unload();
    EXPECT_TRUE(Subviews().empty()) << "destroying the plug-in removes its view";
  }
}

TEST_F(CAUEditorTest, OpenTwiceReplacesTheViewAndReportsBothSizes)
{
  Load(ViewBundleURL(), {"CorvelTestViewFactory"});
  ASSERT_TRUE(Editor()->Open(mParent));
  id first = Subviews().at(0);
  // Drops the size announced by the first opening. The second one then reports 0 by 0 as the old
  // view goes and 320 by 200 for the new one.
  mProbe->mSizes.clear();
  ASSERT_TRUE(Editor()->Open(mParent));
  EXPECT_EQ((Sizes{{0, 0}, {320, 200}}), mProbe->mSizes);
  ASSERT_EQ(1u, Subviews().size());
  EXPECT_NE(first, Subviews()[0]);
}

TEST_F(CAUEditorTest, IdleFollowsASelfResizeOnce)
{
  Load(ViewBundleURL(), {"CorvelTestViewFactory"});
  ASSERT_TRUE(Editor()->Open(mParent));
  mProbe->mSizes.clear();
  Editor()->Idle();
  EXPECT_TRUE(mProbe->mSizes.empty());
  // The view changes its own size without telling the editor, which finds out at the next Idle.
  // The width 400.4 is reported as 400, and the second Idle finds nothing new.
  ObjCSend<void, NSSize>(Subviews().at(0), "setFrameSize:", NSSize{400.4, 250.0});
  Editor()->Idle();
  Editor()->Idle();
  EXPECT_EQ((Sizes{{400, 250}}), mProbe->mSizes);
  EXPECT_EQ(NO, ObjCSend<BOOL>(mParent, "autoresizesSubviews"));
}

TEST_F(CAUEditorTest, CloseRemovesTheViewAndDoesNothingWhenClosed)
{
  Load(ViewBundleURL(), {"CorvelTestViewFactory"});
  // Closing an editor that was never opened sends no event.
  Editor()->Close();
  EXPECT_TRUE(mProbe->mSizes.empty());
  ASSERT_TRUE(Editor()->Open(mParent));
  mProbe->mSizes.clear();
  Editor()->Close();
  EXPECT_EQ((Sizes{{0, 0}}), mProbe->mSizes);
  EXPECT_TRUE(Subviews().empty());
  // Neither call may add an event once the view is gone, so the count stays at 1 and the size at
  // 0.
  Editor()->Close();
  Editor()->Idle();
  EXPECT_EQ(1u, mProbe->mSizes.size());
  EXPECT_EQ(0, Editor()->GetSize().GetWidth());
}

} // namespace
} // namespace CAUEditorAdapterTestUnit
