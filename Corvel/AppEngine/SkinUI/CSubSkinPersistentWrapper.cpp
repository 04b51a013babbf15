/*
 * Keeps a cached record of a sub-skin and refreshes it lazily: a value change marks the cache
 * stale and notifies, and the next GetValue saves the model state again. SetValue works the other
 * way and hands the widget a record to load, while two flags keep the changes made by that load
 * from marking the record stale. After Disconnect, reads return the last record and writes do
 * nothing.
 */
#include "Corvel/AppEngine/SkinUI/CSubSkinPersistentWrapper.h"

#include <cstring>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"

namespace Corvel {
namespace AppEngine {

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget)
    : mInfo("", ""),
      mCapturing(false),
      mWidget(&widget),
      mSrcChangedCommand(this, &CSubSkinPersistentWrapper::OnSourceChanged),
      mInnerCVMLChangedCommand(this, &CSubSkinPersistentWrapper::OnSourceChanged),
      mModelChangedCommand(this, &CSubSkinPersistentWrapper::OnModelValueChanged),
      mStale(true),
      mRestoring(false),
      mRestorePending(false)
{
  widget.GetSrcChangedEvent().AddListener(&mSrcChangedCommand);
  widget.GetInnerCVMLChangedEvent().AddListener(&mInnerCVMLChangedCommand);
  widget.GetSubSkinData().GetModel().GetStateChangedEvent().AddListener(&mModelChangedCommand);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
  Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
  if (mWidget == nullptr)
    return;
  mWidget->GetSrcChangedEvent().RemoveAllListenersOf(&mSrcChangedCommand);
  mWidget->GetInnerCVMLChangedEvent().RemoveAllListenersOf(&mInnerCVMLChangedCommand);
  mWidget->GetSubSkinData().GetModel().GetStateChangedEvent().RemoveAllListenersOf(&mModelChangedCommand);
  // Marks the wrapper as disconnected, so the destructor's call after an explicit Disconnect
  // returns at once.
  mWidget = nullptr;
}

DataModel::Objects::IDynamicPropertyValue const& CSubSkinPersistentWrapper::GetValue() const
{
  if (mWidget != nullptr)
  {
    if (mStale)
    {
      mWidget->SaveModelState(mRecord.GetState(), true);
      mStale = false;
    }
    // The source is copied at every read, because OnSourceChanged only notifies and does not set
    // mStale.
    mRecord.SetSource(mWidget->GetSource());
    mRecord.SetSourceType(mWidget->GetSourceType());
  }
  return mRecord;
}

void CSubSkinPersistentWrapper::SetValue(DataModel::Objects::IDynamicPropertyValue const& value)
{
  if (mWidget == nullptr)
    return;
  mRestoring = true;
  mRecord = SubSkinRecordToApply(&value, mWidget->GetDeclaredSource(), mWidget->GetDeclaredInnerCVML());
  // A loaded sub-skin reloads later, with the record's state.
  mRestorePending = mWidget->IsLoaded();
  mWidget->SetSource(mRecord.GetSource(), mRecord.GetSourceType(), &mRecord.GetState());
  // A refused source leaves the sub-skin as it was: its values are captured again at the next read.
  if (mWidget->GetSourceType() != mRecord.GetSourceType() ||
      std::strcmp(mWidget->GetSource(), mRecord.GetSource()) != 0)
    mStale = true;
  mRestoring = false;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
  // Repeated calls do not nest: two begins followed by one end raise one event of each kind.
  if (mCapturing)
    return;
  mCapturing = true;
  mBeginCaptureEvent.Notify();
}

void CSubSkinPersistentWrapper::EndCapture()
{
  if (!mCapturing)
    return;
  mCapturing = false;
  mEndCaptureEvent.Notify();
}

void CSubSkinPersistentWrapper::OnModelValueChanged()
{
  // mRestoring covers changes raised inside SetSource, mRestorePending those of the later reload.
  // A change outside both, such as an edit after the reload, ends the pending restore and marks
  // the cache stale.
  bool const applyingRecord =
      mRestoring || (mRestorePending && mWidget != nullptr && mWidget->IsLoadingGivenState());
  if (!applyingRecord)
  {
    mRestorePending = false;
    mStale = true;
  }
  mValueChangedEvent.Notify();
}

} // namespace AppEngine
} // namespace Corvel
