#pragma once
// CTooltipBase: a tooltip over a native widget, a light widget or a window's content, shown by the
// platform's own tooltips (a tool-tip rectangle on the native view). The text comes from an observable text
// value, read each time the platform asks, so the tooltip always shows the current text. Moving, resizing or
// hiding the widget registers the rectangle again. Colours, delay, show time and show-on-click are accepted
// and have no effect on this platform.

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/Graphics/CColor.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace Graphics {
class IFont;
} // namespace Graphics

namespace GUI {

// A light widget's rectangle in its host widget (position in the host, size).
Core::C2DRectangle GetWidgetScreenRectangle(ILightWidget* widget);

namespace Widgets {

class CTooltipBase : public IChildCreate
{
public:
  // text is not owned and must outlive the tooltip.
  explicit CTooltipBase(Core::TIConstValue<char const*>* text);
  ~CTooltipBase() override;
  CTooltipBase(CTooltipBase const&) = delete;
  CTooltipBase& operator=(CTooltipBase const&) = delete;

  // Each attach detaches first. True when there is a native widget to carry the rectangle.
  bool AttachToLightWidget(ILightWidget* widget) override;
  bool AttachToWidget(IWidget* widget) override;
  bool AttachToWindow(IWindow* window) override;

  void SetFont(Graphics::IFont const& font);
  Graphics::CColor GetBackgroundColor() const { return Graphics::CColor(0, 0, 0); }
  Graphics::CColor GetTextColor() const { return Graphics::CColor(0, 0, 0); }
  void SetBackgroundColor(Graphics::CColor const&) {}
  void SetTextColor(Graphics::CColor const&) {}
  void SetDelay(int) {}
  void SetShowTime(int) {}
  void SetShowOnClick(bool) {}

  Core::TIConstValue<char const*>* GetText() const { return mText; }
  // The registered rectangle's tag, -1 for none.
  NSInteger GetTooltipTag() const { return mTag; }

  // The platform's question: the text at point of view (nil outside the widget or when it is hidden).
  id StringForToolTip(id view, CGPoint point);

private:
  void OnTextChanged() {}
  void UpdateTooltipRect();
  void RegisterRect();
  void RemoveRect();
  void AttachListeners();
  void DetachListeners();
  void* HostView();
  void OnWidgetDeleted();
  void OnLightWidgetDeleted();

  Core::TIConstValue<char const*>* mText;
  Graphics::IFont* mFont;
  IWidget* mWidget;
  ILightWidget* mLightWidget;
  Core::TCommand<CTooltipBase> mTextListener;
  Core::TCommand<CTooltipBase> mGeometryListener;
  Core::TCommand<CTooltipBase> mWidgetDeletedListener;
  Core::TCommand<CTooltipBase> mLightWidgetDeletedListener;
  NSInteger mTag;
  id mTagView;  // the view carrying the rectangle
  id mOwner;
  id mLastString;
  bool mListening;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
