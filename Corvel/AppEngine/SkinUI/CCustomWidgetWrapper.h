#pragma once
// The host side of a custom widget. CCustomWidgetWrapper is the light widget that holds the widget (owned):
// its drawer forwards drawing, hit tests, transparency and sizes to the widget's graphics, its mouse and
// keyboard targets forward input to the widget's handlers (unhandled events get the default handling), and
// it is the notifier through which the widget asks for redraws. CPreProGuiConnect and CLinkGuiConnect are
// the connections of the pre-parse pass (names only recorded) and of the built model (names resolved);
// CCustomWidgetConnect is the queued command that connects a widget in "Linking objects...".
//
// Main (GUI) thread only.

#include "Corvel/AppEngine/CCustomActionWrapper.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/SkinUI/ICustomWidget.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace AppEngine {

class CCustomWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
  explicit CCustomWidgetGraphics(ICustomWidget* widget) : mWidget(widget) {}

  // The widget's graphics drawn with the surface's cairo state; nothing without graphics.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // False without graphics.
  bool HitTest(Core::C2DPoint const& point) override;
  // True without graphics.
  bool IsTransparent() override;
  // The graphics get the size with negative extents as 0, then the size is stored.
  void SetSize(Core::C2DSize const& size) override;
  void NotifyInvalidate(Core::C2DRectangle const& rectangle) { C2DGraphicsBase::NotifyInvalidate(rectangle); }

private:
  ICustomWidgetGraphics* Graphics() const { return mWidget != nullptr ? mWidget->GetGraphics() : nullptr; }

  ICustomWidget* mWidget;
};

class CCustomWidgetKeyboardHandler : public GUI::CKeyboardTarget
{
public:
  explicit CCustomWidgetKeyboardHandler(ICustomWidget* widget) : mWidget(widget) {}

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;
  void OnFocusGained(GUI::IEvent const& event) override;
  void OnFocusLost(GUI::IEvent const& event) override;

private:
  ICustomWidgetKeyboardHandler* Handler() const
  {
    return mWidget != nullptr ? mWidget->GetKeyboardHandler() : nullptr;
  }

  ICustomWidget* mWidget;
};

// The toolkit's moves (no button held) and drags both go to the handler's OnMouseMove; hovers get the
// default handling; the toolkit reports no other-button events.
class CCustomWidgetMouseHandler : public GUI::CMouseTarget
{
public:
  explicit CCustomWidgetMouseHandler(ICustomWidget* widget) : mWidget(widget) {}

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftClick(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnRightButtonUp(GUI::IMouseEvent const& event) override;
  void OnRightClick(GUI::IMouseEvent const& event) override;
  void OnRightDoubleClick(GUI::IMouseEvent const& event) override;
  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseMove(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IMouseEvent const& event) override;
  void OnMouseDrag(GUI::IMouseEvent const& event) override;
  void OnMouseWheel(GUI::IMouseEvent const& event) override;

private:
  typedef bool (ICustomWidgetMouseHandler::*Handler)(GUI::IMouseEvent const&);
  // Whether the widget's handler took the event.
  bool Forward(GUI::IMouseEvent const& event, Handler handler);

  ICustomWidget* mWidget;
};

class CCustomWidgetWrapper : public GUI::CLightWidget, public virtual IAppGuiNotifier, public virtual Core::IDisconnect
{
public:
  // Takes widget (owned; may be null).
  explicit CCustomWidgetWrapper(ICustomWidget* widget);
  // Deletes the widget.
  ~CCustomWidgetWrapper() override;
  CCustomWidgetWrapper(CCustomWidgetWrapper const&) = delete;
  CCustomWidgetWrapper& operator=(CCustomWidgetWrapper const&) = delete;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  using GUI::CLightWidget::GetGraphics;
  GUI::CKeyboardTarget& GetKeyboardHandler() override { return mKeyboardHandler; }
  GUI::CMouseTarget& GetMouseHandler() override { return mMouseHandler; }

  // Disconnects the widget from the model objects.
  void Disconnect() override;
  void InvalidateRect(int x, int y, int width, int height) override;

  ICustomWidget* GetCustomWidget() const { return mWidget; }

private:
  ICustomWidget* mWidget;
  CCustomWidgetGraphics mDrawer;
  CCustomWidgetMouseHandler mMouseHandler;
  CCustomWidgetKeyboardHandler mKeyboardHandler;
};

class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect
{
public:
  CPreProGuiConnect(CSkinModelFactory* factory, CCustomWidgetWrapper* wrapper)
      : CPreProAppModel(factory), mWrapper(wrapper)
  {
  }
  IAppGuiNotifier* GetNotifier() override { return mWrapper; }

private:
  CCustomWidgetWrapper* mWrapper;
};

class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect
{
public:
  CLinkGuiConnect(CSkinModelFactory* factory, CCustomWidgetWrapper* wrapper) : CLinkAppModel(factory), mWrapper(wrapper)
  {
  }
  IAppGuiNotifier* GetNotifier() override { return mWrapper; }

private:
  CCustomWidgetWrapper* mWrapper;
};

class CCustomWidgetConnect : public Core::TIReturnCommand<bool>
{
public:
  CCustomWidgetConnect(CSkinModelFactory* factory, CCustomWidgetWrapper* wrapper)
      : mFactory(factory), mWrapper(wrapper)
  {
  }
  // Connects the widget to the built model, with the factory's log; returns the widget's answer.
  bool Execute() override;

private:
  CSkinModelFactory* mFactory;
  CCustomWidgetWrapper* mWrapper;
};

} // namespace AppEngine
} // namespace Corvel
