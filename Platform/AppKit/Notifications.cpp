// NSNotificationCenter, NSNotification and NSTrackingArea.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"

using namespace Platform::AppKit::Private;

namespace {

// Delivers named notifications to registered observers, and defines the notification and tracking
// area objects. Registrations sit in one process-wide list under a lock; posting copies the
// matching ones, then sends each selector with the lock released, so observers may add, remove or
// post in turn. Notifications and tracking areas are thin objects around an attached state that
// their dealloc frees. LoadNotificationClasses has to run before objects of these classes are
// created, which the public functions ensure by calling NSApplicationLoad first.
struct SObserver
{
  id mObserver;
  SEL mSelector;
  std::string mName;  // empty: every name
  id mObject;         // null: every sender
  unsigned long mSerial;
};

// The registrations in the order they were added, with the counter that numbers them. A serial is
// not reused when an entry is removed, so it identifies one registration even if the same observer
// registers twice.
struct SCenter
{
  std::mutex mLock;
  std::vector<SObserver> mObservers;
  unsigned long mNextSerial = 1;
};

// What a notification object carries. The sender is held without a retain, so it must stay alive
// for as long as the notification is used.
struct SNotificationState
{
  id mName = nullptr;  // retained
  id mObject = nullptr;
};

Class gCenterClass = nullptr;
Class gNotificationClass = nullptr;
Class gTrackingAreaClass = nullptr;

SCenter& Center()
{
  // Kept outside the center object and never destroyed, so each instance of the center class works
  // on the same list, up to process exit.
  static SCenter* const center = new SCenter;
  return *center;
}

// The observer and sender are stored without a retain: an observer has to be removed before it is
// deallocated. Adding the same observer twice makes two entries, and it is then sent the
// notification twice.
void CenterAddObserver(id, SEL, id observer, SEL selector, id name, id object)
{
  if (observer == nullptr || selector == nullptr)
    return;
  SCenter& center = Center();
  std::lock_guard<std::mutex> guard(center.mLock);
  // A null name is stored as empty text, which is how an entry says that it matches every name.
  center.mObservers.push_back(SObserver{observer, selector, name != nullptr ? NSStringUTF8(name) : "", object,
                                        center.mNextSerial++});
}

// Null for the name or the object means that it is not compared. With entries (A, sender X) and
// (A, sender Y) for one observer, removing name A and sender X drops the first; removing name A
// with a null object drops both.
void CenterRemoveObserverNameObject(id, SEL, id observer, id name, id object)
{
  SCenter& center = Center();
  const std::string text = name != nullptr ? NSStringUTF8(name) : "";
  std::lock_guard<std::mutex> guard(center.mLock);
  std::vector<SObserver>& list = center.mObservers;
  // The index advances only when nothing was erased, because erasing moves the next entry into the
  // current position. Advancing in both cases would skip the entry after each removed one.
  for (std::size_t i = 0; i < list.size();)
  {
    SObserver const& entry = list[i];
    if (entry.mObserver == observer && (name == nullptr || entry.mName == text) &&
        (object == nullptr || entry.mObject == object))
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void CenterRemoveObserver(id self, SEL selector, id observer)
{
  CenterRemoveObserverNameObject(self, selector, observer, nullptr, nullptr);
}

// Observers are sent the notification in the order they were added; one removed by an earlier observer
// of the same post is not sent it.
void CenterPostNotification(id, SEL, id notification)
{
  if (notification == nullptr)
    return;
  SNotificationState* state = StateOf<SNotificationState>(notification);
  const std::string name = NSStringUTF8(state->mName);
  SCenter& center = Center();
  // Copies, not references: an observer that registers or removes others while being notified
  // changes the vector in the center, which would invalidate references into it.
  std::vector<SObserver> matching;
  {
    std::lock_guard<std::mutex> guard(center.mLock);
    // An entry with a sender matches only posts from that sender, and a post with a null object
    // reaches only the entries registered for every sender.
    for (SObserver const& entry : center.mObservers)
      if ((entry.mName.empty() || entry.mName == name) && (entry.mObject == nullptr || entry.mObject == state->mObject))
        matching.push_back(entry);
  }
  for (SObserver const& entry : matching)
  {
    // Looked up again by serial just before each send. An observer that was removed and added
    // again during this post has a new serial, so the old entry is not sent, and the new one waits
    // for the next post.
    bool registered = false;
    {
      std::lock_guard<std::mutex> guard(center.mLock);
      for (SObserver const& current : center.mObservers)
        registered = registered || current.mSerial == entry.mSerial;
    }
    // Sent outside the lock, which is not recursive: an observer that calls addObserver or
    // removeObserver from its handler would otherwise block forever.
    if (registered)
      ObjCSend<void, id>(entry.mObserver, entry.mSelector, notification);
  }
}

// The caller owns the returned object and has to release it; the name is retained here and
// released by the dealloc method.
id NewNotification(id name, id object)
{
  SNotificationState* state = new SNotificationState;
  state->mName = objc_retain(name);
  state->mObject = object;
  id notification = class_createInstance(gNotificationClass, 0);
  SetStateOf(notification, state);
  return notification;
}

void CenterPostNotificationNameObject(id self, SEL, id name, id object)
{
  id notification = NewNotification(name, object);
  CenterPostNotification(self, nullptr, notification);
  // Balances the creation above. An observer that wants the notification after its handler returns
  // must retain it.
  objc_release(notification);
}

// The name is released before the state that points to it is deleted, and the object itself is
// disposed of last, because the state is reached through it.
void NotificationDealloc(id self, SEL)
{
  SNotificationState* state = StateOf<SNotificationState>(self);
  objc_release(state->mName);
  delete state;
  object_dispose(self);
}
id NotificationName(id self, SEL)
{
  return StateOf<SNotificationState>(self)->mName;
}
id NotificationObject(id self, SEL)
{
  return StateOf<SNotificationState>(self)->mObject;
}
id NotificationUserInfo(id, SEL)
{
  return nullptr;
}

void TrackingAreaDealloc(id self, SEL)
{
  delete StateOf<STrackingAreaState>(self);
  object_dispose(self);
}
NSRect TrackingAreaRect(id self, SEL)
{
  return StateOf<STrackingAreaState>(self)->mRect;
}
NSTrackingAreaOptions TrackingAreaOptions(id self, SEL)
{
  return StateOf<STrackingAreaState>(self)->mOptions;
}
id TrackingAreaOwner(id self, SEL)
{
  return StateOf<STrackingAreaState>(self)->mOwner;
}
id TrackingAreaUserInfo(id self, SEL)
{
  return StateOf<STrackingAreaState>(self)->mUserInfo;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

void LoadNotificationClasses(Class object)
{
  // The center passes no state name, unlike the two classes below, because its data is in the
  // shared SCenter.
  gCenterClass = MakeStateClass(object, "NSNotificationCenter", nullptr);
  AddMethod(gCenterClass, "addObserver:selector:name:object:", ObjCImp(CenterAddObserver));
  AddMethod(gCenterClass, "removeObserver:", ObjCImp(CenterRemoveObserver));
  AddMethod(gCenterClass, "removeObserver:name:object:", ObjCImp(CenterRemoveObserverNameObject));
  AddMethod(gCenterClass, "postNotification:", ObjCImp(CenterPostNotification));
  AddMethod(gCenterClass, "postNotificationName:object:", ObjCImp(CenterPostNotificationNameObject));
  // Each class is registered after its methods have been added, and from then on it can be found
  // by name and instantiated.
  objc_registerClassPair(gCenterClass);

  gNotificationClass = MakeStateClass(object, "NSNotification", "_notificationState");
  AddMethod(gNotificationClass, "dealloc", ObjCImp(NotificationDealloc));
  AddMethod(gNotificationClass, "name", ObjCImp(NotificationName));
  AddMethod(gNotificationClass, "object", ObjCImp(NotificationObject));
  AddMethod(gNotificationClass, "userInfo", ObjCImp(NotificationUserInfo));
  objc_registerClassPair(gNotificationClass);

  gTrackingAreaClass = MakeStateClass(object, "NSTrackingArea", "_trackingAreaState");
  AddMethod(gTrackingAreaClass, "dealloc", ObjCImp(TrackingAreaDealloc));
  AddMethod(gTrackingAreaClass, "rect", ObjCImp(TrackingAreaRect));
  AddMethod(gTrackingAreaClass, "options", ObjCImp(TrackingAreaOptions));
  AddMethod(gTrackingAreaClass, "owner", ObjCImp(TrackingAreaOwner));
  AddMethod(gTrackingAreaClass, "userInfo", ObjCImp(TrackingAreaUserInfo));
  objc_registerClassPair(gTrackingAreaClass);
}

void PostNotification(char const* name, id object)
{
  CenterPostNotificationNameObject(NSNotificationCenterDefault(), nullptr, NSNotificationName(name), object);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

id NSNotificationCenterDefault()
{
  NSApplicationLoad();
  // Created once and shared by all callers, who do not own the reference.
  static id const center = class_createInstance(gCenterClass, 0);
  return center;
}

// Gives one string object per distinct text, so repeated calls with the same text return the same
// pointer. Null is treated as empty text. The strings stay in the map for the life of the process,
// and callers must not release them.
id NSNotificationName(char const* name)
{
  NSApplicationLoad();
  static std::mutex lock;
  static std::map<std::string, id>* const names = new std::map<std::string, id>;
  const std::string text = name != nullptr ? name : "";
  std::lock_guard<std::mutex> guard(lock);
  // The lookup inserts a null entry for a new text, and the reference lets the string be filled in
  // place without a second search.
  id& string = (*names)[text];
  if (string == nullptr)
    string = NSStringNew(text.c_str());
  return string;
}

id NSTrackingAreaNew(NSRect rect, NSTrackingAreaOptions options, id owner, id userInfo)
{
  NSApplicationLoad();
  STrackingAreaState* state = new STrackingAreaState;
  state->mRect = rect;
  state->mOptions = options;
  // Owner and user info are stored without a retain, and the dealloc method releases neither, so
  // the caller keeps both alive.
  state->mOwner = owner;
  state->mUserInfo = userInfo;
  // The area begins as already entered only when the options ask for that assumption; otherwise it
  // begins as outside.
  state->mInside = (options & NSTrackingAssumeInside) != 0;
  id area = class_createInstance(gTrackingAreaClass, 0);
  SetStateOf(area, state);
  return area;
}
