#pragma once
// CFrameWindow: the plain top-level window that hosts a plug-in's editor: titled and closable.

#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace GUI {

class CFrameWindow : public CWindow
{
public:
  CFrameWindow();
  ~CFrameWindow() override;

  bool CreateNative(void* parentWindow) override;
};

} // namespace GUI
} // namespace Corvel
