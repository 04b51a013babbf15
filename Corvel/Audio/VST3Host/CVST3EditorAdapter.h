#pragma once
// CVST3EditorAdapter: the editor view (IPlugView) of a hosted VST3 plug-in inside a platform window of
// the plug-in editor window, and the view's frame (IPlugFrame). The size follows the view: read at Open
// and set by the view's resizeView requests; the size event lets the window resize around the view.
//
// Reference-counted (starts at 1, held by the plug-in adapter; the view may hold more through its frame).
// CloseForGood, called when the plug-in is destroyed, releases the view, so a later Open returns false.
// Main thread only, but the count is atomic.

#include <atomic>

#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/PlatformWindow.h"
#include "Corvel/Audio/VST3Host/VST3FUnknown.h"
#include "Corvel/Core/CEventProvider.h"
#include "Platform/VST3/IPlugView.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3EditorAdapter : public Steinberg::IPlugFrame, public VST3FUnknown, public virtual Plugin::IPluginEditor,
                           public PluginHost::IPlatformWindowEditor
{
public:
  // Adds a reference to view and makes this its frame.
  explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
  CVST3EditorAdapter(CVST3EditorAdapter const&) = delete;
  CVST3EditorAdapter& operator=(CVST3EditorAdapter const&) = delete;

  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  // Attaches the view to the window of parentView (a PluginHost::CPlatformWindow, as an X11 embedding
  // window id; an attached view is removed first). False without view, without a window, when the view
  // does not take X11 embedding, or when it refuses to attach (the parent is remembered then, so Close
  // removes it).
  bool Open(void* parentView) override;
  // Removes an attached view; the size becomes 0, 0. The view stays for a later Open.
  void Close() override;
  void Idle() override {}

  // Only for its own view and a given rectangle (else kInvalidArgument): takes the new size.
  Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  // IPlugFrame's and FUnknown's identifiers; any other gives null and kNoInterface.
  Steinberg::tresult queryInterface(Steinberg::TUID const _iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;

  // Close, then releases the view.
  void CloseForGood();
  bool IsOpen() const { return mParentView != nullptr; }

protected:
  ~CVST3EditorAdapter() override;

private:
  // Stores size and fires the size event when it differs.
  void SetSize(Core::C2DSize const& size);
  // Takes the view's current size when it gives one.
  void ReadViewSize();

  std::atomic<Steinberg::uint32> mRefCount;
  Steinberg::IPlugView* mView;
  Core::CEventProvider mSizeChanged;
  Core::C2DSize mSize;
  void* mParentView;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
