/*
 * Loads one CVML document as a part of an enclosing skin, with a model, log and drawer of its own.
 * SetSource and EnsureLoaded lead to Load, which unloads the old content and has LoadSource
 * pre-parse the document, import the enclosing model's objects and then build it. The content
 * counts as loaded once the enclosing model is enabled; until then it is pending. Thread-local
 * counters bound nested loads, and the product's skin folders are shared by all widgets under a
 * lock. The enclosing skin must outlive the widget, whose destructor still calls into it.
 */
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/GUI/CResourcesManager.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Layout/IGroupLayoutCell.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/PathConfinement.h"

namespace Corvel {
namespace AppEngine {

namespace GUISubSkinLightWidgetPrivate {

// Guards both folder strings below; readers copy them under the lock and work on the copies.
std::mutex gSkinsFoldersLock;
std::string gFactorySkinsFolder;
std::string gUserSkinsFolder;

std::string NormalizedPath(char const* path)
{
  System::CFilePath file(path != nullptr ? path : "");
  file.Normalize();
  return file.GetText() != nullptr ? file.GetText() : "";
}

// path made absolute against folder (when relative and folder is given), normalized.
std::string AbsolutePath(char const* path, std::string const& folder)
{
  // With an empty folder a relative path stays relative, so callers that need an absolute one test
  // the result. For example "knob.cvml" against "/skins/a" gives "/skins/a/knob.cvml".
  System::CFilePath file(path != nullptr ? path : "");
  file.Normalize();
  if (!file.IsAbsolute() && !folder.empty())
    file.MakeAbsolute(folder.c_str());
  return file.GetText() != nullptr ? file.GetText() : "";
}

std::string ParentFolder(std::string const& path)
{
  if (path.empty())
    return std::string();
  System::CFilePath file(path.c_str());
  // The returned array belongs to the caller, so its text is copied before it is freed.
  char* const folder = file.GetParentFolder();
  std::string const result(folder != nullptr ? folder : "");
  delete[] folder;
  return result;
}

// Whether two file sources name the same file: both resolved against folder ("." and ".." steps, repeated
// separators and links resolved), else compared as normalized texts.
bool SamePath(char const* a, char const* b, std::string const& folder)
{
  std::unique_ptr<char[]> const first(System::ResolveCanonicalPath(a, folder.c_str()));
  std::unique_ptr<char[]> const second(System::ResolveCanonicalPath(b, folder.c_str()));
  // When either path can't be resolved the pointer is null, and the comparison falls back to the
  // texts, where two spellings of one file may differ.
  if (first && second)
    return std::strcmp(first.get(), second.get()) == 0;
  return NormalizedPath(a) == NormalizedPath(b);
}

// Sub-skins load inside the load of their enclosing skin: a document holding itself would nest without end,
// and one holding itself more than once would fan out without end.
int const kMaxSubSkinNesting = 16;
// Depth alone is not enough of a bound: a skin holding itself twice could reach 2 + 4 + ... +
// 65536 = 131070 loads within 16 levels. The total is therefore bounded as well.
int const kMaxSubSkinLoads = 1000;
// Compared before a load starts, so a load already running is not cut short by it.
double const kSubSkinLoadSeconds = 5.0;
thread_local int gSubSkinNesting = 0;

// The sub-skin loads of the document being loaded on this thread.
struct SDocumentLoads
{
  // Open CSubSkinLoadScope objects on this thread; the counters below start afresh when this goes
  // from 0 to 1.
  int mScopes = 0;
  int mLoads = 0;
  std::chrono::steady_clock::time_point mStarted;
};
thread_local SDocumentLoads gDocumentLoads;

// Counts one level of nesting and one load while it lives; Refused when a bound is reached (the refusal is
// logged, one line).
class CNestingLevel
{
public:
  // account (may be null): the skin's, whose share of the GUI thread a load after the document load takes;
  // admitted (may be null) is set when the load is admitted as one more sub-skin alive.
  CNestingLevel(Core::IMessageLog* log, Core::CSkinAccount* account, bool* admitted)
      : mTime(account), mRefused(true)
  {
    // The bounds are tested before the account is asked, so a load they refuse takes no place in
    // the account.
    char const* refusal = nullptr;
    if (gSubSkinNesting >= kMaxSubSkinNesting)
      refusal = "Sub-skins are nested too deeply (a skin holding itself?)";
    else if (gDocumentLoads.mLoads >= kMaxSubSkinLoads)
      refusal = "Sub-skin refused: a skin loads at most 1000 sub-skins (a skin holding itself?)";
    else if (std::chrono::steady_clock::now() - gDocumentLoads.mStarted >
             std::chrono::duration<double>(kSubSkinLoadSeconds))
      refusal = "Sub-skin refused: the skin's sub-skins took more than 5 s to load";
    // Stays true for the three bounds above, which are logged at each refusal; the account may
    // clear it, and the load is then refused silently.
    bool report = true;
    // CheckSource passes a null admitted: its pre-parse obeys the bounds but is not counted as a
    // sub-skin alive.
    if (refusal == nullptr && account != nullptr && admitted != nullptr)
    {
      // The skin's account reports each kind of its refusals once.
      refusal = account->AdmitSubSkin(report);
      *admitted = refusal == nullptr;
    }
    if (refusal != nullptr)
    {
      if (log != nullptr && report)
        log->AddMessage(0, refusal, 0);
      // mRefused is still true here, so the destructor won't take back a level that was not added.
      return;
    }
    mRefused = false;
    // The level is given back on destruction but the load count is not. Three siblings loaded in
    // turn within one document leave the nesting where it was and mLoads 3 higher.
    ++gSubSkinNesting;
    ++gDocumentLoads.mLoads;
  }
  ~CNestingLevel()
  {
    if (!mRefused)
      --gSubSkinNesting;
  }
  CNestingLevel(CNestingLevel const&) = delete;
  CNestingLevel& operator=(CNestingLevel const&) = delete;
  bool Refused() const { return mRefused; }

private:
  // Must stay the first member: its constructor may reset the load count and start time, which the
  // body of the CNestingLevel constructor then reads.
  CSubSkinLoadScope mDocument;
  Core::CSkinAccount::CTimeScope mTime;
  bool mRefused;
};

} // namespace GUISubSkinLightWidgetPrivate
using namespace GUISubSkinLightWidgetPrivate;

// The outermost scope resets the count and the clock; a scope opened inside it returns early, so
// nested loads add to the same totals.
CSubSkinLoadScope::CSubSkinLoadScope()
{
  if (gDocumentLoads.mScopes++ > 0)
    return;
  gDocumentLoads.mLoads = 0;
  gDocumentLoads.mStarted = std::chrono::steady_clock::now();
}

CSubSkinLoadScope::~CSubSkinLoadScope()
{
  --gDocumentLoads.mScopes;
}

// Answers for the calling thread, since the counters are thread-local.
bool CSubSkinLoadScope::IsOpen()
{
  return gDocumentLoads.mScopes > 0;
}

// ---------------------------------------------------------------------------------------------------------
// GraphicsWrapper

GraphicsWrapper::GraphicsWrapper()
    : mGraphics(nullptr),
      mSizeCommand(this, &GraphicsWrapper::OnSizeChanged),
      mInvalidateCommand(this, &GraphicsWrapper::OnInvalidate)
{
}

// Detaches the listeners but does not delete the drawer; the widget deletes it through the pointer
// SetGraphics returns.
GraphicsWrapper::~GraphicsWrapper()
{
  SetGraphics(nullptr);
}

// Hands the previous drawer back to the caller, who has to delete it. The listeners are removed
// first because they point at commands inside this wrapper, which the old drawer must not keep.
Graphics::I2DGraphics* GraphicsWrapper::SetGraphics(Graphics::I2DGraphics* graphics)
{
  Graphics::I2DGraphics* const previous = mGraphics;
  if (previous != nullptr)
  {
    previous->GetSizeChangedEvent().RemoveAllListenersOf(&mSizeCommand);
    previous->GetInvalidateEvent().RemoveAllListenersOf(&mInvalidateCommand);
  }
  mGraphics = graphics;
  if (mGraphics != nullptr)
  {
    mGraphics->GetSizeChangedEvent().AddListenerForward(&mSizeCommand);
    mGraphics->GetInvalidateEvent().AddListenerForward(&mInvalidateCommand);
  }
  return previous;
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion)
{
  if (mGraphics != nullptr)
    mGraphics->Draw(surface, updateRegion);
}

bool GraphicsWrapper::HitTest(Core::C2DPoint const& point)
{
  return mGraphics != nullptr && mGraphics->HitTest(point);
}

// Without a drawer nothing is painted, so the wrapper counts as transparent.
bool GraphicsWrapper::IsTransparent()
{
  return mGraphics == nullptr || mGraphics->IsTransparent();
}

Core::C2DSize GraphicsWrapper::GetSize()
{
  return mGraphics != nullptr ? mGraphics->GetSize() : Core::C2DSize(0, 0);
}

// The size is not remembered here: without a drawer it is lost, and a new drawer has to be given
// its size by the caller.
void GraphicsWrapper::SetSize(Core::C2DSize const& size)
{
  if (mGraphics != nullptr)
    mGraphics->SetSize(size);
}

// ---------------------------------------------------------------------------------------------------------
// CGUISubSkinLightWidget

// The posted reload: loads with its own copy of the state, unless the widget is gone by then.
class CGUISubSkinLightWidget::CReloadCommand : public Core::ICommand
{
public:
  // The state is copied because the caller's object may be gone when the command runs. A null
  // state stays null, which makes Load keep the current values instead.
  CReloadCommand(std::shared_ptr<CGUISubSkinLightWidget*> const& widget, CModelState const* state)
      : mWidget(widget), mState(state != nullptr ? new CModelState(*state) : nullptr)
  {
  }
  void Execute() override
  {
    // The shared cell outlives the widget, whose destructor sets it to null; a command still
    // queued then does nothing.
    CGUISubSkinLightWidget* const widget = *mWidget;
    if (widget != nullptr)
      widget->Load(mState.get());
  }

private:
  std::shared_ptr<CGUISubSkinLightWidget*> mWidget;
  std::unique_ptr<CModelState> mState;
};

// The enclosing skin must not be null: its model supplies the timers and the invoker for this one.
// No source is loaded here; that waits for EnsureLoaded or SetSource.
CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI* enclosing, GUI::CResourcesManager* resources,
                                               CSkinUIElementsHandler::CHandlerState const& context,
                                               Serialization::ISerialize const* publicState)
    : mSourceType(kFileSource),
      mRightClickTarget(GUI::CLightWidget::GetMouseTarget()),
      mEnclosing(enclosing),
      mResources(resources != nullptr ? resources : &GUI::CResourcesManager::GetInstance()),
      mContext(context),
      mSkinData(enclosing->GetModel().GetTimerProvider(), enclosing->GetModel().GetThreadInvoker(), &mLog),
      mEnableCommand(this, &CGUISubSkinLightWidget::OnParentModelEnableChanged),
      mLoaded(false),
      mPending(false),
      mContentBuilt(false),
      mLoadingGivenState(false),
      mAdmitted(false),
      mAlive(std::make_shared<CGUISubSkinLightWidget*>(this))
{
  // Kept as a copy, because later reloads fill their parsers from it long after the constructor's
  // argument was used.
  if (publicState != nullptr)
    publicState->Serialize(mPublicState);
  // Sub-skins are admitted and timed against the enclosing skin's account, so nesting gives a skin
  // no extra allowance.
  mSkinData.ShareAccount(mEnclosing->GetModel().GetAccount());
  // Script runs stopped after the load are reported where the enclosing skin's are.
  if (CSkinModel* const enclosingModel = dynamic_cast<CSkinModel*>(&mEnclosing->GetModel()))
  {
    mSkinData.GetSkinModel().SetRunReportLog(enclosingModel->GetRunReportLog());
    mSkinData.GetSkinModel().ShareFileGrants(enclosingModel->GetFileGrants());
  }
  mEnclosing->GetModel().GetEnableChangedEvent().AddListenerForward(&mEnableCommand);
  SetEmptyDrawer();
  ConnectGraphics();
}

// The order matters. The shared cell is cleared first so that queued reloads find no widget, then
// Unload withdraws the capture from the enclosing skin and returns the account's place. Unload
// leaves an empty drawer behind, which the last line deletes.
CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
  *mAlive = nullptr;
  mEnclosing->GetModel().GetEnableChangedEvent().RemoveAllListenersOf(&mEnableCommand);
  Unload();
  DisconnectGraphics();
  delete mGraphics.SetGraphics(nullptr);
}

