#pragma once
// Plain native containers: CCustomWidget (base of the skin-hosting widget: a "CWidget" view inside its parent
// widget's view, behaviour supplied by subclasses), CIsolationWidget (an empty view between a host's view and
// the skin widget) and CGenericWindow (the window of skin-defined windows, made with its stored flags).

#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace GUI {

class CCustomWidget : public CWidget
{
public:
  // The creation flag is ignored on this platform.
  explicit CCustomWidget(int flags = 0) { (void)flags; }
  bool CreateNative(IWidget* parent) override { return CreateNativeInWidget(parent); }
};

class CIsolationWidget : public CWidget
{
public:
  bool CreateNative(IWidget* parent) override
  {
    return CreateNativeInView(parent != nullptr ? parent->GetNativeHandle() : nullptr);
  }
};

class CGenericWindow : public CWindow
{
public:
  CGenericWindow() : mFlags(0) {}
  void SetFlags(int flags) { mFlags = flags; }
  int GetFlags() const { return mFlags; }
  bool CreateNative(void* parentWindow) override { return CreateWithFlags(parentWindow, mFlags); }

private:
  int mFlags;
};

} // namespace GUI
} // namespace Corvel
