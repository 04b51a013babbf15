#pragma once
// CGUIControlSetupDialog: the small utility window that edits the MIDI CC assignment of one control of the
// editor (and, for an output control, its automation flag). Built in code: a header row of column titles
// over one row of controls. Every change is written at once into the assignment; each gesture is
// bracketed on the editor's edit bracket and fires the touched event. "Learn" copies the channel and
// controller number of every changed message into the assignment until it is switched off or the window
// closes.
//
// The opener constructs it once per control, creates the native panel when it shows it and keeps the object
// after the user closed it; the value bindings (registered in the window's own registry) live as long as
// the object and keep following the assignment. The arguments are not owned and must outlive the window.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/CMIDILearner.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/ICapture.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CWindow.h"
#include "Corvel/Graphics/CFont.h"

namespace Corvel {
namespace GUI {
class ILightWidget;
} // namespace GUI
namespace Audio {
namespace Plugin {

class CGUIControlSetupDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage const& message,
                         DataModel::Objects::IConstParamInfo const& paramInfo, Core::ICapture& editBracket,
                         bool output);
  ~CGUIControlSetupDialog() override;

  CGUIControlSetupDialog(CGUIControlSetupDialog const&) = delete;
  CGUIControlSetupDialog& operator=(CGUIControlSetupDialog const&) = delete;

  // A titled, closable utility panel without zoom and minimise buttons.
  bool CreateNative(void* parentWindow) override;
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;
  // The panel went away (close box, Escape): tears the content down as OnDestroy does.
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  // Builds title, controls and layout; false without a content view.
  virtual bool BuildContent();
  // Tears the controls down and stops learning.
  virtual void ClearContent();

  // Fires when a control of the window begins a gesture.
  Core::IEventProvider& GetTouchedEvent() { return mTouchedEvent; }

  AppEngine::CSkinModel& GetRegistry() { return mRegistry; }
  CMIDILearner& GetLearner() { return mLearner; }
  GUI::CLightWidgetAdapter& GetHost() { return *mHost; }
  Core::IMessageLog& GetLog() { return mLog; }
  bool IsOutput() const { return mOutput; }

  // What the last build made, for inspection: the header columns ("first/second" line texts, "" for an
  // empty column) and the controls by binding name.
  std::vector<std::string> const& GetHeaderColumns() const { return mHeaderColumns; }
  GUI::IWidget* GetNativeControl(char const* name) const;
  GUI::ILightWidget* GetLightControl(char const* name) const;

private:
  struct SControl
  {
    std::string mName;
    GUI::CWidget* mNative;        // owned (mNativeControls)
    GUI::ILightWidget* mLight;    // owned by the host
  };

  void RegisterBindings();
  void BeginEdit();
  void EndEdit();
  void NotifyTouched();
  void StopListening();

  IMIDICCSetting& mSetting;
  IConstMIDICCMessage const& mMessage;
  DataModel::Objects::IConstParamInfo const& mParamInfo;
  Core::ICapture& mEditBracket;
  bool const mOutput;

  CoreUtilities::CMemMessageLog mLog;
  AppEngine::CSkinModel mRegistry;
  CMIDILearner mLearner;
  std::unique_ptr<GUI::CLightWidgetAdapter> mHost;
  Graphics::CSharedFont mNormalFont;
  Graphics::CSharedFont mBoldFont;

  std::vector<std::unique_ptr<GUI::CWidget>> mNativeControls;
  std::vector<DataModel::Objects::IConstCaptureParam*> mListened;
  std::vector<SControl> mControls;
  std::vector<std::string> mHeaderColumns;

  Core::TCommand<CGUIControlSetupDialog> mBeginEditCommand;
  Core::TCommand<CGUIControlSetupDialog> mEndEditCommand;
  Core::TCommand<CGUIControlSetupDialog> mTouchedCommand;
  Core::CEventProvider mTouchedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