// Applies to the whole process; a null folder clears the entry, and SourceFolders then leaves it
// out.
void CGUISubSkinLightWidget::SetProductSkinsFolders(char const* factoryFolder, char const* userFolder)
{
  std::lock_guard<std::mutex> const lock(gSkinsFoldersLock);
  gFactorySkinsFolder = factoryFolder != nullptr ? factoryFolder : "";
  gUserSkinsFolder = userFolder != nullptr ? userFolder : "";
}

void CGUISubSkinLightWidget::SetEmptyDrawer()
{
  // The new drawer is attached before the old one is deleted, so the wrapper does not point at a
  // deleted drawer.
  delete mGraphics.SetGraphics(new Graphics::C2DEmptyGraphics(true, true));
}

void CGUISubSkinLightWidget::SetBackground(Graphics::I2DGraphics* drawer)
{
  // Read before the swap, since the size comes from the drawer that is about to be deleted.
  Core::C2DSize const size = GetSize();
  delete mGraphics.SetGraphics(drawer);
  if (drawer != nullptr)
    drawer->SetSize(size);
}

DataModel::Objects::IConstAction* CGUISubSkinLightWidget::GetRightClickAction()
{
  // The skin's own action takes precedence over the owner's default.
  return mRightClickTarget.mRightClickAction != nullptr ? mRightClickTarget.mRightClickAction
                                                        : mRightClickTarget.mDefaultRightClickAction;
}

