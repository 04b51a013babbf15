#pragma once
// CAUEditorAdapter: a hosted unit's own Cocoa view inside a native view of the editor window. The view comes
// from the unit's view factory, named by its kAudioUnitProperty_CocoaUI property (the view bundle's URL and
// factory class names): the first class that conforms to AUCocoaUIBase and whose instances answer
// "interfaceVersion" and "uiViewForAudioUnit:withSize:" makes the view. The adapter follows the view's size
// while it is open.
//
// Threads: every call on the main thread (the editor window's).

#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/CEventProvider.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUEditorAdapter : public virtual Plugin::IPluginEditor
{
public:
  // Whether the unit answers kAudioUnitProperty_CocoaUI with a non-empty value.
  static bool HasCocoaView(AudioUnit unit);

  // The unit is not owned.
  explicit CAUEditorAdapter(AudioUnit unit);
  CAUEditorAdapter(CAUEditorAdapter const&) = delete;
  CAUEditorAdapter& operator=(CAUEditorAdapter const&) = delete;
  // Closes the view.
  ~CAUEditorAdapter() override;

  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  // Closes an open view, then makes the factory's view and adds it to parentView (an NSView).
  bool Open(void* parentView) override;
  // Removes the view; the size returns to (0, 0), announced when it was not already.
  void Close() override;
  // Picks up a change of the open view's size.
  void Idle() override;

private:
  // Stores the view's frame size, announcing a change.
  void FollowViewSize();

  bool mFollowSize = true;
  AudioUnit mUnit;
  Core::CEventProvider mSizeChangedEvent;
  Core::C2DSize mSize{0, 0};
  void* mView = nullptr;    // the unit's NSView while open
  void* mParent = nullptr;  // the NSView given to Open
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
