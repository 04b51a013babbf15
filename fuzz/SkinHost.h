#pragma once
// A native skin host for loading skins without a plug-in: the skin data on stopped-clock timers, everything
// the SKIN element hands to its host kept in plain members. Shared by the skin fuzz targets and benchmarks.

#include <memory>

#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Graphics/I2DGraphics.h"

namespace Corvel {
namespace Fuzz {

class CSkinHost : public GUI::CCustomWidget, public virtual AppEngine::ISkinWidget
{
public:
  explicit CSkinHost(Core::IMessageLog* log) : mSkin(&mTimers, nullptr, log) {}
  ~CSkinHost() override { mSkin.Unload(); }
  GUI::ICreatableWidget* GetWidget() override { return this; }
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const*) override {}
  void SetSkinComment(char const*) override {}
  void SetSkinName(char const*) override {}
  void SetSkinLanguageVersion(char const*) override {}
  void SetEngineLanguageVersion(char const*) override {}
  void SetShowInfo(bool) override {}
  void SetShowWarnings(bool) override {}
  AppEngine::ISkinUI& GetSkinUI() override { return mSkin; }
  AppEngine::ISkinUI const& GetSkinUI() const override { return mSkin; }
  void SetRefreshPriority(int) override {}
  bool IsLoaded() override { return false; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
  void SetBackground(Graphics::I2DGraphics* drawer) override { mBackground.reset(drawer); }
  void SetWindowOpacity(double opacity) override { mOpacity = opacity; }
  double GetWindowOpacity() override { return mOpacity; }
  void SetRightClickAction(DataModel::Objects::IConstAction* action) override { mAction = action; }
  DataModel::Objects::IConstAction* GetRightClickAction() override { return mAction; }

  AppEngine::CStoppedClockTimers mTimers;
  AppEngine::CGUISkinData mSkin;
  Core::CEventProvider mLoadedChanged;
  std::unique_ptr<Graphics::I2DGraphics> mBackground;
  double mOpacity = 1.0;
  DataModel::Objects::IConstAction* mAction = nullptr;
};

} // namespace Fuzz
} // namespace Corvel
