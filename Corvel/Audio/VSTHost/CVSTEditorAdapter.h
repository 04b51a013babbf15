#pragma once
// CVSTEditorAdapter: the own editor view of a hosted VST 2 plug-in. Its size follows the plug-in's editor
// rectangle: polled at Open and at every Idle until the plug-in announces that it sets its size itself
// (audioMasterCanDo "sizeWindow" or audioMasterSizeWindow), after which the plug-in's requests set it.
// Main thread only.

#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/PlatformWindow.h"
#include "Corvel/Core/CEventProvider.h"
#include "Platform/VST2/VST2.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

class CVSTEditorAdapter : public virtual Plugin::IPluginEditor, public PluginHost::IPlatformWindowEditor
{
public:
  explicit CVSTEditorAdapter(Platform::VST2::AEffect* effect);
  CVSTEditorAdapter(CVSTEditorAdapter const&) = delete;
  CVSTEditorAdapter& operator=(CVSTEditorAdapter const&) = delete;
  // Closes an open view first.
  ~CVSTEditorAdapter() override;

  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  // Opens the plug-in's editor in the window of parentView (a PluginHost::CPlatformWindow; the plug-in is
  // given its X11 window id). False, touching nothing, without a window; else true, also when the plug-in
  // gives no rectangle.
  bool Open(void* parentView) override;
  void Close() override;
  void Idle() override;

  // Stores size and fires the size event when it differs.
  void SetSize(Core::C2DSize const& size);
  // true: the plug-in sets its size itself; the size is no longer polled.
  void SetSizedByPlugin(bool sizedByPlugin);
  bool IsOpen() const { return mParentView != nullptr; }

private:
  // The plug-in's rectangle as a size; false when it gives none.
  bool GetPluginRect(Core::C2DSize& size);

  bool mPollSize;
  Platform::VST2::AEffect* mEffect;
  Core::CEventProvider mSizeChanged;
  Core::C2DSize mSize;
  void* mParentView;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
