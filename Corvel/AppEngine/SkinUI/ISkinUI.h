#pragma once
// ISkinUI: what the element handlers of a skin build see of the skin they build. They hand it the windows,
// widgets, top-level cells, table rows, font files and release commands they create, and the captures whose
// edit gestures count as gestures of the whole skin; it gives the skin model. As a capture, the skin is in
// a gesture while at least one of its captures is.

#include "Corvel/Core/IDisconnect.h"
#include "Corvel/DataModel/ICapture.h"

namespace Corvel {
namespace Core {
class ICommand;
} // namespace Core
namespace GUI {
class IChildCreate;
class ILightWidget;
} // namespace GUI
namespace Layout {
class ILayoutCell;
class ITableLayoutRow;
} // namespace Layout

namespace AppEngine {

class ISkinModel;

class ISkinUI : public virtual Core::ICapture, public virtual Core::IDisconnect
{
public:
  // Records a copy of the path of a font file the caller registered with the system.
  virtual void AddFontFile(char const* path) = 0;
  // Windows and tooltips created in a parent; owned.
  virtual void AddChildObject(GUI::IChildCreate* child) = 0;
  // Native widgets and light-widget adapters; owned.
  virtual void AddNativeWidget(GUI::IChildCreate* widget) = 0;
  // Light widgets handed over by their element; owned, detached from their parent at disconnect.
  virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
  // Top-level layout cells; owned, switched off and detached at disconnect.
  virtual void AddRootCell(Layout::ILayoutCell* cell) = 0;
  // Rows of a table the skin does not own; removed at unload.
  virtual void AddRootRow(Layout::ITableLayoutRow* row) = 0;
  // Owned; run at disconnect.
  virtual void AddReleaseCommand(Core::ICommand* command) = 0;
  // Not owned; may be added several times.
  virtual void AddCapture(Core::IConstCapture* capture) = 0;
  virtual void RemoveCapture(Core::IConstCapture* capture) = 0;
  // The skin's refresh priority: 0 low, 1 normal, 2 high.
  virtual int GetInheritedSetting() = 0;
  virtual void SetInheritedSetting(int setting) = 0;
  // The skin's model; its account (ISkinModel::GetAccount) holds what the skin and the skins built inside it
  // (sub-skins, windows, collection items) take together, the area of their windows among it.
  virtual ISkinModel& GetModel() = 0;
  virtual ISkinModel const& GetModel() const = 0;
};

} // namespace AppEngine
} // namespace Corvel