// Records the sources without loading them. The declared file is kept apart from mSources because
// it remains Load's fallback and its folder stays readable after SetSource changes the current
// file. An unknown type leaves the type as it was.
void CGUISubSkinLightWidget::SetDeclaredSources(char const* src, char const* innerCVML, int type)
{
  mDeclaredSource = src != nullptr ? src : "";
  mDeclaredInnerCVML = innerCVML != nullptr ? innerCVML : "";
  mSources[kFileSource] = mDeclaredSource;
  mSources[kTextSource] = mDeclaredInnerCVML;
  if (type == kFileSource || type == kTextSource)
    mSourceType = type;
}

std::string CGUISubSkinLightWidget::GetPublicStateText(char const* item) const
{
  char* text = nullptr;
  // A missing item and a null text both give an empty string; a text that was read is an array to
  // be freed here.
  if (!mPublicState.ReadString(item, text) || text == nullptr)
    return std::string();
  std::string const result(text);
  delete[] text;
  return result;
}

void CGUISubSkinLightWidget::FillPublicState(CSkinParser& parser, int parts) const
{
  std::unique_ptr<CSkinParser::CPublicState> const state(parser.CreatePublicState(parts));
  state->DeSerialize(mPublicState);
}

std::vector<std::string> CGUISubSkinLightWidget::SourceFolders() const
{
  std::string const documentFolder = GetPublicStateText("rootFilePath");
  std::vector<std::string> folders(5);
  folders[0] = documentFolder;
  std::string const currentFile = GetPublicStateText("currentFile");
  // A relative current file is ignored, as it names no definite folder.
  if (!currentFile.empty() && System::CFilePath(currentFile.c_str()).IsAbsolute())
    folders[1] = ParentFolder(NormalizedPath(currentFile.c_str()));
  // With the root "/skins/a" and the declared source "parts/knob.cvml" this gives
  // "/skins/a/parts".
  if (!mDeclaredSource.empty())
    folders[2] = ParentFolder(AbsolutePath(mDeclaredSource.c_str(), documentFolder));
  {
    std::lock_guard<std::mutex> const lock(gSkinsFoldersLock);
    folders[3] = gFactorySkinsFolder;
    folders[4] = gUserSkinsFolder;
  }
  // Empty and relative entries are dropped, so the result may hold fewer than five folders, or
  // none.
  std::vector<std::string> absolute;
  for (std::string const& folder : folders)
    if (!folder.empty() && System::CFilePath(folder.c_str()).IsAbsolute())
      absolute.push_back(folder);
  return absolute;
}

