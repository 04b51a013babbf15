#pragma once
// ILightWidget: a windowless widget. It lives in a tree of light widgets that one native widget hosts,
// draws through its drawer and its recursive drawer (itself, then its children), and receives input
// through its mouse and keyboard targets. Only the root of a tree holds the host and its input manager;
// every other widget reaches them through its parent. Operations continue IWidgetBase's in slot order.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace Graphics {
class I2DGraphics;
} // namespace Graphics

namespace GUI {

class IInputManager;
class IKeyboardTarget;
class IMouseTarget;

class ILightWidget : public virtual IWidgetBase
{
public:
  // The native widget hosting the tree (the parent's, recursively); null when the tree has no host.
  virtual IWidget* GetHost() = 0;
  virtual IInputManager* GetInputManager() = 0;
  // Makes the widget the root of a tree hosted by host: leaves its parent and stores both.
  virtual void SetHost(IWidget* host, IInputManager* inputManager) = 0;
  virtual Core::IEventProvider& GetVisibleOnScreenChangedEvent() = 0;
  // Notifies the widget and its subtree, in list order.
  virtual void NotifyVisibleOnScreenChanged() = 0;
  virtual void NotifyHostPositionChanged() = 0;
  virtual ILightWidget* GetParent() = 0;
  // Moves the widget under parent (null: detaches it); ownershipMode 1 lets the parent delete it.
  virtual void SetParent(ILightWidget* parent, int ownershipMode) = 0;
  // Appends child at the top of the z-order, or only replaces its ownership mode when it is listed.
  virtual void AddChild(ILightWidget* child, int ownershipMode) = 0;
  // Returns the child's former ownership mode; 0 when it is no child.
  virtual int RemoveChild(ILightWidget* child) = 0;
  // Deletes the owned children and detaches the lent ones.
  virtual void DeleteChildren() = 0;
  // A new iterator over the children, bottom first (the caller deletes it).
  virtual Containers::IIterator<ILightWidget>* GetChildren() = 0;
  // The widget's own drawer; its size is the widget's size.
  virtual Graphics::I2DGraphics* GetGraphics() = 0;
  virtual Graphics::I2DGraphics const* GetGraphics() const = 0;
  // Draws the widget and its visible children, clipped, buffered and at the widget's opacity.
  virtual Graphics::I2DGraphics* GetRecursiveGraphics() = 0;
  virtual IKeyboardTarget* GetKeyboardTarget() = 0;
  virtual IMouseTarget* GetMouseTarget() = 0;
  // The visual state with its change event.
  virtual Core::TIConstValue<EWidgetState>& GetState() = 0;
  // Draws the widget and its subtree through a cached bitmap, redrawn only after a redraw request.
  virtual void SetBuffered(bool buffered) = 0;
  virtual bool IsBuffered() = 0;
};

} // namespace GUI
} // namespace Corvel
