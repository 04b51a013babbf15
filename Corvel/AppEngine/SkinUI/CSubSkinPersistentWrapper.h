#pragma once
// CSubSkinPersistentWrapper: the "<id>.persistent_data" custom property of a persistent CVML_WIDGET. Reading
// it builds a CSubSkinPersistentData record from the live sub-skin (its source and the saved values of its
// model, captured again only after a sub-skin value changed); writing it reloads the sub-skin from a record.
// A written record is outside input (presets, state, undo, clipboard): what it may load is decided by
// SubSkinRecordToApply, and a file path by the sub-skin's own confinement. Every change of the sub-skin's
// source or values is announced as a change of this object. GUI thread only.

#include "Corvel/AppEngine/CSubSkinPersistentData.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace AppEngine {

class CGUISubSkinLightWidget;

class CSubSkinPersistentWrapper
    : public virtual DataModel::TICaptureObject<DataModel::Objects::IDynamicPropertyValue const&,
                                                DataModel::Objects::IConstCustomPropertyInfo>,
      public virtual Core::IDisconnect
{
public:
  // widget is not owned and must stay until Disconnect.
  explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget);
  // Disconnects first.
  ~CSubSkinPersistentWrapper() override;
  CSubSkinPersistentWrapper(CSubSkinPersistentWrapper const&) = delete;
  CSubSkinPersistentWrapper& operator=(CSubSkinPersistentWrapper const&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The cached record, the model state captured again when stale.
  DataModel::Objects::IDynamicPropertyValue const& GetValue() const override;
  DataModel::Objects::IConstCustomPropertyInfo const& GetInfo() const override { return mInfo; }
  DataModel::Objects::IConstCustomPropertyInfo const& GetInfo() override { return mInfo; }
  // Removes the listeners from the sub-skin and its model; the widget is not used afterwards.
  void Disconnect() override;
  // Reloads the sub-skin from the record that SubSkinRecordToApply makes of value.
  void SetValue(DataModel::Objects::IDynamicPropertyValue const& value) override;
  void BeginCapture() override;
  void EndCapture() override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCapturing; }

  bool IsStale() const { return mStale; }

private:
  void OnSourceChanged() { mValueChangedEvent.Notify(); }
  void OnModelValueChanged();

  DataModel::Objects::CCustomPropertyInfo mInfo;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCapturing;
  CGUISubSkinLightWidget* mWidget;
  Core::TCommand<CSubSkinPersistentWrapper> mSrcChangedCommand;
  Core::TCommand<CSubSkinPersistentWrapper> mInnerCVMLChangedCommand;
  Core::TCommand<CSubSkinPersistentWrapper> mModelChangedCommand;
  mutable CSubSkinPersistentData mRecord;
  mutable bool mStale;
  bool mRestoring;
  // A record's reload is posted: the values it applies leave the cache as it is.
  bool mRestorePending;
};

} // namespace AppEngine
} // namespace Corvel
