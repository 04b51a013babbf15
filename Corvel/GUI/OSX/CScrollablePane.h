#pragma once
// CScrollablePane: a native scroll view showing one content widget from its top-left corner, scrolled by
// line steps. The content must be set once the pane's view exists to be shown. Its mouse and keyboard
// targets are the pane itself, passing everything on to the widget's own targets, so subclasses can take
// some of it first.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

class CScrollablePane : public CWidget, public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CScrollablePane();
  // Deletes the content when it is owned.
  ~CScrollablePane() override;
  CScrollablePane(CScrollablePane const&) = delete;
  CScrollablePane& operator=(CScrollablePane const&) = delete;

  bool CreateNative(IWidget* parent) override;
  IMouseTarget* GetMouseTarget() override { return static_cast<GUI::CMouseTarget*>(this); }
  IKeyboardTarget* GetKeyboardTarget() override { return static_cast<GUI::CKeyboardTarget*>(this); }

  // mode 1: the pane deletes the widget. An owned previous content other than widget is deleted.
  void SetContent(IWidget* widget, int mode);
  IWidget* GetContent() const { return mContent.Get(); }
  void SetVerticalScroller(bool shown);
  void SetHorizontalScroller(bool shown);
  // Pixels per line step.
  void SetVerticalLineScroll(int pixels);
  void SetHorizontalLineScroll(int pixels);
  int GetVerticalLineScroll() const { return mVerticalLineScroll; }
  int GetHorizontalLineScroll() const { return mHorizontalLineScroll; }

private:
  int mHorizontalLineScroll;
  int mVerticalLineScroll;
  Core::TOwnership<IWidget> mContent;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
