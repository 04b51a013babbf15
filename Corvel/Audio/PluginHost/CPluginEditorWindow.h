#pragma once
// CPluginEditorWindow: the top-level window that shows a hosted plug-in's own editor view. The native
// window exists between SetEditor and Destroy: its creation opens the view in the content area, its content
// keeps the view's size, the view gets its idle time every 50 ms, and the view is closed when the native
// window goes away. The window is titled and closable, neither resizable nor miniaturizable.
//
// Editors that open in a window of the platform's window system (IPlatformWindowEditor: VST 2 and VST3)
// get a CPlatformWindow with the X11 window of the content view (0 without a display); other editors get
// the content view itself. GUI thread only.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CFrameWindow.h"
#include "Corvel/Audio/PluginHost/PlatformWindow.h"

namespace Corvel {
namespace Audio {
namespace DSP {
class IConstFilterProductInfo;
} // namespace DSP
namespace Plugin {
class IPluginEditor;
} // namespace Plugin

namespace PluginHost {

class CPluginEditorWindow : public GUI::CFrameWindow
{
public:
  CPluginEditorWindow();
  ~CPluginEditorWindow() override;

  CPluginEditorWindow(CPluginEditorWindow const&) = delete;
  CPluginEditorWindow& operator=(CPluginEditorWindow const&) = delete;

  // Closes the shown editor and its native window, then shows editor (not owned) in a new native window
  // under parent (an NSWindow or null). False, without native window, for a null editor or a view that
  // does not open. productInfo names the plug-in in the title ("Plug-In" without it).
  bool SetEditor(Plugin::IPluginEditor* editor, DSP::IConstFilterProductInfo const* productInfo, void* parent);
  // The text put before the plug-in's name in the title.
  void SetTitlePrefix(char const* text);

  // Closes the editor, then closes and destroys the native window.
  void Destroy() override;
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return &mEvents; }
  // Sends the destruction notification to the events target before the base's handling.
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  Plugin::IPluginEditor* GetEditor() const { return mEditor; }
  char const* GetTitlePrefix() const { return mTitlePrefix.GetText(); }
  char const* GetPluginName() const { return mPluginName.GetText(); }
  bool IsIdleTimerRegistered() const { return mEvents.mIdleCommand != nullptr; }

private:
  // The period of the view's idle calls.
  static constexpr int kIdlePeriodMs = 50;

  class CWindowEvents : public GUI::CWidgetEventsTarget
  {
  public:
    CWindowEvents(CPluginEditorWindow& owner, GUI::IWidgetEventsTarget& target);
    ~CWindowEvents() override {}
    // Opens the editor's view in the content area and starts the idle timer; the result is Open's.
    bool OnCreate(GUI::IWindowCreateEvent const& event) override;
    // Closes the editor's view and stops the idle timer.
    void OnDestroy(GUI::IEvent const& event) override;
    void StopIdleTimer();

    CPluginEditorWindow& mOwner;
    Core::TCommand<CPluginEditorWindow>* mIdleCommand;  // owned while registered
  };

  void OnEditorSizeChanged();
  void OnIdleTimer();
  void FitContentToEditor();
  // What Open receives: the platform window record or the content view.
  void* GetEditorParent();
  void ShowTitle();

  Plugin::IPluginEditor* mEditor;  // not owned
  Core::TCommand<CPluginEditorWindow> mSizeListener;
  CWindowEvents mEvents;
  Core::CCharString mTitlePrefix;
  Core::CCharString mPluginName;
  CPlatformWindow mPlatformWindow;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
