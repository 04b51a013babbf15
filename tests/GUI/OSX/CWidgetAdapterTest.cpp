/*
 * Checks how Cocoa views not made by the toolkit are wrapped as widgets, and how a widget's
 * children are walked. GetOrCreate hands a view its adapter and puts a generated Objective-C class
 * on the view, so the tests compare the view's class, the lookup functions and the live adapter
 * list before and after. An adapter ends in one of two ways here: Detach followed by delete, or
 * the deallocation of its view. The iterator test walks toolkit and plain subviews together, in
 * both directions.
 */
#include "Corvel/GUI/OSX/CWidgetAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "NativeWidgetTestSupport.h"

namespace CWidgetAdapterTestUnit {
namespace {

namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
namespace Containers = Corvel::Containers;
namespace Graphics = Corvel::Graphics;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CRecordingKeyboardTarget;
using NativeWidgetTestSupport::CRecordingMouseTarget;
using NativeWidgetTestSupport::CRefusingEventsTarget;
using NativeWidgetTestSupport::CTestGraphics;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::CTestWindow;
using NativeWidgetTestSupport::SCounter;
using NativeWidgetTestSupport::SHostWindow;
using GUI::CWidgetAdapter;

TEST(CWidgetAdapterTest, OneAdapterPerForeignViewAndNoneForToolkitViews)
{
  SHostWindow host;
  id foreign = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 50, 50));
  ObjCSend<void, id>(host.mContent, "addSubview:", foreign);
  GUI::IWidget* adapter = CWidgetAdapter::GetOrCreate(foreign);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(foreign), adapter);
  EXPECT_EQ(GUI::CWidgetRoot::FromNativeView(foreign), adapter);
  EXPECT_EQ(adapter->GetNativeHandle(), foreign);
  // Searching backwards from position 0 can only match at the very start, so this tests the class
  // name's prefix and leaves the rest open.
  EXPECT_EQ(std::string(class_getName(object_getClass(foreign))).rfind("GUIWidgetAdapter_0x", 0), 0u);
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(nullptr), nullptr);
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(host.mWindow), nullptr) << "a window is no view";

  CTestWidget widget;
  ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
  // A view made by the toolkit already has its widget, so the lookup answers that widget itself
  // and not an adapter around it.
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(widget.GetNativeHandle()), static_cast<GUI::IWidget*>(&widget));
  EXPECT_EQ(widget.GetParent(), CWidgetAdapter::GetOrCreate(host.mContent)) << "the content view, adopted";
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(host.mContent)->GetParent(), nullptr) << "a content view has no parent";
  // Drops only the reference from NSViewNew; the content view still retains its subview.
  objc_release(foreign);
}

TEST(CWidgetAdapterTest, DetachGivesTheViewItsClassBack)
{
  Platform::AppKit::SetHeadless(true);
  id view = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 50, 50));
  // Counts are compared with this starting value, so adapters still alive from elsewhere don't
  // disturb the result.
  const std::size_t listed = GUI::Private::GetLiveAdapterList().GetCount();
  auto* adapter = dynamic_cast<CWidgetAdapter*>(CWidgetAdapter::GetOrCreate(view));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(GUI::Private::GetLiveAdapterList().GetCount(), listed + 1);
  // Detach cuts the link while the view lives on. The view no longer leads to the adapter, so the
  // adapter must be deleted by hand below.
  adapter->Detach();
  EXPECT_EQ(object_getClass(view), NSClass("NSView"));
  EXPECT_EQ(GUI::Private::OSXFindAdaptedWidget(view), nullptr);
  EXPECT_FALSE(adapter->IsCreated());
  delete adapter;
  EXPECT_EQ(GUI::Private::GetLiveAdapterList().GetCount(), listed);
  objc_release(view);
}

