/*
 * Creates its native window as the base class's standard window, passing on parent and result.
 */
#include "Corvel/GUI/OSX/CFrameWindow.h"

namespace Corvel {
namespace GUI {

CFrameWindow::CFrameWindow() = default;

CFrameWindow::~CFrameWindow() = default;

bool CFrameWindow::CreateNative(void* parentWindow)
{
  return CreateStandardWindow(parentWindow);
}

} // namespace GUI
} // namespace Corvel
