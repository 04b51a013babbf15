#pragma once
// CGUISkinData: one built skin: its model and the user-interface objects its elements created. Disconnect
// releases the model's objects first, then takes the top-level cells and light widgets out of their
// parents and runs the release commands (which point widgets at the model's fallback objects), so that no
// widget is left touching a released object. Unload deletes everything and leaves the data reusable.
// GUI thread only.

#include <memory>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/SkinUI/ISkinUI.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace AppEngine {

class ISkinWidgetOpenList;

class CGUISkinData : public virtual ISkinUI
{
public:
  CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
               Core::IMessageLog* log);
  // Unloads.
  ~CGUISkinData() override;
  CGUISkinData(CGUISkinData const&) = delete;
  CGUISkinData& operator=(CGUISkinData const&) = delete;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptureCount > 0; }
  // The first gesture to begin fires the begin event; the last to end fires the end event.
  void BeginCapture() override;
  void EndCapture() override;

  void AddFontFile(char const* path) override;
  void AddChildObject(GUI::IChildCreate* child) override { mChildObjects.push_back(child); }
  void AddNativeWidget(GUI::IChildCreate* widget) override { mNativeWidgets.push_back(widget); }
  void AddLightWidget(GUI::ILightWidget* widget) override { mLightWidgets.push_back(widget); }
  void AddRootCell(Layout::ILayoutCell* cell) override { mRootCells.push_back(cell); }
  void AddRootRow(Layout::ITableLayoutRow* row) override { mRootRows.push_back(row); }
  void AddReleaseCommand(Core::ICommand* command) override { mReleaseCommands.push_back(command); }
  void AddCapture(Core::IConstCapture* capture) override;
  // Removes every entry of capture and every registration on its events.
  void RemoveCapture(Core::IConstCapture* capture) override;
  int GetInheritedSetting() override { return mInheritedSetting; }
  void SetInheritedSetting(int setting) override { mInheritedSetting = setting; }
  ISkinModel& GetModel() override { return mModel; }
  ISkinModel const& GetModel() const override { return mModel; }
  // The account of the top-level skin that holds this one (a sub-skin's, a window's or a collection item's):
  // its memory, time, sub-skins, windows' area, compile checks and boxes. A skin data that shares none holds
  // its skin's account, and its gestures are the skin's user input.
  void ShareAccount(std::shared_ptr<Core::CSkinAccount> account);

  // Releases the model's objects, switches off and detaches the top-level cells, detaches the light
  // widgets and runs the release commands (once).
  void Disconnect() override;
  // Forgets the captures without an end event, disconnects, then deletes everything and unregisters the
  // font files.
  void Unload();
  // Drops the open commands queued on list for the native widgets of this skin.
  void RemoveOpenCommands(ISkinWidgetOpenList& list);

  CSkinModel& GetSkinModel() { return mModel; }
  std::vector<Core::CCharString> const& GetFontFiles() const { return mFontFiles; }
  std::vector<Layout::ILayoutCell*> const& GetRootCells() const { return mRootCells; }
  std::vector<GUI::IChildCreate*> const& GetChildObjects() const { return mChildObjects; }
  std::vector<GUI::ILightWidget*> const& GetLightWidgets() const { return mLightWidgets; }
  int GetCaptureCount() const { return mCaptureCount; }

private:
  void ReleaseCaptures();

  CSkinModel mModel;
  int mInheritedSetting;
  std::vector<GUI::IChildCreate*> mChildObjects;
  std::vector<GUI::IChildCreate*> mNativeWidgets;
  std::vector<GUI::ILightWidget*> mLightWidgets;
  std::vector<Layout::ILayoutCell*> mRootCells;
  std::vector<Layout::ITableLayoutRow*> mRootRows;
  std::vector<Core::CCharString> mFontFiles;
  std::vector<Core::IConstCapture*> mCaptures;
  std::vector<Core::ICommand*> mReleaseCommands;
  int mCaptureCount;
  bool mSharesAccount = false;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::TCommand<CGUISkinData> mBeginCommand;
  Core::TCommand<CGUISkinData> mEndCommand;
};

} // namespace AppEngine
} // namespace Corvel
