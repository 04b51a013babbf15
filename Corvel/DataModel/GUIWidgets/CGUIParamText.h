#pragma once
// The parameter value as text.
//
// CGUIParamTextWidget ("PARAM_TEXT"): the parameter's current value, formatted by a text viewer and drawn
// by a text drawer; it takes no input and lets the mouse through.
//
// CGUIParamTextControl ("PARAM_TEXT_CONTROL"): the same text, changed like a knob (drag, wheel, keys, fine
// edit dialog) by the knob's own mouse and keyboard parts. Its drawer CTextControlGraphics colours the text
// by the pushable state.
//
// GUI thread only.

#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
  // text and state are not owned and must outlive the drawer.
  CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state);
  ~CTextControlGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // The whole rectangle takes the mouse.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;
  // Sizes the text drawer, then takes the size itself.
  void SetSize(Core::C2DSize const& size) override;

  // Stores a changed colour of state (0..4) and shows the colour of the current state; an equal colour or
  // a state outside 0..4 changes nothing.
  void SetStateTextColor(int state, Graphics::CColor const& color);
  Graphics::CColor const& GetStateTextColor(int state) const;

  Graphics::CTextDrawer& GetTextDrawer() { return mTextDrawer; }

private:
  void OnInnerRedraw(Core::C2DRectangle const& rectangle);
  void OnStateChanged();
  void OnTextSizeChanged();
  void ShowStateColor();

  Graphics::CTextDrawer mTextDrawer;
  Graphics::CColor mStateColors[PushableWidget::kStatesCount];
  Core::TArgCommand<CTextControlGraphics, Core::C2DRectangle const&> mRedrawForwarder;
  Core::TCommand<CTextControlGraphics> mStateCommand;
  Core::TCommand<CTextControlGraphics> mSizeCommand;
  CPushableWidgetState& mState;  // not owned
};

class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the widget.
  explicit CGUIParamTextWidget(Objects::IConstCaptureParam* param);
  ~CGUIParamTextWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mTextDrawer; }
  Controls::CBaseParamTextViewer& GetTextViewer() { return mTextViewer; }
  Graphics::CTextDrawer& GetTextDrawer() { return mTextDrawer; }

private:
  Controls::CBaseParamTextViewer mTextViewer;
  Graphics::CTextDrawer mTextDrawer;
};

class CGUIParamTextControl : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the widget. transparent false fills the rectangle with the control
  // background colour behind the text.
  CGUIParamTextControl(Objects::ICaptureParam* param, bool transparent);
  ~CGUIParamTextControl() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  // Drag direction of the mouse part (false: vertical, upwards increases).
  void SetOrientation(bool horizontal);
  // Pixels of a full-range drag or key step, for both parts.
  void SetPixelRange(int pixels);

  Controls::CParamControl& GetControl() { return mControl; }
  Controls::CBaseParamTextViewer& GetTextViewer() { return mTextViewer; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CTextControlGraphics& GetTextControlGraphics() { return mDrawer; }
  Graphics::CTextDrawer& GetTextDrawer() { return mDrawer.GetTextDrawer(); }
  CParamKnobMouseControl& GetMousePart() { return mMousePart; }
  CParamKnobKeyboardControl& GetKeyboardPart() { return mKeyboardPart; }

private:
  Controls::CParamControl mControl;
  Controls::CBaseParamTextViewer mTextViewer;
  CPushableWidgetState mState;
  CTextControlGraphics mDrawer;
  CParamKnobMouseControl mMousePart;
  CParamKnobKeyboardControl mKeyboardPart;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
