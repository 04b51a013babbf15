#pragma once
// IPluginGUI: the editor of a plug-in. The plug-in core owns one per instance, connects it to its services,
// stores its state under the "GUI" item and hands its address to the host's view, which drives it:
// listen to the size-changed and window-opacity events, Open in an empty native view, size the view to
// GetSize, SetVisible(true); at the end remove the listeners and Close. ICustomPluginGUI adds what the
// product definition uses to extend the editor's skins. The operations are in table order: the host's
// view calls them across the binary boundary.

#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace AppEngine {
class ICustomActionFactory;
class ICustomWidgetFactory;
} // namespace AppEngine
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

class IPluginGUI : public Serialization::ISerialize, public Serialization::IDeSerialize
{
public:
  // Serialize (the "GUI" item) comes first, from ISerialize.
  ~IPluginGUI() override {}
  // Disconnects from the previous services and connects to these; null disconnects.
  virtual void SetConnections(IPluginGUIConnections const* connections) = 0;
  // Creates the views inside parentView and loads the skin the first time; later only re-parents. False
  // for a null parent.
  virtual bool Open(void* parentView) = 0;
  // Destroys the views; the skin model, actions and connections stay.
  virtual void Close() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Places and sizes the editor's view; the rectangle's origin is its left, top corner.
  virtual void SetRect(Core::C2DRectangle const& rect) = 0;
  virtual void Redraw() = 0;
  virtual Core::C2DSize GetSize() = 0;
  // Never null.
  virtual char const* GetText() = 0;
  // The editor's own native view; null before Open.
  virtual void* GetNativeView() = 0;
  // Fired after the editor's view took the skin's new size.
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  // Fired each time the skin reports a change.
  virtual Core::IEventProvider& GetEditEvent() = 0;
  // The opacity the host gives its window, 0..1.
  virtual double GetWindowOpacity() = 0;
  virtual Core::IEventProvider& GetWindowOpacityChangedEvent() = 0;
  // Called by the plug-in core around a state restore, from any thread.
  virtual void BeginModelUpdate() = 0;
  virtual void EndModelUpdate() = 0;
};

class ICustomPluginGUI : public IPluginGUI
{
public:
  ~ICustomPluginGUI() override {}
  // Registers a custom skin action type; false when the name is already registered. owned: the editor
  // deletes the factory.
  virtual bool RegisterCustomActionType(char const* name, AppEngine::ICustomActionFactory* factory, bool owned) = 0;
  virtual bool AddCustomWidgetFactory(char const* name, AppEngine::ICustomWidgetFactory const* factory,
                                      bool owned) = 0;
  // Adds or replaces a define published to every skin the editor loads.
  virtual void AddDefine(char const* name, char const* value) = 0;
};

// Allocates the skin editor; the caller owns it and deletes it through this interface. website: the
// maker's web address (no trailing slash), which the editor's web page operations open.
ICustomPluginGUI* CreatePluginGUI(char const* website);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
