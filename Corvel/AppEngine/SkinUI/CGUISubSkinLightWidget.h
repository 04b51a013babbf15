#pragma once
// CGUISubSkinLightWidget: the windowless widget of a CVML_WIDGET element, showing a whole second skin inside
// the enclosing one. Its content comes from a file ("src") or from CVML text ("innerCVML"); it is built into
// a skin data of its own with its own parser, factory and message log, inherits the enclosing document's
// defines, templates and variables, imports the enclosing model's objects under the enclosing model's name,
// follows the enable state of the enclosing model and can be reloaded with another source at any time, from
// inside its own content too (the reload is then posted and runs after the caller returns).
//
// A file source set at run time (".src", a stored record) is outside input and the sub-skin runs its
// scripts: it is accepted only inside the folder of the declaring document, the folder of the declared
// "src", the product's factory and user Skins folders (SetProductSkinsFolders) or a file the user chose; any
// other path is refused with a warning in the sub-skin's log and the content stays as it was. Its own
// includes may read beside it only when its folder is one of those already.
//
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CSkinInfo.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/ModelState/CModelState.h"

namespace Corvel {
namespace GUI {
class CResourcesManager;
} // namespace GUI

namespace AppEngine {

class CSkinParser;

// A drawer standing for another one that can be exchanged at any time: every operation goes to the wrapped
// drawer, whose size-changed and invalidate events are forwarded as the wrapper's own. Without a drawer it
// draws nothing, is never hit, is transparent and has size (0, 0).
// While one lives on a thread, the sub-skin loads made there count as loads of one document, bounded in number
// and in time; the outermost starts the count. A skin's load holds one, and so does each sub-skin load.
class CSubSkinLoadScope
{
public:
  CSubSkinLoadScope();
  ~CSubSkinLoadScope();
  CSubSkinLoadScope(CSubSkinLoadScope const&) = delete;
  CSubSkinLoadScope& operator=(CSubSkinLoadScope const&) = delete;
  // Whether one lives on this thread.
  static bool IsOpen();
};

class GraphicsWrapper : public virtual Graphics::I2DGraphics
{
public:
  GraphicsWrapper();
  // Detaches from the wrapped drawer; does not delete it.
  ~GraphicsWrapper() override;
  GraphicsWrapper(GraphicsWrapper const&) = delete;
  GraphicsWrapper& operator=(GraphicsWrapper const&) = delete;

  // Wraps graphics (may be null) and returns the previous drawer, which the caller deletes.
  Graphics::I2DGraphics* SetGraphics(Graphics::I2DGraphics* graphics);
  Graphics::I2DGraphics* GetWrapped() const { return mGraphics; }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() override { return mInvalidateEvent; }
  bool IsTransparent() override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  void SetSize(Core::C2DSize const& size) override;

private:
  void OnSizeChanged() { mSizeChangedEvent.Notify(); }
  void OnInvalidate(Core::C2DRectangle const& rectangle) { mInvalidateEvent.Notify(rectangle); }

