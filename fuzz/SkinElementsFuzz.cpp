// The skin elements: a skin document loaded through both passes into a native host in a headless window
// with every element the elements handler registers, then unloaded. Message boxes (sub-skin load reports)
// are answered; sub-skin and image files resolve against the working folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "fuzz/SkinHost.h"

using namespace Corvel;

namespace {

typedef Fuzz::CSkinHost CHost;

// Answers a message box with its first button and closes a menu.
void Answer(id window, void*)
{
  Platform::AppKit::SAlertInfo alert;
  std::vector<Platform::AppKit::SMenuItemInfo> items;
  if (Platform::AppKit::GetAlertInfo(window, alert))
    Platform::AppKit::ClickAlertButton(window, 0);
  else if (Platform::AppKit::GetMenuInfo(window, items))
    Platform::AppKit::DismissMenu(window);
  else
    NSAppStopModalWithCode(NSModalResponseAbort);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Platform::AppKit::SetHeadless(true);
  Platform::AppKit::ClearModalScripts();
  for (int i = 0; i < 16; ++i)
    Platform::AppKit::PushModalScript(Answer, nullptr);
  CoreUtilities::CMemMessageLog log;
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
  {
    AppEngine::CSkinParser parser(&log);
    CHost host(&log);
    host.CreateNativeInView(ObjCSend<id>(window, "contentView"));
    host.SetSize(Core::C2DSize(300, 200));
    {
      // No element table: the factory registers the handler's own elements.
      AppEngine::CSkinUIFactory factory(&log, &parser, &host, nullptr);
      if (factory.PreParseSkinText(text.c_str()))
        factory.LoadSkinText(text.c_str(), nullptr);
      factory.ResetState();
      // A second document through the same factory: nothing of the first may be left on its stacks.
      factory.LoadSkinText("<SKIN width='20' height='20'><COLUMN><WIDGET id='w'/></COLUMN></SKIN>", nullptr);
    }
    host.mSkin.Disconnect();
    host.mSkin.Unload();
    host.Destroy();
  }
  objc_release(window);
  Platform::AppKit::ClearModalScripts();
  return 0;
}
