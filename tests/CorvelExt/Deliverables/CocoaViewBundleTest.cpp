// Each deliverable's editor opened through its Cocoa view bundle as a host opens it: the Cocoa view property
// names QVTolvaneMixer2<Build>CocoaUI.bundle in the deliverable's Resources and its factory class, which
// conforms to AUCocoaUIBase and makes a view at the skin's size holding the editor; the view closes the editor
// when it leaves its superview or is freed. Without the view bundle au-host reports error -43.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "CorvelExt/AUPlugin/CAUEditorRecord.h"
#include "DeliverableTestSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Bundles.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/ObjCRuntime/ObjCProtocols.h"

namespace CocoaViewBundleTestUnit {
namespace {

using namespace DeliverableTestSupport;

using Platform::AUHost::CAUBundle;
using Platform::AUHost::CAUHostInstance;

struct SBuild
{
  char const* mName;
  char const* mViewBundle;
};

SBuild const kBuilds[] = {
    {"TolvaneMixerMono", "QVTolvaneMixer2MonoCocoaUI"},
    {"TolvaneMixerDual", "QVTolvaneMixer2DualCocoaUI"},
    {"TolvaneMixerStereo", "QVTolvaneMixer2StereoCocoaUI"},
};

// The editor object the unit hands out (the view bundle's own source of it).
Corvel::Audio::Plugin::IPluginGUI* EditorOf(AudioUnit unit)
{
  CorvelExt::AUPlugin::CAUEditorRecord record{};
  UInt32 size = sizeof record;
  if (AudioUnitGetProperty(unit, CorvelExt::AUPlugin::kAUEditorProperty, kAudioUnitScope_Global, 0, &record, &size) !=
      noErr)
    return nullptr;
  return CorvelExt::AUPlugin::EditorFromRecord(&record, size);
}

// Whether the editor's view lies inside view.
bool EditorIsIn(AudioUnit unit, id view)
{
  Corvel::Audio::Plugin::IPluginGUI* const editor = EditorOf(unit);
  id inner = editor != nullptr ? static_cast<id>(editor->GetNativeView()) : nullptr;
  while (inner != nullptr && inner != view)
    inner = ObjCSend<id>(inner, "superview");
  return inner != nullptr;
}

class CocoaViewBundleTest : public ::testing::Test
{
protected:
  void SetUp() override { mPool = objc_autoreleasePoolPush(); }
  void TearDown() override { objc_autoreleasePoolPop(mPool); }

  // The unit's view as a host makes it (retained), checking the Cocoa view property on the way.
  id OpenView(AudioUnit unit, SBuild const& build)
  {
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof info;
    Boolean writable = true;
    EXPECT_EQ(noErr, AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size,
                                              &writable));
    EXPECT_EQ(16u, size);
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size) != noErr) {
      ADD_FAILURE() << build.mName << ": no Cocoa view";
      return nullptr;
    }
    CFStringRef const escaped = CFURLCopyPath(info.mCocoaAUViewBundleLocation);
    const std::string path = escaped->mText;
    const std::string className = info.mCocoaAUViewClass[0]->mText;
    CFRelease(escaped);
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    const std::string ending = std::string("/Resources/") + build.mViewBundle + ".bundle";
    EXPECT_TRUE(path.size() > ending.size() && path.find(ending) != std::string::npos) << path;
    EXPECT_EQ(std::string(build.mViewBundle) + "_ViewFactory", className);

    id const bundle = NSBundleWithPath(path.c_str());
    EXPECT_NE(nullptr, bundle) << path;
    id const name = NSStringNew(className.c_str());
    Class const factoryClass = ObjCSend<Class, id>(bundle, "classNamed:", name);
    objc_release(name);
    if (factoryClass == Nil) {
      ADD_FAILURE() << build.mName << ": no class " << className;
      return nullptr;
    }
    SEL const viewForUnit = sel_registerName("uiViewForAudioUnit:withSize:");
    EXPECT_TRUE(Platform::ObjC::ClassConformsToProtocol(factoryClass, objc_getProtocol("AUCocoaUIBase")));
    EXPECT_TRUE(Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, sel_registerName("interfaceVersion")));
    EXPECT_TRUE(Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, viewForUnit));
    id const factory = ObjCSend<id>(class_createInstance(factoryClass, 0), "init");
    id const view = ObjCSend<id, AudioUnit, NSSize>(factory, viewForUnit, unit, NSSize{0, 0});
    objc_release(factory);
    return objc_retain(view);
  }

  void* mPool = nullptr;
};

