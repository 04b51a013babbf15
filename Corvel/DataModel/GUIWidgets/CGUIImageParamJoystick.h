#pragma once
// CGUIImageParamJoystick: the widget of "XYZ_IMAGE_PARAM_JOYSTICK", a thumb image whose horizontal place
// shows x and vertical place y (upwards increasing) inside margins; z is changed by the wheel and "+"/"-".
// Input is the scratch pad's; a drag across the whole travel covers a whole parameter range, since the
// pixel ranges follow the drawer's size and margins. The thumb image follows the pushable state; the
// input parts never push it.
//
// GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CParamScratchPad.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageCatalog.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
  // state and the controls are not owned and must outlive the drawer.
  CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamControl& x, Controls::IParamControl& y);
  ~CImageJoystickGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // Only the thumb image of the current state hits.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override { return true; }

  // Thumb image of state (0..4; others are ignored).
  void SetNormalImage(int state, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(int state, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask,
                     int opacity);

  void SetHMargin(int margin);
  int GetHMargin() const { return mHMargin; }
  void SetVMargin(int margin);
  int GetVMargin() const { return mVMargin; }

  // Top-left corner of the thumb for the current positions and size.
  Core::C2DPoint ComputeThumbPosition() const;
  Core::C2DPoint GetThumbPosition() const { return mThumbPosition; }
  Core::C2DSize GetThumbSize() const;

  Core::IEventProvider& GetMarginsChangedEvent() { return mMarginsChangedEvent; }

private:
  void OnPositionChanged();
  void OnStateChanged();
  Core::C2DPoint GetThumbCentre() const;

  Core::C2DPoint mThumbPosition;
  Graphics::CDynamicImageCatalog mThumbImages;
  CPushableWidgetState& mState;    // not owned
  Controls::IParamControl& mX;     // not owned
  Controls::IParamControl& mY;     // not owned
  int32_t mHMargin;
  int32_t mVMargin;
  Core::TCommand<CImageJoystickGraphics> mPositionCommand;
  Core::TCommand<CImageJoystickGraphics> mStateCommand;
  Core::CEventProvider mMarginsChangedEvent;
};

class CGUIImageParamJoystick : public GUI::CLightWidget
{
public:
  // The parameters are not owned and must outlive the joystick.
  CGUIImageParamJoystick(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z);
  ~CGUIImageParamJoystick() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  void EnableFineEditDialog(bool enabled);
  // Sets the pixel ranges of both parts to the thumb's travel.
  void UpdatePixelRanges();

  Controls::CParamControl& GetXControl() { return mXControl; }
  Controls::CParamControl& GetYControl() { return mYControl; }
  Controls::CParamControl& GetZControl() { return mZControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CImageJoystickGraphics& GetJoystickGraphics() { return mDrawer; }
  CScratchPadMouseControl& GetMousePart() { return mMousePart; }
  CScratchPadKeyboardControl& GetKeyboardPart() { return mKeyboardPart; }

private:
  Controls::CParamControl mXControl;
  Controls::CParamControl mYControl;
  Controls::CParamControl mZControl;
  CPushableWidgetState mState;
  CImageJoystickGraphics mDrawer;
  CScratchPadMouseControl mMousePart;
  CScratchPadKeyboardControl mKeyboardPart;
  Core::TCommand<CGUIImageParamJoystick> mTravelCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
