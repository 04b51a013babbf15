/*
 * Connects a string viewer to a text drawer for display, and disconnects the drawer before the
 * members it draws from are destroyed.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIStringViewer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIStringViewer::CGUIStringViewer(Objects::IConstCaptureString* string, bool transparent)
    : mViewer(string), mDrawer(mViewer)
{
  mDrawer.SetTransparent(transparent);
  ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