TEST_F(CocoaViewBundleTest, EachEditorOpensThroughItsViewBundleAtTheSkinsSize)
{
  for (SBuild const& build : kBuilds) {
    CAUBundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.Load(BundlePath(CORVEL_TEST_DELIVERABLES, build.mName), error)) << error;
    CAUHostInstance instance(bundle);
    ASSERT_EQ(noErr, instance.Open());
    id const window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 1000, 700), NSTitledWindowMask);
    id const content = ObjCSend<id>(window, "contentView");

    id const view = OpenView(instance.Unit(), build);
    ASSERT_NE(nullptr, view) << build.mName;
    EXPECT_EQ(std::string(build.mViewBundle) + "_View", class_getName(object_getClass(view)));
    int width = 0, height = 0;
    ASSERT_TRUE(DefaultSkinSize(CORVEL_TEST_DELIVERABLES, build.mName, width, height)) << build.mName;
    NSRect const frame = ObjCSend<NSRect>(view, "frame");
    EXPECT_EQ(width, std::lround(frame.size.width)) << build.mName;
    EXPECT_EQ(height, std::lround(frame.size.height)) << build.mName;
    EXPECT_TRUE(EditorIsIn(instance.Unit(), view)) << build.mName;

    ObjCSend<void, id>(content, "addSubview:", view);
    EXPECT_TRUE(EditorIsIn(instance.Unit(), view)) << build.mName;
    ObjCSend(view, "removeFromSuperview");
    EXPECT_FALSE(EditorIsIn(instance.Unit(), view)) << build.mName << ": the editor stays open";
    Corvel::Audio::Plugin::IPluginGUI* const editor = EditorOf(instance.Unit());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(nullptr, editor->GetNativeView()) << build.mName << ": the editor was not closed";

    objc_release(view);
    objc_release(window);
    EXPECT_EQ(noErr, instance.Close());
  }
}

// Two builds' views open at once, each of its own classes; a view freed without ever being shown closes its
// editor before the units close.
TEST_F(CocoaViewBundleTest, TwoBuildsViewsLiveSideBySideAndAFreedViewClosesItsEditor)
{
  CAUBundle mono, stereo;
  std::string error;
  ASSERT_TRUE(mono.Load(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono"), error)) << error;
  ASSERT_TRUE(stereo.Load(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"), error)) << error;
  CAUHostInstance a(mono), b(stereo);
  ASSERT_EQ(noErr, a.Open());
  ASSERT_EQ(noErr, b.Open());
  id const monoView = OpenView(a.Unit(), kBuilds[0]);
  id const stereoView = OpenView(b.Unit(), kBuilds[2]);
  ASSERT_NE(nullptr, monoView);
  ASSERT_NE(nullptr, stereoView);
  EXPECT_NE(object_getClass(monoView), object_getClass(stereoView));
  EXPECT_TRUE(EditorIsIn(a.Unit(), monoView));
  EXPECT_TRUE(EditorIsIn(b.Unit(), stereoView));
  EXPECT_FALSE(EditorIsIn(a.Unit(), stereoView));

  objc_autoreleasePoolPop(mPool);  // the factory's autoreleased references go
  mPool = objc_autoreleasePoolPush();
  objc_release(monoView);
  EXPECT_EQ(nullptr, EditorOf(a.Unit())->GetNativeView());
  EXPECT_TRUE(EditorIsIn(b.Unit(), stereoView));
  objc_release(stereoView);
  EXPECT_EQ(nullptr, EditorOf(b.Unit())->GetNativeView());
  EXPECT_EQ(noErr, a.Close());
  EXPECT_EQ(noErr, b.Close());
}

// A copy of the mono deliverable without its view bundle (the module and data linked from the build): au-host
// snapshot reports the Cocoa view property's -43 and ends with status 1 (the property itself is checked in
// process by the adapter's state tests).
TEST(CocoaViewBundleHostTest, WithoutTheViewBundleAuHostReportsMinus43)
{
  char pattern[] = "/tmp/cocoa-view-bundle-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  const std::string source = BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono") + "/Contents";
  const std::string copy = folder + "/TolvaneMixerMono.component/Contents";
  ASSERT_EQ(0, std::system(("mkdir -p '" + copy + "/MacOS' '" + copy + "/Resources' && cp '" + source +
                            "/Info.plist' '" + copy + "/' && ln -s '" + source +
                            "/MacOS/TolvaneMixerMono.so' '" + copy + "/MacOS/' && ln -s '" + source +
                            "/Resources/TolvaneMixerMono data' '" + copy + "/Resources/'")
                               .c_str()));

  const std::string command = std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin '" + folder +
                              "/TolvaneMixerMono.component' --out '" + folder + "/editor.png'";
  int result = -1;
  const std::string output = RunCommand(command, result);
  EXPECT_EQ(1, result) << output;
  EXPECT_NE(std::string::npos, output.find("no Cocoa view: error -43")) << output;
  EXPECT_EQ(std::string::npos, output.find("editor size")) << output;
  struct stat status;
  EXPECT_NE(0, stat((folder + "/editor.png").c_str(), &status));
  std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
} // namespace CocoaViewBundleTestUnit
