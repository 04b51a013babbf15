#pragma once
// A skin factory with the handler's own element table (no test table), loading CVML text into a headless
// native host; the layout and the root light widget can be walked from the skin data.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

class CRealElementsSkin
{
public:
  CRealElementsSkin() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr, nullptr));
  }
  ~CRealElementsSkin()
  {
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
  }
  CRealElementsSkin(CRealElementsSkin const&) = delete;
  CRealElementsSkin& operator=(CRealElementsSkin const&) = delete;

  // A new skin over a released one.
  bool Load(std::string const& text)
  {
    mHost.mSkin.Unload();
    mFactory->ResetState();
    mLog.mEntries.clear();
    return mFactory->LoadSkinText(text.c_str(), nullptr);
  }
  CSkinUIElementsHandler& Handler() { return mFactory->GetHandler(); }
  ISkinModel& Model() { return mHost.mSkin.GetModel(); }
  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(Model().GetObjects(), name, false);
  }
  bool Has(char const* name) { return Model().GetObjects().FindObject(name) != nullptr; }
  std::vector<std::string> Errors() const { return mLog.Texts(0); }
  bool Logged(int type, std::string const& text) const
  {
    std::vector<std::string> const texts = mLog.Texts(type);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  bool LoggedContaining(std::string const& part) const
  {
    for (auto const& entry : mLog.mEntries)
      if (entry.second.find(part) != std::string::npos)
        return true;
    return false;
  }

  // The cell of the element added last at the skin's top level (the last cell of the root widget's cell).
  template <class T>
  T* LastTopLevelCell()
  {
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    Layout::IGroupLayoutCell* cell = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    cell = cell != nullptr ? dynamic_cast<Layout::IGroupLayoutCell*>(cell->GetInsertAfter()) : nullptr;
    return cell != nullptr ? dynamic_cast<T*>(cell->GetInsertAfter()) : nullptr;
  }
  // The last child of the skin's root light widget.
  GUI::ILightWidget* LastTopLevelWidget()
  {
    GUI::ILightWidget* const root = Handler().GetState().mLevel.mLightWidget;
    if (root == nullptr)
      return nullptr;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(root->GetChildren());
    if (!children)
      return nullptr;
    children->Last();
    return children->IsDone() ? nullptr : children->GetCurrent();
  }

  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