bool CGUISubSkinLightWidget::IsFileSourceAllowed(char const* path) const
{
  // An empty path names no file; it is how a source is cleared, so it is allowed.
  if (path == nullptr || path[0] == '\0')
    return true;
  std::string const target = AbsolutePath(path, GetPublicStateText("rootFilePath"));
  // A relative path with no root folder to resolve it can't be checked against the folders and is
  // refused.
  if (target.empty() || !System::CFilePath(target.c_str()).IsAbsolute())
    return false;
  // SkinReadRefusal gives the reason for a refusal, so an empty text means the path is allowed.
  // The file grants shared with the enclosing skin count as well as the folders.
  return SkinReadRefusal(SourceFolders(), const_cast<CGUISkinData&>(mSkinData).GetSkinModel().GetFileGrants().get(),
                         target)
      .empty();
}

bool CGUISubSkinLightWidget::IsSourceFolderAllowed(std::string const& folder) const
{
  // LoadSource also passes an empty folder when there is nothing to add; the false result simply
  // leaves it empty.
  if (folder.empty() || !System::CFilePath(folder.c_str()).IsAbsolute())
    return false;
  return SkinReadRefusal(SourceFolders(), const_cast<CGUISkinData&>(mSkinData).GetSkinModel().GetFileGrants().get(),
                         folder)
      .empty();
}

