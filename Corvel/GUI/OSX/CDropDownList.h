#pragma once
// CDropDownListWidgetBase: the native pop-up list (an NSPopUpButton of the run-time class
// "CDropDownListWidgetBase") showing one choice of a list of texts; a choice is reported to the handler of
// its subclass as begin, selected, end. CDropDownList fires a selection event on every choice.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace Graphics {
class IFont;
} // namespace Graphics

namespace GUI {

class IDropDownListEventsHandler
{
public:
  virtual void OnBeginChange() = 0;
  virtual void OnItemSelected(int index) = 0;
  virtual void OnEndChange() = 0;
  virtual ~IDropDownListEventsHandler() = default;
};

namespace Widgets {

class CDropDownListWidgetBase : public CWidget
{
public:
  // No font, 80 by 25 pixels, able to take the keyboard focus.
  CDropDownListWidgetBase();
  ~CDropDownListWidgetBase() override;

  virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

  bool CreateNative(IWidget* parent) override;
  // The new item's index, -1 when it could not be added (no list yet).
  int AddItem(char const* text);
  int GetItemsCount();
  void RemoveAllItems();
  void SelectItem(int index);
  // -1 when none.
  int GetSelectedItem();
  // No effect on this platform: answers the visible item count.
  int SetDropDownSizeHint(int visibleItems, int longestItemLength);
  void SetFont(Graphics::IFont const& font);

private:
  void OnSelection(int index);

  Core::TArgCommand<CDropDownListWidgetBase, int> mSelectionCommand;
  id mMenuItemTarget;
  Graphics::IFont* mFont;
};

class CDropDownList : public CDropDownListWidgetBase
{
public:
  CDropDownList() : mHandler(*this) {}
  IDropDownListEventsHandler* GetEventsHandler() override { return &mHandler; }
  Core::IEventProvider& GetSelectionEvent() { return mHandler.mSelectionEvent; }

private:
  class CDropDownListEventsHandler : public IDropDownListEventsHandler
  {
  public:
    explicit CDropDownListEventsHandler(CDropDownList&) {}
    void OnBeginChange() override {}
    void OnItemSelected(int) override { mSelectionEvent.Notify(); }
    void OnEndChange() override {}
    Core::CEventProvider mSelectionEvent;
  };

  CDropDownListEventsHandler mHandler;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
