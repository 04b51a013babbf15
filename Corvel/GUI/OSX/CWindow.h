#pragma once
// CWindow: a top-level window of the toolkit. It adds the four style presets, an events target and a
// keyboard target, closes itself on Escape when asked to, and passes the keys it does not handle to its
// owner window first, so the host's key equivalents keep working while the window is key.

#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/CNativeTargets.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/OSX/CWindowBase.h"

namespace Corvel {
namespace GUI {

class CWindow : public CWindowBase, public virtual ICreatableWindow
{
public:
  // Framework window flags of CreateWithFlags.
  enum EFlags
  {
    kClosable = 1,
    kMiniaturizable = 2,
    kResizable = 4,
    kTitled = 32,
    kUtility = 64,
    kResizableOnly = 128
  };

  CWindow();

  // Virtual operations added to CWindowBase's, in slot order.
  virtual bool Create(ILightWidget* parent) { return CreateInLightWidget(parent); }
  virtual bool Create(IWindow* parent) { return CreateInWindow(parent); }
  virtual bool Create(IWidget* parent) { return CreateInWidget(parent); }
  virtual bool Create(void* parentWindow) { return CreateNative(parentWindow); }
  // Owned by the window of the light widget's host.
  virtual bool CreateInLightWidget(ILightWidget* parent);
  virtual bool CreateInWindow(IWindow* parent);
  // Owned by the window the widget sits in.
  virtual bool CreateInWidget(IWidget* parent);
  // parentWindow: an NSWindow or null; each concrete window creates itself with one of the presets.
  virtual bool CreateNative(void* parentWindow) = 0;

  // IChildCreate.
  bool AttachToLightWidget(ILightWidget* parent) override { return CreateInLightWidget(parent); }
  bool AttachToWidget(IWidget* parent) override { return CreateInWidget(parent); }
  bool AttachToWindow(IWindow* parent) override { return CreateInWindow(parent); }

  // The presets: a titled closable window; a titled closable utility panel and a titled utility panel
  // without zoom and miniaturize buttons; a window or panel from framework flags.
  bool CreateTitledWindow(void* parentWindow);
  bool CreateStandardWindow(void* parentWindow) { return CreateTitledWindow(parentWindow); }
  bool CreateDialogPanel(void* parentWindow);
  bool CreateToolPanel(void* parentWindow);
  bool CreateWithFlags(void* parentWindow, int flags);

  void Center();
  bool IsActive();

  virtual IWidgetEventsTarget* GetEventsTarget() { return &mEventsTarget; }
  virtual IKeyboardTarget* GetKeyboardTarget() { return &mKeyboardTarget; }

  bool OnNativeCreate(IWindowCreateEvent const& event) override;
  void OnNativeKey(Private::COSXNativeNSEvent& event) override;
  void OnNativeCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event) override;
  void OnWillCloseHook() override {}
  Class CreateObjCClass(Class baseClass, char const* className) override;

private:
  // Hides or disables the standard buttons after creation.
  void HideButtons(bool zoom, bool miniaturize, bool close);

  CNativeWidgetEventsHandler mEventsTarget;
  CNativeKeyboardTarget mKeyboardTarget;
  bool mKeyDownForwarding;
  bool mKeyUpForwarding;
};

} // namespace GUI
} // namespace Corvel
