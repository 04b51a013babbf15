/*
 * Keeps what a loaded skin created and takes it apart in a fixed order. Elements add their cells,
 * widgets, fonts and captures while the skin loads; Unload then drops the captures, disconnects,
 * clears the model and deletes the objects. Capture events from different elements meet in one
 * counter, which turns overlapping gestures into a single begin and a single end. Whether the
 * account is shared decides if those gestures also count as user input on it.
 */
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"

#include <algorithm>

#include "Corvel/AppEngine/ISkinWidgetOpenList.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Layout/ILayoutCell.h"
#include "Corvel/Layout/ITableLayoutRow.h"

namespace Corvel {
namespace AppEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           Core::IMessageLog* log)
    : mModel(timerProvider, threadInvoker, log), mInheritedSetting(0), mCaptureCount(0),
      mBeginCommand(this, &CGUISkinData::BeginCapture), mEndCommand(this, &CGUISkinData::EndCapture)
{
  mModel.GetAccount()->EnableTimeShare(true);
}

CGUISkinData::~CGUISkinData()
{
  Unload();
}

void CGUISkinData::ShareAccount(std::shared_ptr<Core::CSkinAccount> account)
{
  if (account == nullptr)
    return;
  // A gesture under way began user input on the old account. It has to be ended before the switch,
  // because EndCapture leaves the account alone once the flag is set.
  if (!mSharesAccount && mCaptureCount > 0)
    mModel.GetAccount()->EndUserInput();
  mSharesAccount = true;
  mModel.SetAccount(std::move(account));
}

void CGUISkinData::BeginCapture()
{
  // Only the step from 0 to 1 notifies. Two overlapping gestures count 1, 2, 1, 0 and give one
  // begin and one end event.
  if (mCaptureCount++ == 0)
  {
    if (!mSharesAccount)
      mModel.GetAccount()->BeginUserInput();
    mBeginCaptureEvent.Notify();
  }
}

void CGUISkinData::EndCapture()
{
  // An end without a begin, such as one arriving after ReleaseCaptures reset the count, must not
  // drive it below zero.
  if (mCaptureCount < 1)
    return;
  if (--mCaptureCount == 0)
  {
    if (!mSharesAccount)
      mModel.GetAccount()->EndUserInput();
    mEndCaptureEvent.Notify();
  }
}

void CGUISkinData::AddFontFile(char const* path)
{
  mFontFiles.emplace_back(path);
}

void CGUISkinData::AddCapture(Core::IConstCapture* capture)
{
  if (capture == nullptr)
    return;
  mCaptures.push_back(capture);
  capture->GetBeginCaptureEvent().AddListenerForward(&mBeginCommand);
  capture->GetEndCaptureEvent().AddListenerForward(&mEndCommand);
}

void CGUISkinData::RemoveCapture(Core::IConstCapture* capture)
{
  if (capture == nullptr)
    return;
  mCaptures.erase(std::remove(mCaptures.begin(), mCaptures.end(), capture), mCaptures.end());
  capture->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginCommand);
  capture->GetEndCaptureEvent().RemoveAllListenersOf(&mEndCommand);
}

void CGUISkinData::ReleaseCaptures()
{
  for (Core::IConstCapture* capture : mCaptures)
  {
    capture->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginCommand);
    capture->GetEndCaptureEvent().RemoveAllListenersOf(&mEndCommand);
  }
  mCaptures.clear();
  // A gesture cut short still ends its user input on an account of its own, but listeners get no
  // end event.
  if (mCaptureCount > 0 && !mSharesAccount)
    mModel.GetAccount()->EndUserInput();
  mCaptureCount = 0;
}

void CGUISkinData::Disconnect()
{
  // A skin going away lays nothing out: its groups stop laying out before its collections let their items go.
  for (Layout::ILayoutCell* cell : mRootCells)
    cell->EnableLayout(false);
  mModel.ReleaseObjects();
  for (Layout::ILayoutCell* cell : mRootCells)
    cell->RemoveFromParent();
  for (GUI::ILightWidget* widget : mLightWidgets)
    widget->SetParent(nullptr, 0);
  std::vector<Core::ICommand*> commands;
  // The list is emptied before any command runs, so a second Disconnect, as when Unload follows an
  // explicit one, finds nothing to repeat.
  commands.swap(mReleaseCommands);
  for (Core::ICommand* command : commands)
  {
    command->Execute();
    delete command;
  }
}

void CGUISkinData::Unload()
{
  ReleaseCaptures();
  Disconnect();
  // Clearing follows Disconnect, which has already pointed the widgets away from the model's
  // objects; the deletions below then meet no live ties.
  mModel.Clear();
  for (Layout::ILayoutCell* cell : mRootCells)
    delete cell;
  mRootCells.clear();
  for (Layout::ITableLayoutRow* row : mRootRows)
    row->Remove();
  mRootRows.clear();
  for (GUI::IChildCreate* child : mChildObjects)
    delete child;
  mChildObjects.clear();
  for (GUI::IChildCreate* widget : mNativeWidgets)
    delete widget;
  mNativeWidgets.clear();
  for (GUI::ILightWidget* widget : mLightWidgets)
    delete widget;
  mLightWidgets.clear();
  for (Core::CCharString const& path : mFontFiles)
    Graphics::UnregisterFontFile(path.GetText());
  mFontFiles.clear();
}

void CGUISkinData::RemoveOpenCommands(ISkinWidgetOpenList& list)
{
  // Must run before Unload empties the native widget list; widgets that are not GUI::IObject are
  // passed over.
  for (GUI::IChildCreate* widget : mNativeWidgets)
    if (GUI::IObject* object = dynamic_cast<GUI::IObject*>(widget))
      list.RemoveOpenCommand(object);
}

} // namespace AppEngine
} // namespace Corvel
