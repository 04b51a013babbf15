/*
 * Draws a parameter's value as text, either for display only or as a control that can be operated.
 * In both widgets a text viewer turns the parameter into a string and a text drawer paints it. The
 * control wraps that drawer in one that listens to the pushable state and picks the text colour
 * from a table with one entry per state. Size and redraw notices travel from the inner text drawer
 * to the wrapper, which passes them on as its own.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/GUI/GUIFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace ParamText {

constexpr int kSystemTextColor = 0;
constexpr int kSystemControlBackgroundColor = 3;

// A system colour (0x00BBGGRR) as a colour.
Graphics::CColor SystemColor(int id)
{
  uint32_t const value = GUI::GetSystemColor(id);
  // Red sits in the lowest byte: 0x00336699 becomes red 0x99, green 0x66, blue 0x33.
  return Graphics::CColor(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                          static_cast<uint8_t>((value >> 16) & 0xFF));
}

void SetSystemColors(Graphics::CTextDrawer& drawer)
{
  drawer.SetBackgroundColor(SystemColor(kSystemControlBackgroundColor));
  drawer.SetTextColor(SystemColor(kSystemTextColor));
}

} // namespace ParamText

// CTextControlGraphics

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state)
    : mTextDrawer(text),
      mRedrawForwarder(this, &CTextControlGraphics::OnInnerRedraw),
      mStateCommand(this, &CTextControlGraphics::OnStateChanged),
      mSizeCommand(this, &CTextControlGraphics::OnTextSizeChanged),
      mState(state)
{
  mTextDrawer.GetInvalidateEvent().AddListener(&mRedrawForwarder);
  mTextDrawer.GetSizeChangedEvent().AddListener(&mSizeCommand);
  mState.GetValueChangedEvent().AddListener(&mStateCommand);
  // The base version is named on purpose: it adopts the text drawer's size without setting that
  // size on the text drawer again.
  C2DGraphicsBase::SetSize(mTextDrawer.GetSize());
  ShowStateColor();
}

CTextControlGraphics::~CTextControlGraphics()
{
  // The state outlives this drawer, so a command left in its list would be called after
  // destruction.
  mTextDrawer.GetInvalidateEvent().RemoveAllListenersOf(&mRedrawForwarder);
  mTextDrawer.GetSizeChangedEvent().RemoveAllListenersOf(&mSizeCommand);
  mState.GetValueChangedEvent().RemoveAllListenersOf(&mStateCommand);
}

void CTextControlGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion)
{
  mTextDrawer.Draw(surface, updateRegion);
}

bool CTextControlGraphics::HitTest(Core::C2DPoint const&)
{
  return true;
}

bool CTextControlGraphics::IsTransparent()
{
  return mTextDrawer.IsTransparent();
}

void CTextControlGraphics::SetSize(Core::C2DSize const& size)
{
  mTextDrawer.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetStateTextColor(int state, Graphics::CColor const& color)
{
  if (state < 0 || state >= PushableWidget::kStatesCount)
    return;
  if (!ParamWidget::ChangeSetting(mStateColors[state], color))
    return;
  // Applies the current state's colour even if another state's entry was changed, which leaves the
  // visible colour as the table has it.
  ShowStateColor();
}

Graphics::CColor const& CTextControlGraphics::GetStateTextColor(int state) const
{
  // Unlike the setter, which ignores a bad state, the getter must return a reference, so 5 or -1
  // yields the normal colour.
  if (state < 0 || state >= PushableWidget::kStatesCount)
    state = PushableWidget::kNormal;
  return mStateColors[state];
}

void CTextControlGraphics::OnInnerRedraw(Core::C2DRectangle const& rectangle)
{
  // Draw passes the surface on without an offset, so the inner rectangle is valid here unchanged.
  NotifyInvalidate(rectangle);
}

void CTextControlGraphics::OnStateChanged()
{
  ShowStateColor();
}

void CTextControlGraphics::OnTextSizeChanged()
{
  // Calling this class's own SetSize would resize the text drawer from within its own size notice.
  C2DGraphicsBase::SetSize(mTextDrawer.GetSize());
}

void CTextControlGraphics::ShowStateColor()
{
  int const state = static_cast<int>(mState.GetValue());
  mTextDrawer.SetTextColor(GetStateTextColor(state));
}

// CGUIParamTextWidget

CGUIParamTextWidget::CGUIParamTextWidget(Objects::IConstCaptureParam* param)
    : mTextViewer(param), mTextDrawer(mTextViewer)
{
  ParamText::SetSystemColors(mTextDrawer);
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
  // GetGraphics hands out a member, so the connection must end before the members are destroyed.
  DisconnectGraphics();
}

// CGUIParamTextControl

CGUIParamTextControl::CGUIParamTextControl(Objects::ICaptureParam* param, bool transparent)
    : mControl(param),
      mTextViewer(param),
      mState(this),
      mDrawer(mTextViewer, mState),
      mMousePart(nullptr, *this, mControl, mState),
      mKeyboardPart(nullptr, mControl, *this)
{
  ParamWidget::AttachInputParts(*this, &mMousePart, &mKeyboardPart);
  SetMouseSensitive(true);
  ConnectGraphics();
  mDrawer.GetTextDrawer().SetTransparent(transparent);
  // Replaces the state colour set by the drawer's constructor; the next ShowStateColor call puts
  // the table's colour back.
  ParamText::SetSystemColors(mDrawer.GetTextDrawer());
}

CGUIParamTextControl::~CGUIParamTextControl()
{
  // The parts are members, so they are detached before their destructors run.
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

void CGUIParamTextControl::SetOrientation(bool horizontal)
{
  mMousePart.SetOrientation(horizontal);
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
  // Each part keeps a pixel range of its own; setting only one would make drags and keys differ in
  // step.
  mMousePart.SetPixelRange(pixels);
  mKeyboardPart.SetPixelRange(pixels);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
