#pragma once
// The parent a hosted plug-in's editor opens in: a window of the platform's window system. The VST 2 and
// VST3 editor adapters take a pointer to one as IPluginEditor::Open's parent view; a null pointer or a
// record without a window opens nothing, so a plug-in's editor is never handed anything but a real window.

namespace Corvel {
namespace Audio {
namespace PluginHost {

struct CPlatformWindow
{
  // The X11 window id; 0 when there is no window.
  unsigned long mX11Window = 0;
};

// Implemented by the editors that open in a CPlatformWindow (VST 2 and VST3) rather than in a native view,
// so that the editor window knows which of the two to hand to IPluginEditor::Open.
class IPlatformWindowEditor
{
public:
  virtual ~IPlatformWindowEditor() {}
};

// The X11 window of parentView (a CPlatformWindow or null), or 0.
inline unsigned long GetX11Window(void const* parentView)
{
  return parentView != nullptr ? static_cast<CPlatformWindow const*>(parentView)->mX11Window : 0;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