void CGUISubSkinLightWidget::SetSource(char const* text, int type, CModelState const* state)
{
  if (type != kFileSource && type != kTextSource)
    return;
  std::string const newText(text != nullptr ? text : "");
  bool same = false;
  // Files are compared by what they resolve to, so another spelling of the current path causes no
  // reload; inner texts must match exactly.
  if (type == kFileSource && mSourceType == kFileSource)
    same = SamePath(newText.c_str(), mSources[kFileSource].c_str(), GetPublicStateText("rootFilePath"));
  else
    same = type == mSourceType && newText == mSources[type];
  if (same)
  {
    // The same source is not rebuilt and no change event fires; a given state is applied to the
    // live model.
    if (state != nullptr)
      mSkinData.GetModel().LoadState(*state, false);
    return;
  }
  if (type == kFileSource && !IsFileSourceAllowed(newText.c_str()))
  {
    // Reported at once, as a load is: the content stays as it was.
    mLog.AddMessage(0, ("Sub-skin source refused (outside the skin folders): " + newText).c_str(), 0);
    ShowPartLoadReport(mSkinData.GetSkinModel().GetAccount().get(), mLog, mSkinInfo.mShowWarnings,
                       mSkinInfo.mShowInfo, NormalizedPath(newText.c_str()).c_str());
    // Otherwise this refusal would turn up again in the report of the next load.
    mLog.Clear();
    return;
  }

  // Set before any load, because a posted reload carries the state but not the source. Two changes
  // made before the queue runs both load the later source.
  mSourceType = type;
  mSources[type] = newText;
  if (!mLoaded)
    Load(state);
  else
  {
    // Loaded content is replaced from the queue, since Load would otherwise unload the model under
    // a caller running inside it. The host's invoker is preferred, then the model's; with neither,
    // the load runs at once.
    System::IThreadInvoker* invoker = nullptr;
    if (GUI::IWidget* const host = GetHost())
      invoker = host->GetThreadInvoker();
    if (invoker == nullptr)
      invoker = mSkinData.GetModel().GetThreadInvoker();
    if (invoker != nullptr)
      invoker->Post(new CReloadCommand(mAlive, state), 1);
    else
      Load(state);
  }
  // Tells that the source changed, not that its content is there: a posted load has yet to run and
  // an immediate one may have failed.
  if (type == kFileSource)
    mSrcChangedEvent.Notify();
  else
    mInnerCVMLChangedEvent.Notify();
}

bool CGUISubSkinLightWidget::EnsureLoaded()
{
  // Also true for pending content and for an empty source that was loaded. After a failure it is
  // false, so the next call tries again.
  if (mContentBuilt)
    return true;
  return Load(nullptr);
}

