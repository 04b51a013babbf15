#pragma once
// CPluginEditor: shows an editor object of the plug-in framework (a skin editor) as the editor of a hosted
// plug-in that has none of its own. It owns nothing: whoever created the editor object releases it.
// Called on the editor's thread only.

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CPluginEditor : public virtual IPluginEditor
{
public:
  explicit CPluginEditor(IPluginGUI* gui) : mGUI(gui) {}
  ~CPluginEditor() override {}
  CPluginEditor(CPluginEditor const&) = delete;
  CPluginEditor& operator=(CPluginEditor const&) = delete;

  Core::C2DSize GetSize() override { return mGUI->GetSize(); }
  Core::IEventProvider& GetSizeChangedEvent() override { return mGUI->GetSizeChangedEvent(); }
  // Opens the editor's view, then shows it (also when opening failed); the result is Open's.
  bool Open(void* parentView) override
  {
    const bool opened = mGUI->Open(parentView);
    mGUI->SetVisible(true);
    return opened;
  }
  void Close() override { mGUI->Close(); }
  void Idle() override {}

private:
  IPluginGUI* mGUI;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
