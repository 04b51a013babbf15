#pragma once
// The host side of a plug-in editor: the view a host (a deliverable's Cocoa view bundle) puts around the
// editor that an Audio Unit hands through its private editor property. Attach reads the property, checks
// the record, listens to the editor's size and window-opacity events, creates an empty view inside the
// parent, opens the editor in it, sizes the view to the editor and shows the editor. Detach removes both
// listeners, then closes the editor and drops the view. Everything runs on the main (GUI) thread.

#include <functional>
#include <memory>
#include <string>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/ComponentEntry.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
class IPluginGUI;
} // namespace Plugin
} // namespace Audio
} // namespace Corvel

namespace Platform {
namespace AUHostView {

class CAUEditorHostView
{
public:
  CAUEditorHostView();
  // Detaches when still attached.
  ~CAUEditorHostView();
  CAUEditorHostView(CAUEditorHostView const&) = delete;
  CAUEditorHostView& operator=(CAUEditorHostView const&) = delete;

  // The editor of unit's editor property, or null with the reason in error (no property, or data that is
  // not an editor record of this version).
  static Corvel::Audio::Plugin::IPluginGUI* ReadEditor(AudioUnit unit, std::string& error);

  // Reads the editor of unit and opens it in a new empty view at the bottom-left corner of parent (an
  // NSView). False with the reason in error when there is no editor or the editor does not open (the
  // listeners are removed again). A view already attached is detached first.
  bool Attach(AudioUnit unit, id parent, std::string& error);
  // The same with an editor the caller already has.
  bool AttachEditor(Corvel::Audio::Plugin::IPluginGUI* editor, id parent, std::string& error);
  // Removes both listeners, then closes the editor; the view leaves its parent and is released. Called
  // (or the object destroyed) before the unit closes: the editor goes with the unit.
  void Detach();

  bool IsAttached() const;
  Corvel::Audio::Plugin::IPluginGUI* GetEditor() const;
  // The view the editor was opened in (null when not attached).
  id GetView() const;
  // The view's size in pixels.
  int GetWidth() const;
  int GetHeight() const;

  // Called after the view took a new size of the editor (at attach and on each size change): the host
  // fits its window around the view.
  void SetSizeHandler(std::function<void(int width, int height)> handler);
  // Called with the editor's window opacity (at attach and on each change); without a handler the view's
  // window takes it as its alpha value.
  void SetOpacityHandler(std::function<void(double opacity)> handler);

  struct SParts;

private:
  std::unique_ptr<SParts> mParts;
};

} // namespace AUHostView
} // namespace Platform