bool CGUISubSkinLightWidget::Load(CModelState const* state)
{
  CModelState kept;
  // With no state given, the values of the content being replaced are carried over; they must be
  // saved before Unload below. On a first load the kept state is simply empty.
  if (state == nullptr && (mLoaded || mPending))
    mSkinData.GetModel().SaveState(kept);
  CModelState const* const applied = state != nullptr ? state : &kept;

  // The root cell's layout is off while content is swapped, and goes back to its earlier setting
  // rather than always on.
  Layout::IGroupLayoutCell* const cell = mContext.mRootCell;
  bool const activation = cell != nullptr && cell->IsLayoutEnabled();
  if (cell != nullptr)
    cell->EnableLayout(false);

  Unload();
  mLoadingGivenState = state != nullptr;
  // An empty source skips the block below and counts as success, leaving the widget with its empty
  // drawer.
  bool ok = true;
  if (GetSource()[0] != '\0')
  {
    int const type = mSourceType;
    std::string const source = GetSource();
    std::string const name = type == kFileSource ? NormalizedPath(source.c_str()) : std::string("innerCVML");
    // Unload removes this capture, so it is added anew before each attempt.
    mEnclosing->AddCapture(&mSkinData);
    bool showReport = true;
    ok = LoadSource(source.c_str(), type, applied, showReport);
    // A load that succeeded but logged errors is reported too. A missing file is not, as
    // LoadSource clears showReport for it and the declared source gets its chance first.
    bool const reported = showReport && (!ok || LogHasErrors());
    std::shared_ptr<Core::CSkinAccount> const account = mSkinData.GetSkinModel().GetAccount();
    if (reported)
      ShowPartLoadReport(account.get(), mLog, mSkinInfo.mShowWarnings, mSkinInfo.mShowInfo, name.c_str());
    mLog.Clear();

    // Falls back to the declared file without changing mSources. If "b.cvml" is missing and the
    // declared "a.cvml" loads cleanly, nothing is shown; if that fails as well, the report is
    // shown under the name of "a.cvml".
    if (!ok && type == kFileSource && !mDeclaredSource.empty())
    {
      std::string const declared = NormalizedPath(mDeclaredSource.c_str());
      // Nothing of the failed attempt stays in the skin data.
      Unload();
      mEnclosing->AddCapture(&mSkinData);
      bool declaredReport = true;
      ok = LoadSource(declared.c_str(), kFileSource, applied, declaredReport);
      if (!reported && (!ok || LogHasErrors()))
        ShowPartLoadReport(account.get(), mLog, mSkinInfo.mShowWarnings, mSkinInfo.mShowInfo, declared.c_str());
      mLog.Clear();
    }
    if (!ok)
      Unload();
  }
  mContentBuilt = ok;
  mLoadingGivenState = false;

  if (cell != nullptr)
    cell->EnableLayout(activation);
  return ok;
}

bool CGUISubSkinLightWidget::LoadSource(char const* text, int type, CModelState const* state, bool& showReport)
{
  std::shared_ptr<Core::CSkinAccount> const account = mSkinData.GetModel().GetAccount();
  // Lives until the function returns, so sub-skins loaded by the factory below see the raised
  // nesting. A refusal returns before anything is parsed.
  CNestingLevel const level(&mLog, account.get(), &mAdmitted);
  if (level.Refused())
    return false;
  CSkinParser parser(&mLog);
  FillPublicState(parser, CSkinParser::kAllParts);
  // A source set through a string passed IsFileSourceAllowed: its folder may be read from too when that folder
  // is allowed already (a file the user chose opens no folder).
  std::string extraFolder;
  if (type == kFileSource && NormalizedPath(text) != NormalizedPath(mDeclaredSource.c_str()))
    extraFolder = ParentFolder(AbsolutePath(text, parser.GetCurrentFolder() != nullptr ? parser.GetCurrentFolder() : ""));
  if (!IsSourceFolderAllowed(extraFolder))
    extraFolder.clear();
  parser.AddReadFolder(extraFolder.c_str());
  CSkinUIFactory factory(&mLog, &parser, this, mResources);
  factory.GetHandler().SetState(mContext);
  factory.GetHandler().SetLayoutActivation(false);

  bool ok = false;
  if (type == kFileSource)
  {
    // Copied before the pre-parse pass, which works on the same parser, so the file test below
    // uses the folder the load started from.
    std::string const folder(parser.GetCurrentFolder() != nullptr ? parser.GetCurrentFolder() : "");
    ok = factory.PreParseSkinFile(text);
    if (!ok)
      showReport = System::FileExists(AbsolutePath(text, folder).c_str());
  }
  else
    ok = factory.PreParseSkinText(text);

  ISkinModel& enclosingModel = mEnclosing->GetModel();
  if (ok)
  {
    ISkinModel& model = mSkinData.GetModel();
    // Has to come between the passes: the pre-parse finds which names the document refers to, and
    // the full load needs those objects of the enclosing model in place.
    ok = ImportModelObjectsWithPrefix(&model, &enclosingModel, &model.GetReferencedNames());
    if (ok)
    {
      // Filled again so that the full pass starts from the enclosing document's values, whatever
      // the first pass left in the parser.
      FillPublicState(parser, CSkinParser::kAllParts);
      parser.AddReadFolder(extraFolder.c_str());
      ok = type == kFileSource ? factory.LoadSkinFile(text, state) : factory.LoadSkinText(text, state);
    }
  }
  if (ok)
  {
    ISkinModel& model = mSkinData.GetModel();
    // The model follows the enclosing one. If that is still disabled the content is built but
    // pending, and the loaded event waits for OnParentModelEnableChanged.
    model.Enable(enclosingModel.IsEnabled());
    if (model.IsEnabled())
    {
      mLoaded = true;
      mLoadedChangedEvent.Notify();
    }
    else
      mPending = true;
  }
  // Reached after a failure too, since the steps above test ok instead of returning.
  factory.ResetState();
  parser.ResetElementHandlers();
  return ok;
}

