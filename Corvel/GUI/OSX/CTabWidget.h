#pragma once
// CTabWidget: a native tab view showing one page widget per tab. A selection asked for before the tab
// exists is applied when the native view is made; a selection by the user only updates the stored index.

#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

class CTabWidget : public CWidget
{
public:
  // 200 x 200 pixels; can take the keyboard focus.
  CTabWidget();
  // Releases the delegate.
  ~CTabWidget() override;
  CTabWidget(CTabWidget const&) = delete;
  CTabWidget& operator=(CTabWidget const&) = delete;

  bool CreateNative(IWidget* parent) override;

  // Adds a tab showing widget (its view is created inside the tab widget first when it has none); the only
  // tab is selected.
  void AddTab(IWidget* widget, char const* label);
  // Stores index and selects that tab when it exists.
  void SelectTab(int index);
  // The index of the tab shown (also stored); the stored index when none is.
  int GetSelectedTab();
  // Removes every tab without reporting selections; the stored index stays.
  void RemoveAllTabs();

private:
  void OnTabSelected(int index) { mSelectedTab = index; }

  int mSelectedTab;
  Core::TArgCommand<CTabWidget, int> mTabCommand;
  id mDelegate;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