  Graphics::I2DGraphics* mGraphics;
  Core::TCommand<GraphicsWrapper> mSizeCommand;
  Core::TArgCommand<GraphicsWrapper, Core::C2DRectangle const&> mInvalidateCommand;
  Core::CEventProvider mSizeChangedEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> mInvalidateEvent;
};

class CGUISubSkinLightWidget : public GUI::CLightWidget,
                               public virtual ISkinWidget,
                               public virtual Core::IDisconnect
{
public:
  enum ESourceType
  {
    kFileSource = 0,
    kTextSource = 1
  };

  // enclosing (not owned, not null) is the skin data of the enclosing skin; resources may be null (the
  // process-wide manager); context is the element context where the CVML_WIDGET element stood; publicState
  // (may be null) is the enclosing parser's public state, serialized here.
  CGUISubSkinLightWidget(ISkinUI* enclosing, GUI::CResourcesManager* resources,
                         CSkinUIElementsHandler::CHandlerState const& context,
                         Serialization::ISerialize const* publicState);
  ~CGUISubSkinLightWidget() override;
  CGUISubSkinLightWidget(CGUISubSkinLightWidget const&) = delete;
  CGUISubSkinLightWidget& operator=(CGUISubSkinLightWidget const&) = delete;

  // The Skins folders of the product, where run-time sources are accepted too (null or empty: none).
  static void SetProductSkinsFolders(char const* factoryFolder, char const* userFolder);

  // Light widget.
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  Graphics::I2DGraphics const* GetGraphics() const override { return &mGraphics; }
  GUI::IMouseTarget* GetMouseTarget() override { return &mRightClickTarget; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return nullptr; }

  // ISkinWidget.
  GUI::ICreatableWidget* GetWidget() override { return nullptr; }
  GUI::ILightWidget* GetLightWidget() override { return this; }
  void SetSkinAuthor(char const* author) override { mSkinInfo.mAuthor = author; }
  void SetSkinComment(char const* comment) override { mSkinInfo.mComment = comment; }
  void SetSkinName(char const* name) override { mSkinInfo.mName = name; }
  void SetSkinLanguageVersion(char const* version) override { mSkinInfo.mSkinLanguageVersion = version; }
  void SetEngineLanguageVersion(char const* version) override { mSkinInfo.mEngineLanguageVersion = version; }
  char const* GetSkinAuthor() const { return mSkinInfo.mAuthor; }
  char const* GetSkinComment() const { return mSkinInfo.mComment; }
  char const* GetSkinName() const { return mSkinInfo.mName; }
  char const* GetSkinLanguageVersion() const { return mSkinInfo.mSkinLanguageVersion; }
  char const* GetEngineLanguageVersion() const { return mSkinInfo.mEngineLanguageVersion; }
  void SetShowInfo(bool show) override { mSkinInfo.mShowInfo = show; }
  void SetShowWarnings(bool show) override { mSkinInfo.mShowWarnings = show; }
  void SetShowLoadReport(bool show) { mSkinInfo.mShowLoadReport = show; }
  ISkinUI& GetSkinUI() override { return mSkinData; }
  ISkinUI const& GetSkinUI() const override { return mSkinData; }
  void SetBackground(Graphics::I2DGraphics* drawer) override;
  Core::IEventProvider& GetWindowOpacityChangedEvent() { return GetOpacityChangedEvent(); }
  void SetRightClickAction(DataModel::Objects::IConstAction* action) override
  {
    mRightClickTarget.mRightClickAction = action;
  }
  DataModel::Objects::IConstAction* GetRightClickAction() override;
  bool IsLoaded() override { return mLoaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChangedEvent; }
  // A sub-skin's timers run on the enclosing model's timer provider.
  void SetRefreshPriority(int) override {}
  void SetWindowOpacity(double) override {}
  double GetWindowOpacity() override { return 1.0; }
  // The enclosing skin stops counting the sub-skin's gestures; the sub-skin's skin data disconnects and
  // unloads.
  void Disconnect() override;

  // The element's sources at creation: the declared "src" (kept as the fall-back of later file sources)
  // and "innerCVML"; type selects the current one. Loads nothing.
  void SetDeclaredSources(char const* src, char const* innerCVML, int type);
  char const* GetDeclaredSource() const { return mDeclaredSource.c_str(); }
  char const* GetDeclaredInnerCVML() const { return mDeclaredInnerCVML.c_str(); }

  char const* GetSrc() const { return mSources[kFileSource].c_str(); }
  char const* GetInnerCVML() const { return mSources[kTextSource].c_str(); }
  char const* GetSource() const { return mSources[mSourceType].c_str(); }
  int GetSourceType() const { return mSourceType; }
  // The setters of ".src" and ".innerCVML".
  void SetSrc(char const* text) { SetSource(text, kFileSource, nullptr); }
  void SetInnerCVML(char const* text) { SetSource(text, kTextSource, nullptr); }
  // Changes the source and reloads: at once when not loaded, else through a posted reload. The same source
  // only applies state (may be null). A refused file path changes nothing.
  void SetSource(char const* text, int type, CModelState const* state);
  Core::IEventProvider& GetSrcChangedEvent() { return mSrcChangedEvent; }
  Core::IEventProvider& GetInnerCVMLChangedEvent() { return mInnerCVMLChangedEvent; }

  // True at once when the content is built, else Load (no state).
  bool EnsureLoaded();
  // Builds the current source, keeping the persistent values of the previous content unless state (may be
  // null) is given; falls back to the declared "src" when a file source fails.
  bool Load(CModelState const* state);
  // Stores the source and runs the pre-parse pass alone into log; the sub-skin model's referenced names
  // then hold the names the sub-skin refers to.
  bool CheckSource(char const* text, int type, Core::IMessageLog* log);
  void SaveModelState(CModelState& state, bool flag) const;
  void Unload();

  // Whether a file source given at run time may be loaded (see the header comment).
  bool IsFileSourceAllowed(char const* path) const;
  // Whether the folder of a source set through a string may be read from by that source's own includes:
  // only when the folder is allowed already.
  bool IsSourceFolderAllowed(std::string const& folder) const;
  // The folders a source may lie in (absolute), besides the skin's grants.
  std::vector<std::string> SourceFolders() const;
  bool IsPending() const { return mPending; }
  bool IsContentBuilt() const { return mContentBuilt; }
  // Whether a Load given a state runs.
  bool IsLoadingGivenState() const { return mLoadingGivenState; }
  CGUISkinData& GetSubSkinData() { return mSkinData; }
  CoreUtilities::CMemMessageLog& GetLog() { return mLog; }
  ISkinUI& GetEnclosingSkinData() { return *mEnclosing; }

private:
  class CReloadCommand;

  // The enclosing document's folder and file, as the public state gives them.
  std::string GetPublicStateText(char const* item) const;
  void FillPublicState(CSkinParser& parser, int parts) const;
  bool LoadSource(char const* text, int type, CModelState const* state, bool& showReport);
  bool LogHasErrors() const { return mLog.GetMessagesCount(0) > 0; }
  void OnParentModelEnableChanged();
  void SetEmptyDrawer();

  std::string mDeclaredSource;
  std::string mDeclaredInnerCVML;
  std::string mSources[2];
  int mSourceType;
  GraphicsWrapper mGraphics;
  CSkinWidgetMouseTarget mRightClickTarget;
  ISkinUI* mEnclosing;
  GUI::CResourcesManager* mResources;
  CSkinUIElementsHandler::CHandlerState mContext;
  Serialization::CMemDataObject mPublicState;
  CoreUtilities::CMemMessageLog mLog;
  CGUISkinData mSkinData;
  CSkinInfo mSkinInfo;
  Core::TCommand<CGUISubSkinLightWidget> mEnableCommand;
  Core::CEventProvider mLoadedChangedEvent;
  Core::CEventProvider mSrcChangedEvent;
  Core::CEventProvider mInnerCVMLChangedEvent;
  bool mLoaded;
  bool mPending;
  bool mContentBuilt;
  bool mLoadingGivenState;
  // Whether the content counts as one of the skin's sub-skins alive (Core::CSkinAccount).
  bool mAdmitted;
  // Cleared when the widget goes, so that a reload still queued never runs.
  std::shared_ptr<CGUISubSkinLightWidget*> mAlive;
};

} // namespace AppEngine
} // namespace Corvel