// Tries a source with the pre-parse pass alone and logs into the caller's log. It is not a neutral
// query: the current content is unloaded and the source replaced, with no source event.
bool CGUISubSkinLightWidget::CheckSource(char const* text, int type, Core::IMessageLog* log)
{
  Unload();
  if (type != kFileSource && type != kTextSource)
    return false;
  mSourceType = type;
  mSources[type] = text != nullptr ? text : "";
  if (mSources[type].empty())
    return true;
  std::shared_ptr<Core::CSkinAccount> const account = mSkinData.GetModel().GetAccount();
  CNestingLevel const level(log, account.get(), nullptr);
  if (level.Refused())
    return false;
  CSkinParser parser(log);
  FillPublicState(parser, CSkinParser::kAllParts);
  CSkinUIFactory factory(log, &parser, this, mResources);
  factory.GetHandler().SetState(mContext);
  bool const ok = type == kFileSource ? factory.PreParseSkinFile(NormalizedPath(mSources[type].c_str()).c_str())
                                      : factory.PreParseSkinText(mSources[type].c_str());
  factory.ResetState();
  parser.ResetElementHandlers();
  return ok;
}

void CGUISubSkinLightWidget::SaveModelState(CModelState& state, bool) const
{
  // Reads the live model, so after Unload there are no loaded values to save; the second argument
  // has no effect.
  const_cast<CGUISkinData&>(mSkinData).GetModel().SaveState(state);
}

void CGUISubSkinLightWidget::Disconnect()
{
  mEnclosing->RemoveCapture(&mSkinData);
  mSkinData.Disconnect();
  mSkinData.Unload();
}

// May be called repeatedly: the flags make sure that the account's place is returned once per
// admission and that the event fires only if content was loaded.
void CGUISubSkinLightWidget::Unload()
{
  Disconnect();
  SetEmptyDrawer();
  if (mAdmitted)
  {
    mAdmitted = false;
    mSkinData.GetModel().GetAccount()->ReleaseSubSkin();
  }
  mPending = false;
  mContentBuilt = false;
  if (mLoaded)
  {
    // Cleared before the event, so a listener that asks already sees the widget as unloaded.
    mLoaded = false;
    mLoadedChangedEvent.Notify();
  }
}

void CGUISubSkinLightWidget::OnParentModelEnableChanged()
{
  ISkinModel& model = mSkinData.GetModel();
  // Passes on both enabling and disabling.
  model.Enable(mEnclosing->GetModel().IsEnabled());
  // Content built under a disabled skin becomes loaded at the first enabling and fires the event
  // once. Later switches change the model but neither mLoaded nor mPending.
  if (mPending && model.IsEnabled())
  {
    mPending = false;
    mLoaded = true;
    mLoadedChangedEvent.Notify();
  }
}

} // namespace AppEngine
} // namespace Corvel
