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
  // Attaches the editor's view, then shows it (also when attaching failed); the result is Attach's.
  bool Open(void* parentView) override
  {
    const bool attached = mGUI->Attach(parentView);
    mGUI->Show(true);
    return attached;
  }
  void Close() override { mGUI->Close(); }
  void Idle() override {}

private:
  IPluginGUI* mGUI;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
