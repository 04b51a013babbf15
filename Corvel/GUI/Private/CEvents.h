#pragma once
// Small framework events: CEvent wraps a platform event, CDummyEvent stands in where no platform event
// exists (it is its own native event and does nothing), and CTranslatedMouseEvent shows a mouse event in
// another widget's coordinates.

#include "Corvel/Core/C2DVector.h"
#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace GUI {
namespace Private {

class CEvent : public virtual IEvent
{
public:
  explicit CEvent(INativeEvent* nativeEvent) : mNativeEvent(nativeEvent) {}
  INativeEvent* GetNativeEvent() const override { return mNativeEvent; }

private:
  INativeEvent* mNativeEvent;  // not owned
};

class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(this); }
  void CallDefault(void*) override {}
  void* GetObject() override { return nullptr; }
  void* GetSelector() override { return nullptr; }
  void* GetNSEvent() override { return nullptr; }
  void* GetArgument() override { return nullptr; }
};

class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
  // The wrapped event must outlive this one.
  explicit CTranslatedMouseEvent(IMouseEvent const& event) : mOffset(0, 0), mEvent(&event) {}

  void SetOffset(Core::C2DVector const& offset) { mOffset = offset; }
  Core::C2DVector const& GetOffset() const { return mOffset; }

  INativeEvent* GetNativeEvent() const override { return mEvent->GetNativeEvent(); }
  // The wrapped position moved by the offset.
  Core::C2DPoint GetPosition() const override
  {
    Core::C2DPoint position = mEvent->GetPosition();
    position += mOffset;
    return position;
  }
  bool IsModifierKeyDown(int key) const override { return mEvent->IsModifierKeyDown(key); }
  bool IsButtonDown(int button) const override { return mEvent->IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return mEvent->IsAnyButtonDown(); }

private:
  Core::C2DVector mOffset;
  IMouseEvent const* mEvent;  // not owned
};

} // namespace Private
} // namespace GUI
} // namespace Corvel
