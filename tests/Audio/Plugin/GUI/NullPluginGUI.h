/*
 * Gives the editor interface harmless defaults, so a derived test class has to replace only the
 * calls it cares about: the calls that report success return true, the native view is null, the
 * text is empty and the opacity is 1.0.
 */
#pragma once
// A plug-in editor that does nothing: tests derive from it and override what they watch.

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Core/CEventProvider.h"

namespace PluginGUITest {

class CNullPluginGUI : public Corvel::Audio::Plugin::IPluginGUI
{
public:
  bool Serialize(Corvel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const&) override { return true; }
  void SetConnections(Corvel::Audio::Plugin::IPluginGUIConnections const*) override {}
  bool Open(void*) override { return true; }
  void Close() override {}
  void SetVisible(bool) override {}
  void SetRect(Corvel::Core::C2DRectangle const&) override {}
  void Redraw() override {}
  Corvel::Core::C2DSize GetSize() override { return Corvel::Core::C2DSize(); }
  char const* GetText() override { return ""; }
  void* GetNativeView() override { return nullptr; }
  Corvel::Core::IEventProvider& GetSizeChangedEvent() override { return mSizeEvent; }
  Corvel::Core::IEventProvider& GetEditEvent() override { return mEditEvent; }
  double GetWindowOpacity() override { return 1.0; }
  Corvel::Core::IEventProvider& GetWindowOpacityChangedEvent() override { return mOpacityEvent; }
  void BeginModelUpdate() override {}
  void EndModelUpdate() override {}

  // Each event getter returns its own member, so a listener added to one is not told about
  // another. The events live as long as the editor, and listeners must not use them after that.
  Corvel::Core::CEventProvider mSizeEvent;
  Corvel::Core::CEventProvider mEditEvent;
  Corvel::Core::CEventProvider mOpacityEvent;
};

} // namespace PluginGUITest
