#pragma once
// ISkinWidget: what a widget hosting a skin offers to the element handlers while the skin builds: the skin's
// description texts, the load report flags, the refresh priority, the background drawer, the window
// opacity, the right-click action and the skin data. The whole-skin widget and the sub-skin light widget
// implement it. Operations are in slot order.

namespace Corvel {
namespace Core {
class IEventProvider;
} // namespace Core
namespace DataModel {
namespace Objects {
class IConstAction;
} // namespace Objects
} // namespace DataModel
namespace Graphics {
class I2DGraphics;
} // namespace Graphics
namespace GUI {
class ICreatableWidget;
class ILightWidget;
} // namespace GUI

namespace AppEngine {

class ISkinUI;

class ISkinWidget
{
public:
  // The native widget showing the skin, or null.
  virtual GUI::ICreatableWidget* GetWidget() = 0;
  // The windowless light widget showing the skin, or null.
  virtual GUI::ILightWidget* GetLightWidget() = 0;
  // Description texts of the SKIN root; null allowed.
  virtual void SetSkinAuthor(char const* author) = 0;
  virtual void SetSkinComment(char const* comment) = 0;
  virtual void SetSkinName(char const* name) = 0;
  virtual void SetSkinLanguageVersion(char const* version) = 0;
  virtual void SetEngineLanguageVersion(char const* version) = 0;
  // What the load report shows.
  virtual void SetShowInfo(bool show) = 0;
  virtual void SetShowWarnings(bool show) = 0;
  // The holder of the built skin.
  virtual ISkinUI& GetSkinUI() = 0;
  virtual ISkinUI const& GetSkinUI() const = 0;
  // 0 (low: run-loop timers), 1 (normal) or 2 (high: a timer thread).
  virtual void SetRefreshPriority(int priority) = 0;
  virtual bool IsLoaded() = 0;
  virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
  // Ownership of drawer passes to the host; null allowed.
  virtual void SetBackground(Graphics::I2DGraphics* drawer) = 0;
  // Opacity 0..1 of the window holding the skin.
  virtual void SetWindowOpacity(double opacity) = 0;
  virtual double GetWindowOpacity() = 0;
  // Not owned; null clears it.
  virtual void SetRightClickAction(DataModel::Objects::IConstAction* action) = 0;
  // The action set, else the host's default action (may be null).
  virtual DataModel::Objects::IConstAction* GetRightClickAction() = 0;
  virtual ~ISkinWidget() {}
};

} // namespace AppEngine
} // namespace Corvel