TEST(CWidgetAdapterTest, DeallocatingAnAdoptedViewDeletesItsAdapter)
{
  Platform::AppKit::SetHeadless(true);
  const std::size_t listed = GUI::Private::GetLiveAdapterList().GetCount();
  id view = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 50, 50));
  auto* adapter = dynamic_cast<CWidgetAdapter*>(CWidgetAdapter::GetOrCreate(view));
  ASSERT_NE(adapter, nullptr);
  // The counters live outside the adapter, because the adapter is gone by the time they are read.
  SCounter deleted, destroyed;
  Core::TCommand<SCounter> onDeleted(&deleted, &SCounter::Count), onDestroyed(&destroyed, &SCounter::Count);
  adapter->GetDeletedEvent().AddListener(&onDeleted);
  adapter->GetDestroyedEvent().AddListener(&onDestroyed);
  objc_release(view);  // dealloc runs with the view's own class in place
  EXPECT_EQ(destroyed.mCount, 1);
  EXPECT_EQ(deleted.mCount, 1);
  EXPECT_EQ(GUI::Private::OSXFindAdaptedWidget(view), nullptr);
  EXPECT_EQ(GUI::Private::GetLiveAdapterList().GetCount(), listed);
}

TEST(CWidgetAdapterTest, AnAdoptedViewReachesTheFramework)
{
  SHostWindow host;
  GUI::IWidget* content = CWidgetAdapter::GetOrCreate(host.mContent);
  ASSERT_NE(content, nullptr);
  CEventCounter sizeEvents(content->GetSizeChangedEvent());
  ObjCSend<void, CGRect>(host.mWindow, "setFrame:display:", NSMakeRect(0, 0, 300, 100), YES);
  // One window resize must arrive as one size event, although the content view was made by AppKit
  // and only adopted.
  EXPECT_EQ(sizeEvents.Get(), 1);
  EXPECT_EQ(content->GetSize(), Core::C2DSize(300, 100));
}

TEST(CWidgetIteratorTest, ThreeSubviewsForwardsAndBackwards)
{
  SHostWindow host;
  CTestWidget parent, first;
  parent.SetSize(Core::C2DSize(200, 100));
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  // The first child is a toolkit widget and the next two are plain views, so the iterator has to
  // adopt views as it meets them.
  ASSERT_TRUE(first.Create(static_cast<GUI::IWidget*>(&parent)));
  id second = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 10, 10));
  id third = NSViewNew(NSClass("NSView"), NSMakeRect(20, 0, 10, 10));
  for (id view : {second, third})
  {
    ObjCSend<void, id>(static_cast<id>(parent.GetNativeHandle()), "addSubview:", view);
    // The parent retained the view in addSubview:, so it stays valid for the comparisons below.
    objc_release(view);
  }
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> it(parent.CreateChildIterator());
  std::vector<void*> forwards, backwards;
  for (it->First(); !it->IsDone(); it->Next())
    forwards.push_back(it->GetCurrent()->GetNativeHandle());
  for (it->Last(); !it->IsDone(); it->Previous())
    backwards.push_back(it->GetCurrent()->GetNativeHandle());
  EXPECT_EQ(forwards, (std::vector<void*>{first.GetNativeHandle(), second, third}));
  EXPECT_EQ(backwards, (std::vector<void*>{third, second, first.GetNativeHandle()}));
  // The backward walk ran past the front; First must make the iterator usable again.
  it->First();
  EXPECT_EQ(it->GetCurrent(), static_cast<GUI::IWidget*>(&first));
  EXPECT_EQ(CWidgetAdapter::GetOrCreate(second)->GetParent(), static_cast<GUI::IWidget*>(&parent));

  // Without a native view there are no subviews, so both ends are done at once.
  CTestWidget unmade;
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> none(unmade.CreateChildIterator());
  none->First();
  EXPECT_TRUE(none->IsDone());
  none->Last();
  EXPECT_TRUE(none->IsDone());
}

} // namespace
} // namespace CWidgetAdapterTestUnit
