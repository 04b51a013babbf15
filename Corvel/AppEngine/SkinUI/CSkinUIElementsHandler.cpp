/*
 * Turns the elements of a skin document into widgets, windows and layout cells while the document
 * is parsed, then brings them to life in one closing step. Opening an element pushes on parallel
 * stacks (cells, levels, fonts, text colours), and PopElement and CloseElement take the entries
 * off again. An empty stack falls back to mState, so an item or sub-skin can start inside its
 * owner's context. Creation of native widgets and windows is queued as open commands during the
 * parse; Build enables layout, runs them, charges the windows' area and then runs the post-open
 * commands. A template build parses the same way but drops its open commands unrun.
 */
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Corvel/AppEngine/CObjectActions.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CCustomWidgetParser.h"
#include "Corvel/AppEngine/CWindowController.h"
#include "Corvel/AppEngine/SkinUIAttributeGroups.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/Elements/ElementCommands.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"
#include "Corvel/DataModel/Bindings/Elements/LayoutBindings.h"
#include "Corvel/DataModel/Bindings/Elements/WindowElementBindings.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/CResourcesManager.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/ICursor.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/Graphics/CGraphicResourcesManager.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/CTableLayoutCell.h"
#include "Corvel/Layout/LayoutArithmetic.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace {

using Containers::IConstNamedAttributes;

// An open command of the widget commands (which answer whether the creation succeeded) as an open list
// holds it.
class COpenCommand : public Core::ICommand
{
public:
  // Takes ownership of command. Null is accepted and makes Execute do nothing.
  explicit COpenCommand(Core::TIReturnCommand<bool>* command) : mCommand(command) {}
  void Execute() override
  {
    // The answer of the creation is dropped, since ICommand::Execute returns nothing. A creation
    // that fails therefore does not stop the commands queued after it.
    if (mCommand)
      mCommand->Execute();
  }

private:
  // Deleted with the wrapper whether it ran or not, so Reset and a template build can throw a
  // queued command away.
  std::unique_ptr<Core::TIReturnCommand<bool>> mCommand;
};

// A window's share of the skin's windows' area (Core::CSkinAccount). Charged at the end of the build with the
// window's laid-out size, then with each later size its cell would give it: a growth the account cannot hold
// is refused (the window keeps its size) with a line in the skin's run-time report. Given back when the window
// is destroyed or the skin data that held it is released.
static_assert(Core::CSkinAccount::kWindowsAreaPixels == 1LL * Layout::kMaxWindowExtent * Layout::kMaxWindowExtent,
              "a skin's windows take together the area of one window of the largest extent");
// Until GiveBack, mCharged equals Area(mSize). The object is shared by the window's cell and by a
// release command of the skin data, so it can outlive either of them.
class CWindowAreaCharge : public GUI::CWidgetLayoutCell::ISizeGrant
{
public:
  // The account holds the area of size (the caller checked).
  CWindowAreaCharge(std::shared_ptr<Core::CSkinAccount> account, GUI::IWindow* window, std::string element,
                    Core::C2DSize const& size, Core::IMessageLog* report)
      : mAccount(std::move(account)), mWindow(window), mElement(std::move(element)), mSize(size),
        mRefused(size), mReport(report), mClosedCommand(this, &CWindowAreaCharge::GiveBack)
  {
    // mRefused starts equal to the charged size. Grant returns before its report test for that
    // size, so the first refusal is still reported.
    mCharged = Area(size);
    mAccount->TakeWindowsArea(mCharged);
    // The window keeps a pointer to a member of this object. GiveBack has to remove it before the
    // object goes, and the destructor sees to that.
    if (mWindow != nullptr)
      mWindow->GetDestroyedEvent().AddListener(&mClosedCommand);
  }
  ~CWindowAreaCharge() override { GiveBack(); }
  // A copy would give the same area back a second time, and its mClosedCommand would still call
  // the original.
  CWindowAreaCharge(CWindowAreaCharge const&) = delete;
  CWindowAreaCharge& operator=(CWindowAreaCharge const&) = delete;

  // A negative side counts as 0, so -1 x 200 has no area. The first factor is widened before the
  // product: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
  static long long Area(Core::C2DSize const& size)
  {
    return static_cast<long long>(std::max(size.mWidth, 0)) * std::max(size.mHeight, 0);
  }

  // Answers the size the cell may give its window: the wanted one when the account can hold it,
  // else the size already charged.
  Core::C2DSize Grant(Core::C2DSize const& wanted) override
  {
    // An unchanged size needs no accounting, and after GiveBack sizes pass through uncharged.
    if (mClosed || wanted == mSize)
      return wanted;
    long long const area = Area(wanted);
    // The account is asked for the difference alone. Growing from 400 x 300 (120000) to 500 x 300
    // (150000) takes 30000; shrinking back passes -30000 and so returns it.
    if (mAccount->TakeWindowsArea(area - mCharged))
    {
      mCharged = area;
      mSize = wanted;
      // Forgets the earlier refusal, so if that same size is refused again after this change it
      // gets a new line in the report.
      mRefused = wanted;
      return wanted;
    }
    // Layout may ask for the same size many times over. Comparing with the last refused size keeps
    // that to one line.
    if (!(wanted == mRefused) && mReport != nullptr)
      mReport->AddMessage(1, (mElement + ": a window of " + std::to_string(wanted.mWidth) + " x " +
                              std::to_string(wanted.mHeight) + " pixels would take the skin's windows past " +
                              std::to_string(Core::CSkinAccount::kWindowsAreaPixels) +
                              " pixels in all; it keeps its size of " + std::to_string(mSize.mWidth) + " x " +
                              std::to_string(mSize.mHeight) + ".")
                                 .c_str(),
                          0);
    mRefused = wanted;
    // The size is refused as a whole. A window of 400 x 300 that is refused 900 x 200 keeps both
    // its width and its height.
    return mSize;
  }

  // The window's destruction or the skin's release: the area goes back and no later size is charged.
  void GiveBack()
  {
    // The destroyed event, the release command and the destructor all lead here, in an order that
    // varies. The first call does the work and the later ones return at once.
    if (mClosed)
      return;
    mClosed = true;
    // A negative amount gives area back. It must be the amount last charged, or the account would
    // drift from what the open windows really take.
    mAccount->TakeWindowsArea(-mCharged);
    mCharged = 0;
    // Done while mWindow is still set, so that the window is left with no pointer to
    // mClosedCommand.
    if (mWindow != nullptr)
      mWindow->GetDestroyedEvent().RemoveAllListenersOf(&mClosedCommand);
    mWindow = nullptr;
  }

private:
  // Shared, so the account is still there when the last charge is given back.
  std::shared_ptr<Core::CSkinAccount> mAccount;
  GUI::IWindow* mWindow;  // not owned; null once given back
  std::string mElement;
  Core::C2DSize mSize;     // the size charged
  Core::C2DSize mRefused;  // the last size refused (reported once)
  // Not owned. When null, sizes are refused without a message.
  Core::IMessageLog* mReport;
  long long mCharged = 0;
  bool mClosed = false;
  Core::TCommand<CWindowAreaCharge> mClosedCommand;
};

// Run when the skin data is released: the charge is given back while its window still exists.
class CGiveBackWindowArea : public Core::ICommand
{
public:
  // Holds a share of the charge, so the charge still exists at release even if the cell that used
  // it has gone.
  explicit CGiveBackWindowArea(std::shared_ptr<CWindowAreaCharge> charge) : mCharge(std::move(charge)) {}
  // Calls GiveBack rather than just letting go of the share: the cell may still hold the charge,
  // and then the destructor would not run yet.
  void Execute() override { mCharge->GiveBack(); }

private:
  std::shared_ptr<CWindowAreaCharge> mCharge;
};

// Treats an absent attribute (null) and an empty one alike, which is how the id, cursor and
// opacity attributes are read below.
bool IsNonEmptyText(char const* text)
{
  return text != nullptr && text[0] != '\0';
}

// Pairs the name written after "system::" in a cursor attribute with the number given to
// GetSystemCursor.
struct SSystemCursor
{
  char const* mName;
  int mNumber;
};

// Names are compared whole and with case: "Ibeam" is found, "ibeam" is not and falls back to the
// default cursor with a message.
const SSystemCursor kSystemCursors[] = {
    {"normal", 0},  {"hand", 1},    {"cross", 2},        {"wait", 3},          {"up", 4},
    {"size", 5},    {"size_h", 6},  {"size_v", 7},       {"size_up_left", 8},  {"size_up_right", 9},
    {"no", 10},     {"working", 11}, {"Ibeam", 12},      {"open_hand", 13},
};

// The two-part lookups of the resource finder take their parts as a dynamic vector.
CSkinParser::CNamePartList MakeNameParts(std::vector<std::string> const& parts)
{
  // Holds pointers into the strings of parts, not copies. A braced list written in a call lives
  // until the end of that full expression.
  std::vector<char const*> texts;
  for (std::string const& part : parts)
    texts.push_back(part.c_str());
  return CSkinParser::CNamePartList(static_cast<int>(texts.size()), texts.data());
}

// The integer attribute, read only when present (as "width" and "height" are read twice, with two defaults).
int ReadLayoutType(IConstNamedAttributes const& attributes)
{
  // The result is the layoutType given to the cell constructors. An absent or unknown value gives
  // 1, so a misspelt layout type is not reported here.
  if (Containers::AttributeEquals(attributes, "layout_type", "row"))
    return 0;
  if (Containers::AttributeEquals(attributes, "layout_type", "layer_stack"))
    return 2;
  return 1;
}

// "a skin" for SKIN, "a window" for the window elements, in the load report.
char const* WindowNoun(char const* element)
{
  return std::strcmp(element, "SKIN") == 0 ? "a skin" : "a window";
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// State

CSkinUIElementsHandler::CHandlerState::CHandlerState()
{
  // The context of a document that has no owner: the default font, but with weight 400 and no
  // underline whatever the default font object says.
  mFont.Assign(static_cast<Graphics::IFontDescription const&>(Graphics::GetDefaultFontObject()));
  mFont.SetWeight(400);
  mFont.SetUnderline(false);
}

// Takes a snapshot of the place the handler has reached. The tops of the stacks become the base
// values of the new state, so a handler started from it later, with empty stacks, continues inside
// the same parent.
CSkinUIElementsHandler::CHandlerState::CHandlerState(CSkinUIElementsHandler& handler) : CHandlerState()
{
  mRootCell = handler.GetCurrentCell();
  // The insertion point is stored beside the cell because other cells may be added to the parent
  // before this state is used. SetState puts it back.
  if (mRootCell != nullptr)
    mRootCellSetting = mRootCell->GetInsertAfter();
  mTableCell = handler.GetCurrentTable();
  if (mTableCell != nullptr)
    mTableCellSetting = mTableCell->GetCurrentRow();
  mLevel = handler.GetCurrentLevel();
  // The widget closed just before this place. It is kept because the next widget's open command is
  // given it as the preceding one.
  mLastClosed = handler.mLastClosed;
  m3DContainer = handler.GetCurrent3DContainer();
  ISkinWidgetOpenList* const list = handler.GetCurrentOpenList();
  // A transient list does not last beyond the build, so it must not be stored in a state used
  // later. With null, GetCurrentOpenList of the handler that takes the state falls back to that
  // handler itself.
  mOpenList = list == nullptr || list->IsTransientOpenList() || handler.IsTemplateBuild() ? nullptr : list;
  mFont.Assign(handler.GetCurrentFont());
  mTextColor = handler.GetCurrentTextColor();
  // There is no stack for this setting, so it is copied from the base state.
  mLightWidgets = handler.mState.mLightWidgets;
}

// The pointers are kept, not owned, and must stay valid as long as the handler uses them. The log,
// the parser and the skin data may be null; the methods here test them before use. Null resources
// select the process's manager.
CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinData,
                                               GUI::CResourcesManager* resources, ISkinModel* targetModel,
                                               ISkinUI* ownerSkinData, void* ownerContext)
    : mLog(log), mParser(parser), mSkinData(skinData), mOwnerSkinData(ownerSkinData), mOwnerContext(ownerContext),
      mResources(resources != nullptr ? resources : &GUI::CResourcesManager::GetInstance()),
      mFactory(log, parser, skinData != nullptr ? &skinData->GetModel() : nullptr, targetModel),
      mLayoutActivation(true)
{
  if (skinData != nullptr)
    mFactory.SetActionMonitor(skinData);
  // The lists are still empty here, so this just puts the handler and its factory in the starting
  // state.
  Reset();
  // A name already taken is refused and ignored.
  RegisterBuiltInCustomActionTypes(mFactory);
  RegisterElementHandlers();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
  // Frees commands that are still queued when a build was started but Build was never reached.
  Reset();
  // The custom widget types refer to the handler: they go first.
  mCustomWidgetTypes.clear();
}

// In this code type 1 goes with a problem found in the document and type 2 with progress of the
// build. Without a log, messages are dropped.
void CSkinUIElementsHandler::AddMessage(int type, std::string const& text)
{
  if (mLog != nullptr)
    mLog->AddMessage(type, text.c_str(), 0);
}

// The handler owns the command from here on. Build runs the commands in the order they were added,
// so a parent queued before its children is created before them. The widget serves as the key for
// RemoveOpenCommand.
void CSkinUIElementsHandler::AddOpenCommand(GUI::IObject* widget, Core::ICommand* command)
{
  mOpenCommands.emplace_back(widget, command);
}

// Withdraws the first command queued for widget, unrun, so that Build does not try to create a
// widget that is no longer wanted. A widget without an entry is ignored.
void CSkinUIElementsHandler::RemoveOpenCommand(GUI::IObject* widget)
{
  auto const entry = std::find_if(mOpenCommands.begin(), mOpenCommands.end(),
                                  [widget](OpenCommand const& pair) { return pair.first == widget; });
  if (entry == mOpenCommands.end())
    return;
  // The list holds plain pointers, so erasing the entry alone would leak the command.
  delete entry->second;
  mOpenCommands.erase(entry);
}

// Drops the whole build in progress. Queued commands are deleted without being run, and both
// stacks and state go back to those of a handler that has parsed nothing.
void CSkinUIElementsHandler::Reset()
{
  for (OpenCommand& entry : mOpenCommands)
    delete entry.second;
  mOpenCommands.clear();
  for (IPostOpenCommand* command : mPostOpenCommands)
    delete command;
  mPostOpenCommands.clear();
  // These factories, like the cells below, are not owned: clearing the lists forgets them without
  // deleting them.
  mCollectionItemFactories.clear();
  mTopLevelCells.clear();
  mWindowCells.clear();
  mOpeningWindow = nullptr;
  mCells.clear();
  mLevels.clear();
  m3DContainers.clear();
  mFonts.clear();
  mTextColors.clear();
  // A build cut off (an XML error runs no close handler) leaves levels here, among them window
  // controllers owned by the released model.
  mOpenLists.clear();
  mTables.clear();
  mMenus.clear();
  mPopupMenu = nullptr;
  mLastClosed = SWidgetLevel();
  // The fresh state has no root or table cell, so no insertion point of an existing cell is moved.
  SetState(CHandlerState());
  mFactory.Clear();
}

// Makes state the context used while the stacks are empty, and moves its cells back to the
// recorded place. The cells it names must still exist. Entries already on the stacks are left
// alone and go on taking precedence over it.
void CSkinUIElementsHandler::SetState(CHandlerState const& state)
{
  mState = state;
  // Without this, new cells would go wherever the parent's insertion point was left by the last
  // build, not where this state was taken.
  if (mState.mRootCell != nullptr)
    mState.mRootCell->SetInsertAfter(mState.mRootCellSetting);
  if (mState.mTableCell != nullptr)
    mState.mTableCell->SetCurrentRow(mState.mTableCellSetting);
  mLastClosed = mState.mLastClosed;
}

// Reads back the base state with the positions the build has moved since SetState. Passing the
// result to another SetState continues after the cells just built. The tops of the stacks are not
// included, so it suits a moment when the elements have been closed.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetState()
{
  CHandlerState state = mState;
  state.mLastClosed = mLastClosed;
  state.mRootCellSetting = state.mRootCell != nullptr ? state.mRootCell->GetInsertAfter() : nullptr;
  state.mTableCellSetting = state.mTableCell != nullptr ? state.mTableCell->GetCurrentRow() : nullptr;
  return state;
}

// An empty stack is accepted here: in a template build ApplyWindowOptions pushes no list for a
// window.
void CSkinUIElementsHandler::PopOpenList()
{
  if (!mOpenLists.empty())
    mOpenLists.pop_back();
}

void CSkinUIElementsHandler::PopTable()
{
  if (!mTables.empty())
    mTables.pop_back();
}

void CSkinUIElementsHandler::Pop3DContainer()
{
  if (!m3DContainers.empty())
    m3DContainers.pop_back();
}

// Keeps a plain pointer until the end of Build, which detaches the factory from a transient open
// list. The factory must live until then.
void CSkinUIElementsHandler::AddCollectionItemFactory(ISkinCollectionItemFactoryWithOpenList* factory)
{
  if (factory != nullptr)
    mCollectionItemFactories.push_back(factory);
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentCell()
{
  // The fallback applies to an empty stack, not to a null on top of it. A window pushes null,
  // which hides the root cell and makes the window's content start a layout tree of its own.
  return mCells.empty() ? mState.mRootCell : mCells.back();
}

CSkinUIElementsHandler::SWidgetLevel CSkinUIElementsHandler::GetCurrentLevel()
{
  // Returns a copy, so callers can hold the parent level while they push a new one.
  return mLevels.empty() ? mState.mLevel : mLevels.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable()
{
  return mTables.empty() ? mState.mTableCell : mTables.back();
}

void* CSkinUIElementsHandler::GetCurrent3DContainer()
{
  return m3DContainers.empty() ? mState.m3DContainer : m3DContainers.back();
}

// Chooses where open commands go: the innermost open list, else the one from the base state, else
// the handler's own queue, which Build runs.
ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList()
{
  if (!mOpenLists.empty())
    return mOpenLists.back();
  return mState.mOpenList != nullptr ? mState.mOpenList : this;
}

// The stack owns its fonts through pointers, so the reference survives further pushes. It ends
// when its font is popped or, for the base font, changes with the next SetState.
Graphics::CFontDescription const& CSkinUIElementsHandler::GetCurrentFont()
{
  return mFonts.empty() ? mState.mFont : *mFonts.back();
}

int CSkinUIElementsHandler::GetCurrentTextColor()
{
  return mTextColors.empty() ? mState.mTextColor : mTextColors.back();
}

// ---------------------------------------------------------------------------------------------------------
// Build pass

bool CSkinUIElementsHandler::BeginBuild(IConstNamedAttributes const& attributes, bool isTemplate)
{
  // Starts the model of the build. The owner's setting is passed on afterwards, before elements
  // are opened, because ApplyWidgetOptions reads it for each native widget.
  bool const result = mFactory.BeginModel(attributes, isTemplate);
  if (mOwnerSkinData != nullptr && mSkinData != nullptr)
    mSkinData->SetInheritedSetting(mOwnerSkinData->GetInheritedSetting());
  return result;
}

// Finishes the build. The steps depend on their order: cells get their layout, then widgets and
// windows are created, then window areas are charged, and last come the post-open commands, which
// show the windows.
bool CSkinUIElementsHandler::Build()
{
  // The returned result covers the end of the model and the post-open commands. A widget or window
  // that could not be created does not make it false.
  bool result = mFactory.OnModelEnd();
  bool const isTemplate = IsTemplateBuild();
  if (!isTemplate)
  {
    // With mLayoutActivation off the cells stay without layout, which leaves them to the layout
    // that encloses this part.
    if (mState.mRootCell != nullptr)
      mState.mRootCell->EnableLayout(mLayoutActivation);
    // These cells have no parent, so enabling the root cell would not reach them.
    for (Layout::ILayoutCell* cell : mTopLevelCells)
      cell->EnableLayout(mLayoutActivation);
    mTopLevelCells.clear();
  }

  AddMessage(2, "Building widgets...");
  std::vector<OpenCommand> commands;
  // The commands are moved to a local list first. One that queues another command while it runs
  // would otherwise change the vector being walked.
  commands.swap(mOpenCommands);
  for (OpenCommand& entry : commands)
  {
    // A template is never opened, but its commands are owned all the same and are deleted below in
    // both cases.
    if (!isTemplate)
      entry.second->Execute();
    delete entry.second;
  }

  // Must come before the post-open commands. Show of a visible window is among them, and a window
  // that does not fit has to be cut off from its controller first.
  if (!isTemplate)
    BoundWindowsArea();

  AddMessage(2, "Executing Post Open Commands");
  std::vector<IPostOpenCommand*> postOpen;
  postOpen.swap(mPostOpenCommands);
  // The call stands to the left of &&, so a command still runs after an earlier one has failed.
  // With the operands swapped the first failure would skip the rest.
  for (IPostOpenCommand* command : postOpen)
    result = command->Execute() && result;
  // A second loop, so that no command is deleted while others still have to run.
  for (IPostOpenCommand* command : postOpen)
    delete command;

  for (ISkinCollectionItemFactoryWithOpenList* factory : mCollectionItemFactories)
  {
    ISkinWidgetOpenList* const list = factory->GetOpenList();
    // The factory outlives the build but a transient list does not. With null, items created later
    // open their windows at once.
    if (list != nullptr && list->IsTransientOpenList())
      factory->SetOpenList(nullptr);
  }
  mCollectionItemFactories.clear();

  // The windows and the editor as laid out with their content.
  for (SWatchedCell const& watched : mWindowCells)
  {
    // This step reports and resizes nothing. Both sides are printed through the same minimum, so a
    // side within the limit appears unchanged.
    Core::C2DSize const wanted = watched.mCell->GetUnboundedSize();
    if (wanted.mWidth <= Layout::kMaxWindowExtent && wanted.mHeight <= Layout::kMaxWindowExtent)
      continue;
    AddMessage(1, watched.mElement + ": its content asks for " + std::to_string(wanted.mWidth) + " x " +
                      std::to_string(wanted.mHeight) + " pixels, more than " + WindowNoun(watched.mElement.c_str()) +
                      " may have; " + std::to_string(std::min(wanted.mWidth, Layout::kMaxWindowExtent)) + " x " +
                      std::to_string(std::min(wanted.mHeight, Layout::kMaxWindowExtent)) + " is used.");
  }
  mWindowCells.clear();
  return result;
}

// ---------------------------------------------------------------------------------------------------------
// Element operations

bool CSkinUIElementsHandler::PopElement()
{
  // Takes back what opening an element pushed: one font and one text colour from ParseTextStyle
  // and one cell from AddCell. The three stacks must therefore be pushed together. Levels are
  // separate and are taken off by CloseElement.
  if (!mFonts.empty())
    mFonts.pop_back();
  if (!mTextColors.empty())
    mTextColors.pop_back();
  if (!mCells.empty())
    mCells.pop_back();
  return true;
}

// Ends the level of a widget or window and remembers it as the last one closed, which the next
// sibling's open command receives as the widget before it.
bool CSkinUIElementsHandler::CloseElement()
{
  if (mLevels.empty())
  {
    // No level is open at the outermost place, so the preceding widget is again the one that the
    // base state brought along.
    mLastClosed = mState.mLastClosed;
    return true;
  }
  mLastClosed = mLevels.back();
  mLevels.pop_back();
  return true;
}

// Opens a cell without a widget. It pushes a font, a colour and a cell, to be taken off by
// PopElement, and adds no level: widgets inside still belong to the enclosing widget or window.
bool CSkinUIElementsHandler::OpenGroupCell(IConstNamedAttributes const& attributes, int layoutType)
{
  ParseTextStyle(attributes);
  // Read here with default 0 for the constructor and again below with -1, which tells an absent
  // size from a stated 0.
  int width = Containers::GetIntAttribute(attributes, "width", 0);
  int height = Containers::GetIntAttribute(attributes, "height", 0);
  int const margin = Containers::GetIntAttribute(attributes, "margin", 0);
  // The general margin is the default of the two specific ones: margin 4 with h_margin 10 gives 10
  // horizontally and 4 vertically.
  int const hMargin = Containers::GetIntAttribute(attributes, "h_margin", margin);
  int const vMargin = Containers::GetIntAttribute(attributes, "v_margin", margin);
  int const spacing = Containers::GetIntAttribute(attributes, "spacing", 0);

  Layout::CGroupLayoutCell* const cell = new Layout::CGroupLayoutCell(width, height, hMargin, vMargin, spacing, layoutType);
  bool const optionsResult = ParseGroupLayoutAttributes(*cell, attributes);

  // Both sides follow the content unless a size is stated. width="0" counts as stated, since it
  // differs from -1, and turns the automatic width off.
  cell->SetAutoWidth(true);
  cell->SetAutoHeight(true);
  width = Containers::GetIntAttribute(attributes, "width", -1);
  height = Containers::GetIntAttribute(attributes, "height", -1);
  if (width != -1)
    cell->SetAutoWidth(false);
  if (height != -1)
    cell->SetAutoHeight(false);
  cell->SetRequestedSize(Core::C2DSize(width, height));

  // Called before the results are combined. Skipping it after failed options would leave the cell
  // stack one entry short when the element closes.
  bool const added = AddCell(cell, attributes);
  return optionsResult && added;
}

// Puts cell under the current parent and makes it the parent of what follows. A null cell is
// allowed and adds nothing to the layout, but it still takes a place on the stack.
bool CSkinUIElementsHandler::AddCell(Layout::ILayoutCell* cell, IConstNamedAttributes const& attributes)
{
  bool result = true;
  bool const hasParent = !mCells.empty() ? mCells.back() != nullptr : mState.mRootCell != nullptr;
  Layout::IGroupLayoutCell* const parent = GetCurrentCell();
  if (parent != nullptr && cell != nullptr)
  {
    Layout::CLayoutOptions defaults;
    Layout::ILayoutOptions* const options = parent->AddCell(cell, &defaults, 1);
    result = ParseLayoutOptions(options, attributes);
  }
  // The outermost cells of this build are handed to the skin data, also when they sit in a cell of
  // the owner. A nested cell is reached through its parent.
  if (cell != nullptr && (parent == nullptr || parent == mState.mRootCell))
  {
    if (mSkinData != nullptr)
      mSkinData->AddRootCell(cell);
    // Build enables these one by one; cells under the root cell take part in the root's layout
    // instead.
    if (!hasParent)
      mTopLevelCells.push_back(cell);
  }
  // Pushed in every case, because PopElement takes one entry off per element. The entry is null
  // for a window and for a cell that cannot hold others.
  mCells.push_back(dynamic_cast<Layout::IGroupLayoutCell*>(cell));
  return result;
}

// A light widget goes directly into a light parent when there is one. Otherwise, or when the
// element asks for a system widget, it is wrapped in a native adapter that can stand in a window
// or a native parent.
bool CSkinUIElementsHandler::AddWidget(GUI::ILightWidget* widget, IConstNamedAttributes const& attributes,
                                       bool mouseSensitive, Core::C2DSize const& size, bool autoWidth,
                                       bool autoHeight, bool useSize, int host)
{
  // Returns before anything is pushed, so no level exists that would have to be closed.
  if (widget == nullptr)
    return false;
  bool result = true;
  // Taken before the cell and the new level are made: it describes the parent, and the stack is
  // about to change.
  SWidgetLevel const level = GetCurrentLevel();
  if (level.mLightWidget != nullptr && mState.mLightWidgets &&
      !Containers::AttributeEquals(attributes, "system_widget", "true"))
  {
    // Options and cell are both carried out, and only afterwards combined, so a failed option does
    // not leave the stacks out of step.
    bool const options = ApplyLightWidgetOptions(*widget, attributes);
    bool const cell = CreateLightWidgetCell(*widget, attributes, size, autoWidth, autoHeight, useSize) != nullptr;
    level.mLightWidget->AddChild(widget, host == 1 ? 0 : 1);
    if (host == 1 && mSkinData != nullptr)
      mSkinData->AddLightWidget(widget);
    // The window and native widget stay those of the parent, since a light widget lives inside
    // them.
    mLevels.push_back(SWidgetLevel{level.mWindow, level.mWidget, widget});
    result = options && cell;
  }
  else
  {
    GUI::CLightWidgetAdapter* const adapter = new GUI::CLightWidgetAdapter(widget, host);
    if (mSkinData != nullptr)
      mSkinData->AddNativeWidget(adapter);
    bool const options = ApplyWidgetOptions(*adapter, attributes);
    // The adapter's light widget is passed as root, which lets light children of this element be
    // added to it without adapters of their own.
    bool const registered =
        RegisterAdapterWidget(*adapter, adapter->GetLightWidget(), attributes, size, autoWidth, autoHeight, useSize);
    result = options && registered;
  }
  // The attribute can only reverse the default, and only with the exact word: "true" for an
  // insensitive widget, "false" for a sensitive one. Other text keeps the default.
  if (!mouseSensitive)
    widget->SetMouseSensitive(Containers::AttributeEquals(attributes, "mouse_sensitive", "true"));
  else
    widget->SetMouseSensitive(!Containers::AttributeEquals(attributes, "mouse_sensitive", "false"));
  return result;
}

// Queues the creation of window inside the current level. The level must still be that of the
// parent, so this has to run before the window's own level is pushed.
void CSkinUIElementsHandler::QueueOpenCommand(GUI::IWindow* window)
{
  if (IsTemplateBuild() || window == nullptr)
    return;
  SWidgetLevel const level = GetCurrentLevel();
  // Without a level there is nothing to create the window in, so no command is queued.
  if (level.mLightWidget == nullptr && level.mWidget == nullptr && level.mWindow == nullptr)
    return;
  GUI::IChildCreate* const child = dynamic_cast<GUI::IChildCreate*>(window);
  if (child == nullptr)
    return;
  // Just one parent is passed, the innermost kind available: the light widget, else the native
  // widget, else the window.
  Core::TIReturnCommand<bool>* const command =
      level.mLightWidget != nullptr
          ? DataModel::Bindings::CreateOpenCommand(*child, level.mLightWidget, nullptr, nullptr)
          : level.mWidget != nullptr ? DataModel::Bindings::CreateOpenCommand(*child, nullptr, level.mWidget, nullptr)
                                     : DataModel::Bindings::CreateOpenCommand(*child, nullptr, nullptr, level.mWindow);
  if (command == nullptr)
    return;
  // The list takes the command over. The window is the key under which it can be withdrawn.
  GetCurrentOpenList()->AddOpenCommand(window, new COpenCommand(command));
}

// Registers a window and opens its level. Its content forms a layout tree of its own and is
// created inside the window, not inside the element around it.
bool CSkinUIElementsHandler::AddWindow(GUI::IWindow* window, IConstNamedAttributes const& attributes)
{
  if (window == nullptr)
    return false;
  // Taken first, because it decides below whether the window stands inside another window.
  SWidgetLevel const parentLevel = GetCurrentLevel();
  bool const options = ApplyWindowOptions(window, attributes);
  // The null entry stops the content from being added to the surrounding cell, since
  // GetCurrentCell now answers null.
  bool const cell = AddCell(nullptr, attributes);
  // ApplyWindowOptions has already pushed the controller as open list, so outside a template build
  // the command goes to the controller and not to the list of the surrounding elements.
  if (parentLevel.mWindow == nullptr)
    QueueOpenCommand(window);
  // The skin data owns every window, one inside another window too.
  if (mSkinData != nullptr)
    if (GUI::IChildCreate* const child = dynamic_cast<GUI::IChildCreate*>(window))
      mSkinData->AddChildObject(child);
  // Window alone, without widgets, so the first light widget inside gets an adapter.
  mLevels.push_back(SWidgetLevel{window, nullptr, nullptr});
  return options && cell;
}

// Limits a stated width or height and reports the change. Values at or below the limit pass
// unchanged, negative ones included.
int CSkinUIElementsHandler::BoundWindowSide(char const* element, char const* side, int value)
{
  if (value <= Layout::kMaxWindowExtent)
    return value;
  AddMessage(1, std::string(element) + ": a " + side + " of " + std::to_string(value) + " pixels is more than " +
                    WindowNoun(element) + " may have; " + std::to_string(Layout::kMaxWindowExtent) + " is used.");
  return Layout::kMaxWindowExtent;
}

// Notes the outermost cell of a window for the size checks in Build. To be called while that cell
// is the current one, after ApplyWindowOptions has set mOpeningWindow.
void CSkinUIElementsHandler::WatchWindowCell(char const* element)
{
  GUI::CWidgetLayoutCell* const cell = dynamic_cast<GUI::CWidgetLayoutCell*>(GetCurrentCell());
  // SKIN gets no controller. Its extent is still checked in Build, but BoundWindowsArea passes
  // over it.
  CWindowController* const controller = std::strcmp(element, "SKIN") != 0 ? mOpeningWindow : nullptr;
  // Cleared even when the cell is not recorded, so that a later element cannot pick up this
  // window's controller.
  mOpeningWindow = nullptr;
  if (cell != nullptr && cell->GetParent() == nullptr && !IsTemplateBuild())
    mWindowCells.push_back(SWatchedCell{cell, element, controller});
}

void CSkinUIElementsHandler::BoundWindowsArea()
{
  // Sub-skins and collection items charge the account of their owner, so their windows and the
  // owner's share one total.
  ISkinUI* const root = mOwnerSkinData != nullptr ? mOwnerSkinData : mSkinData;
  if (root == nullptr)
    return;
  std::shared_ptr<Core::CSkinAccount> const account = root->GetModel().GetAccount();
  if (account == nullptr)
    return;
  CSkinModel* const model = dynamic_cast<CSkinModel*>(&root->GetModel());
  // Refusals after the build go to the run-time report. A model of another type gives none, and
  // they then stay silent.
  Core::IMessageLog* const report = model != nullptr ? model->GetRunReportLog() : nullptr;
  for (SWatchedCell const& watched : mWindowCells)
  {
    if (watched.mController == nullptr)
      continue;
    // A cell built without layout (a sub-skin's, an item's) has no size yet: its window takes the size its
    // content asks for when it opens.
    Core::C2DSize const laid = watched.mCell->GetSize();
    Core::C2DSize const asked = watched.mCell->GetRequestedSize();
    // Takes the larger of laid-out and requested size, side by side, with the request limited.
    // Laid out 0 x 0 and asking 400 x 300 gives 400 x 300; laid out 500 x 300 and asking 400 x 350
    // gives 500 x 350.
    Core::C2DSize const size(std::max(laid.mWidth, std::min(asked.mWidth, Layout::kMaxWindowExtent)),
                             std::max(laid.mHeight, std::min(asked.mHeight, Layout::kMaxWindowExtent)));
    // Windows are tried in document order against what is left. One that does not fit takes
    // nothing, so a smaller one after it can still be opened.
    if (CWindowAreaCharge::Area(size) <= account->GetWindowsAreaLeft())
    {
      std::shared_ptr<CWindowAreaCharge> const charge = std::make_shared<CWindowAreaCharge>(
          account, watched.mController->GetWindow(), watched.mElement, size, report);
      // Set before layout is enabled below, so the first size that layout produces already has to
      // be granted.
      watched.mCell->SetSizeGrant(charge);
      // A part's build leaves its cells to the enclosing layout, which a window's never joins: it lays out
      // on its own from here, each later size granted like a top-level window's.
      if (!watched.mCell->IsLayoutEnabled())
        watched.mCell->EnableLayout(true);
      // The release command returns the area while the window still exists. Without skin data
      // there is no release to attach it to, so the charge ends at once.
      if (mSkinData != nullptr)
        mSkinData->AddReleaseCommand(new CGiveBackWindowArea(charge));
      else
        charge->GiveBack();
      continue;
    }
    // Never opened: the controller forgets the window, which the skin data still owns.
    watched.mController->Disconnect();
    AddMessage(1, watched.mElement + ": a window of " + std::to_string(size.mWidth) + " x " +
                      std::to_string(size.mHeight) + " pixels would take the skin's windows past " +
                      std::to_string(Core::CSkinAccount::kWindowsAreaPixels) + " pixels in all; it is not opened.");
  }
}

// ---------------------------------------------------------------------------------------------------------
// Common attribute groups

bool CSkinUIElementsHandler::ParseTextStyle(IConstNamedAttributes const& attributes, bool reset)
{
  // Starts from a copy of the enclosing font, so attributes that are not given are inherited. With
  // reset the font starts from the default one instead; the text colour is inherited in both
  // cases.
  std::unique_ptr<Graphics::CFontDescription> font(new Graphics::CFontDescription(GetCurrentFont()));
  if (reset)
    font->Assign(static_cast<Graphics::IFontDescription const&>(Graphics::GetDefaultFontObject()));
  ParseFont(*font, attributes);
  // Pushed together with the colour below, even when no attribute changed them, because PopElement
  // takes one of each.
  mFonts.push_back(std::move(font));

  struct SRGB
  {
    unsigned char mRed;
    unsigned char mGreen;
    unsigned char mBlue;
  };
  int const current = GetCurrentTextColor();
  // The colour is packed with red in the lowest byte: 0xFF8040 has red 0x40, green 0x80 and blue
  // 0xFF. The parts are the fallback when text_color is absent.
  SRGB const fallback{static_cast<unsigned char>(current & 0xFF), static_cast<unsigned char>((current >> 8) & 0xFF),
                      static_cast<unsigned char>((current >> 16) & 0xFF)};
  SRGB const color = Containers::GetColorAttribute(attributes, "text_color", fallback);
  mTextColors.push_back(color.mRed | (color.mGreen << 8) | (color.mBlue << 16));
  return true;
}

// Sets the window up and gives it a controller, which later shows it and collects the open
// commands of its content.
bool CSkinUIElementsHandler::ApplyWindowOptions(GUI::IWindow* window, IConstNamedAttributes const& attributes)
{
  if (window == nullptr)
    return false;
  CWindowController* controller = nullptr;
  bool const result = DataModel::Bindings::ApplyWindowElementOptions(mFactory, *window, attributes, controller);
  // Without a controller nothing has been queued or pushed yet, so the failure leaves the handler
  // as it was.
  if (controller == nullptr)
    return false;
  // Showing is put off to the post-open commands, which Build runs after its open commands and
  // after the area check.
  if (window->IsVisible())
    AddPostOpenCommand(new Core::TReturnCommand<CWindowController, bool>(controller, &CWindowController::Show));
  // From here until PopOpenList, widgets inside the window queue their creation with the
  // controller rather than with the list outside.
  if (!IsTemplateBuild())
    PushOpenList(controller);
  // Left for WatchWindowCell, which ties the controller to the window's cell once that cell has
  // been made.
  mOpeningWindow = controller;
  return result;
}

bool CSkinUIElementsHandler::ParseGroupLayoutAttributes(Layout::CGroupLayoutCell& cell,
                                                        IConstNamedAttributes const& attributes)
{
  bool const cellResult = ParseGroupCellAttributes(cell, attributes);
  cell.SetReflow(Containers::AttributeEquals(attributes, "reflow", "true"));
  char const* const id = attributes.GetValue("id");
  if (!IsNonEmptyText(id))
    return cellResult;
  // The earlier result is passed along, so a failure in the common attributes is not lost when the
  // cell also has an id.
  return DataModel::Bindings::PublishGroupCellProperties(
      GetModel(), id, cell, DataModel::Bindings::ReadLayoutRanges(attributes), cellResult);
}

bool CSkinUIElementsHandler::ParseGroupCellAttributes(Layout::CBaseGroupLayoutCell& cell,
                                                      IConstNamedAttributes const& attributes)
{
  // Content is centred both ways unless a side is named. Unknown words keep the centre without a
  // message.
  Core::Align::EHAlign hAlign = Core::Align::eHCenter;
  Core::Align::EVAlign vAlign = Core::Align::eVCenter;
  if (Containers::AttributeEquals(attributes, "internal_v_align", "top"))
    vAlign = Core::Align::eTop;
  else if (Containers::AttributeEquals(attributes, "internal_v_align", "bottom"))
    vAlign = Core::Align::eBottom;
  if (Containers::AttributeEquals(attributes, "internal_h_align", "left"))
    hAlign = Core::Align::eLeft;
  else if (Containers::AttributeEquals(attributes, "internal_h_align", "right"))
    hAlign = Core::Align::eRight;
  cell.SetInternalAlignment(hAlign, vAlign);
  // Shown unless the value is exactly "false", so an absent or misspelt value leaves the cell
  // displayed.
  cell.SetDisplay(!Containers::AttributeEquals(attributes, "display", "false"));
  cell.SetOffset(Core::C2DVector(Containers::GetIntAttribute(attributes, "h_offset", 0),
                                 Containers::GetIntAttribute(attributes, "v_offset", 0)));
  // -1 stands for an absent bound, here and for the maximum below, so a stated 0 can be told apart
  // from it.
  cell.SetMinimumSize(Core::C2DSize(Containers::GetIntAttribute(attributes, "min_width", -1),
                                    Containers::GetIntAttribute(attributes, "min_height", -1)));
  cell.SetMaximumSize(Core::C2DSize(Containers::GetIntAttribute(attributes, "max_width", -1),
                                    Containers::GetIntAttribute(attributes, "max_height", -1)));
  char const* const id = attributes.GetValue("id");
  // Without an id no other element could refer to the cell's properties, so nothing is published
  // and that counts as success.
  if (!IsNonEmptyText(id))
    return true;
  return DataModel::Bindings::PublishLayoutCellProperties(GetModel(), id, cell,
                                                         DataModel::Bindings::ReadLayoutRanges(attributes));
}

bool CSkinUIElementsHandler::ParseLayoutOptions(Layout::ILayoutOptions* options, IConstNamedAttributes const& attributes)
{
  // There are no options when the parent gave none for the cell. That is not an error.
  if (options == nullptr)
    return true;
  // Other values, or none, leave the alignment that the options already have.
  if (Containers::AttributeEquals(attributes, "h_align", "left"))
    options->SetHAlign(Core::Align::eLeft);
  else if (Containers::AttributeEquals(attributes, "h_align", "right"))
    options->SetHAlign(Core::Align::eRight);
  if (Containers::AttributeEquals(attributes, "v_align", "top"))
    options->SetVAlign(Core::Align::eTop);
  else if (Containers::AttributeEquals(attributes, "v_align", "bottom"))
    options->SetVAlign(Core::Align::eBottom);
  // Set only when the attribute is present, so an element without it keeps the position the
  // options came with.
  if (char const* const hPosition = attributes.GetValue("h_position"))
  {
    int position = 0;
    Core::StrToInt(hPosition, position, 10);
    options->SetHPosition(position);
  }
  if (char const* const vPosition = attributes.GetValue("v_position"))
  {
    int position = 0;
    Core::StrToInt(vPosition, position, 10);
    options->SetVPosition(position);
  }

  // A relative size: a number whose last "%" is its last character.
  auto const relative = [&attributes](char const* name, float& fraction) {
    // "50%" gives 0.5. "50" is not relative and is left to the integer reading elsewhere, and "50%
    // " is rejected because the sign is not last.
    char const* const text = attributes.GetValue(name);
    if (!IsNonEmptyText(text))
      return false;
    char const* const percent = std::strrchr(text, '%');
    if (percent == nullptr || percent[1] != '\0')
      return false;
    double value = 0.0;
    if (Core::StrToDouble(text, value) == 0)
      return false;
    fraction = static_cast<float>(value * 0.01);
    return true;
  };
  // One variable serves both sides. That works because it is read only after a successful call,
  // which has just set it.
  float fraction = 0.0f;
  if (relative("width", fraction))
    options->SetRelativeWidth(fraction);
  if (relative("height", fraction))
    options->SetRelativeHeight(fraction);
  // Unlike the relative sizes this is set in every case, with 0 when the attribute is absent.
  options->SetFlex(Containers::GetFloatAttribute(attributes, "flex", 0.0f));

  char const* const id = attributes.GetValue("id");
  if (!IsNonEmptyText(id))
    return true;
  return DataModel::Bindings::PublishLayoutOptionsProperties(GetModel(), id, *options);
}

// ---------------------------------------------------------------------------------------------------------
// Widget options

GUI::ICursor* CSkinUIElementsHandler::ParseCursor(IConstNamedAttributes const& attributes)
{
  // Returns a cursor that the caller must delete, or null for the default one. Problems are
  // reported and do not fail the element.
  char const* const text = attributes.GetValue("cursor");
  if (!IsNonEmptyText(text))
    return nullptr;
  char const* const system = std::strstr(text, "system::");
  if (system != nullptr)
  {
    std::string const name = system + std::strlen("system::");
    for (SSystemCursor const& cursor : kSystemCursors)
      if (name == cursor.mName)
        return mResources->GetSystemCursor(cursor.mNumber);
    AddMessage(1, "'" + name + "': unknown system cursor. Using default cursor instead.");
    return nullptr;
  }
  // The parser turns the attribute into a path. Without a parser or a path the text itself is
  // tried. The returned array is copied and freed at once.
  char* const path = mParser != nullptr ? mParser->GetAttributeFilePath(attributes, "cursor", nullptr, nullptr) : nullptr;
  std::string const file = path != nullptr ? path : text;
  delete[] path;
  GUI::ICursor* const cursor = mResources->LoadCursor(file.c_str());
  if (cursor == nullptr)
    AddMessage(1, "'" + file + "': could not load cursor. Using default cursor instead.");
  return cursor;
}

// Loads an image, its optional mask and the bitmap for its mouse area. True means that the image
// is loaded and has transparency. An opaque image gives false with image set, so image itself
// tells whether loading worked.
bool CSkinUIElementsHandler::LoadImageWithMasks(IConstNamedAttributes const& attributes,
                                                std::vector<std::string> const& parts, Graphics::ISharedImage*& image,
                                                Graphics::ISharedBitmap*& mouseImage)
{
  // Cleared first, so the caller finds null in both after an early return.
  image = nullptr;
  mouseImage = nullptr;
  if (mParser == nullptr || parts.empty())
    return false;
  // One attribute turns off both mask files, the other two one each. A mask file that is turned
  // off is not even searched for.
  bool const ignoreBoth = Containers::AttributeEquals(attributes, "ignore_mask_files", "true");
  bool const ignoreMask = ignoreBoth || Containers::AttributeEquals(attributes, "ignore_mask_file", "true");
  bool const ignoreMouseMask = ignoreBoth || Containers::AttributeEquals(attributes, "ignore_mouse_mask_file", "true");

  CSkinParser::CNamePartList const base = MakeNameParts(parts);
  char* const imagePath = mParser->FindFileInList(attributes, base);
  if (imagePath == nullptr)
    return false;
  char* maskPath = nullptr;
  if (!ignoreMask)
    maskPath = mParser->FindDerivedFileInList(attributes, base, MakeNameParts({"_mask"}));

  Graphics::CGraphicResourcesManager& graphics = mResources->GetGraphicResources();
  // The files are read where the skin may read, from what the rule opened.
  Graphics::ImageFileReader const reader = [this](char const* path, std::size_t maxBytes, std::string& bytes) {
    // A refused file is treated like one that cannot be read; the difference is not passed on.
    bool refused = false;
    return mParser->ReadFile(path, maxBytes, bytes, false, refused) == System::kReadDone;
  };
  bool transparent = false;
  image = graphics.GetMaskedImage(imagePath, maskPath, &transparent, &reader);

  char* mouseMaskPath = nullptr;
  if (!ignoreMouseMask)
    mouseMaskPath = mParser->FindDerivedFileInList(attributes, base, MakeNameParts({"_mouse", "_mask"}));
  // An own mouse mask wins. Without one a transparent image uses its own alpha, and an opaque
  // image gets no mouse bitmap.
  if (transparent && mouseMaskPath == nullptr)
    mouseImage = graphics.GetAlphaBitmap(imagePath, &reader);
  else if (mouseMaskPath != nullptr)
    mouseImage = graphics.GetBitmap(mouseMaskPath, &reader);
  // The paths are arrays owned here. Those not found are null, for which delete[] does nothing.
  delete[] imagePath;
  delete[] maskPath;
  delete[] mouseMaskPath;
  return image != nullptr && transparent;
}

// The part of the options that comes before drawing mode or buffering, shared by native and light
// widgets. ApplyCommonOptionsTail is the part after it.
bool CSkinUIElementsHandler::ApplyCommonOptionsHead(GUI::IWidgetBase& widget, IConstNamedAttributes const& attributes)
{
  // With no cursor from the attribute the widget keeps the one it has. ParseCursor hands its
  // result over, so it is deleted here.
  if (GUI::ICursor* const cursor = ParseCursor(attributes))
  {
    widget.SetCursor(cursor);
    delete cursor;
  }
  widget.SetVisible(!Containers::AttributeEquals(attributes, "visible", "false"));
  // Set only when present, so that a widget type can have its own default.
  if (attributes.GetValue("auto_focus") != nullptr)
    widget.SetAutoFocus(!Containers::AttributeEquals(attributes, "auto_focus", "false"));
  return true;
}

bool CSkinUIElementsHandler::ApplyCommonOptionsTail(GUI::IWidgetBase& widget, Core::IEnable* enable,
                                                    IConstNamedAttributes const& attributes)
{
  // The result is kept and combined at the end, so the properties are published under the id even
  // when this step fails.
  bool const enabled = ParseEnabled(mFactory, enable, attributes, nullptr);
  char const* const opacity = attributes.GetValue("opacity");
  if (IsNonEmptyText(opacity))
    widget.SetOpacity(static_cast<float>(ReadOpacityAttribute(attributes, "opacity")));
  char const* const id = attributes.GetValue("id");
  if (!IsNonEmptyText(id))
    return enabled;
  return DataModel::Bindings::PublishWidgetProperties(GetModel(), id, widget) && enabled;
}

bool CSkinUIElementsHandler::ApplyWidgetOptions(GUI::CWidget& widget, IConstNamedAttributes const& attributes)
{
  ApplyCommonOptionsHead(widget, attributes);
  // The drawing mode is 2 by default, 1 for "card" and 0 for "none".
  int mode = 2;
  if (Containers::AttributeEquals(attributes, "offscreen_type", "card"))
    mode = 1;
  else if (Containers::AttributeEquals(attributes, "offscreen_type", "none"))
    mode = 0;
  // Either attribute, when present with a value other than "true", overrides offscreen_type:
  // "card" with buffered="false" gives mode 0.
  if ((attributes.GetValue("anti_flicker") != nullptr &&
       !Containers::AttributeEquals(attributes, "anti_flicker", "true")) ||
      (attributes.GetValue("buffered") != nullptr && !Containers::AttributeEquals(attributes, "buffered", "true")))
    mode = 0;
  widget.SetDrawingMode(mode);
  if (mSkinData != nullptr && mSkinData->GetInheritedSetting() >= 2)
    widget.SetRedrawNotification(true);
  return ApplyCommonOptionsTail(widget, &widget, attributes);
}

bool CSkinUIElementsHandler::ApplyLightWidgetOptions(GUI::ILightWidget& widget, IConstNamedAttributes const& attributes)
{
  ApplyCommonOptionsHead(widget, attributes);
  // When both are written, "buffered" decides and "anti_flicker" is ignored. Without either the
  // light widget is unbuffered.
  char const* const buffered =
      attributes.GetValue("buffered") != nullptr ? attributes.GetValue("buffered") : attributes.GetValue("anti_flicker");
  widget.SetBuffered(buffered != nullptr && std::strcmp(buffered, "true") == 0);
  return ApplyCommonOptionsTail(widget, &widget, attributes);
}

// Makes the layout cell of a widget, native or light, and makes it the current cell. TCell is the
// cell type that fits the widget.
template <class TCell, class TWidget>
TCell* CSkinUIElementsHandler::CreateCell(TWidget& widget, IConstNamedAttributes const& attributes,
                                          Core::C2DSize const& size, bool autoWidth, bool autoHeight, bool useSize)
{
  int const layoutType = ReadLayoutType(attributes);
  int const margin = Containers::GetIntAttribute(attributes, "margin", 0);
  int const hMargin = Containers::GetIntAttribute(attributes, "h_margin", margin);
  int const vMargin = Containers::GetIntAttribute(attributes, "v_margin", margin);
  int const spacing = Containers::GetIntAttribute(attributes, "spacing", 0);
  TCell* const cell = new TCell(&widget, hMargin, vMargin, spacing, layoutType);
  cell->SetAutoWidth(autoWidth);
  cell->SetAutoHeight(autoHeight);
  // A size is requested if at least one side is not automatic. The attributes are read afterwards
  // and can still set limits.
  if (!(autoWidth && autoHeight) && useSize)
    cell->SetRequestedSize(size);
  bool result = ParseGroupLayoutAttributes(*cell, attributes);
  // Runs before the earlier result is looked at, so the cell is on the stack whatever happened
  // before.
  result = AddCell(cell, attributes) && result;
  char const* const id = attributes.GetValue("id");
  if (IsNonEmptyText(id))
    result = DataModel::Bindings::PublishCellVisibleProperty(GetModel(), id, *cell) && result;
  // Null reports that a step failed. The cell exists all the same, is in the layout and has to be
  // popped as usual.
  return result ? cell : nullptr;
}

GUI::CWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetCell(GUI::IWidget& widget,
                                                                 IConstNamedAttributes const& attributes,
                                                                 Core::C2DSize const& size, bool autoWidth,
                                                                 bool autoHeight, bool useSize)
{
  return CreateCell<GUI::CWidgetLayoutCell>(widget, attributes, size, autoWidth, autoHeight, useSize);
}

GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateLightWidgetCell(GUI::ILightWidget& widget,
                                                                           IConstNamedAttributes const& attributes,
                                                                           Core::C2DSize const& size, bool autoWidth,
                                                                           bool autoHeight, bool useSize)
{
  return CreateCell<GUI::CLightWidgetLayoutCell>(widget, attributes, size, autoWidth, autoHeight, useSize);
}

// Adds a widget that is native itself. The order matters: its cell and its opening are made while
// the parent is still the current level, and its own level is pushed last.
bool CSkinUIElementsHandler::RegisterNativeWidget(GUI::CWidget& widget, IConstNamedAttributes const& attributes,
                                                  Core::C2DSize const& size, bool autoWidth, bool autoHeight,
                                                  bool useSize)
{
  SWidgetLevel const level = GetCurrentLevel();
  GUI::CWidgetLayoutCell* const cell = CreateWidgetCell(widget, attributes, size, autoWidth, autoHeight, useSize);
  if (cell != nullptr)
    cell->SetReferenceWidget(level.mLightWidget);
  // A widget that already exists needs no open command, and in that case it is not handed to the
  // skin data here.
  if (!widget.IsCreated())
  {
    QueueWidgetOpening(widget);
    if (mSkinData != nullptr)
      mSkinData->AddNativeWidget(&widget);
  }
  // No light widget in this level, so a light child of the widget gets an adapter of its own.
  mLevels.push_back(SWidgetLevel{level.mWindow, &widget, nullptr});
  return cell != nullptr;
}

// The same path for an adapter, whose opening is queued without a test. AddWidget has handed it to
// the skin data before, and its level also carries the light widget inside.
bool CSkinUIElementsHandler::RegisterAdapterWidget(GUI::CWidget& adapter, GUI::ILightWidget* root,
                                                   IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                                                   bool autoWidth, bool autoHeight, bool useSize)
{
  SWidgetLevel const level = GetCurrentLevel();
  GUI::CWidgetLayoutCell* const cell = CreateWidgetCell(adapter, attributes, size, autoWidth, autoHeight, useSize);
  if (cell != nullptr)
    cell->SetReferenceWidget(level.mLightWidget);
  QueueWidgetOpening(adapter);
  mLevels.push_back(SWidgetLevel{level.mWindow, &adapter, root});
  return cell != nullptr;
}

// Queues the creation of a widget in the current level. A template, or a place without a level,
// queues nothing.
void CSkinUIElementsHandler::QueueWidgetOpening(GUI::CWidget& widget)
{
  if (IsTemplateBuild())
    return;
  SWidgetLevel const level = GetCurrentLevel();
  if (level.mLightWidget == nullptr && level.mWidget == nullptr && level.mWindow == nullptr)
    return;
  // One parent is passed, chosen as in QueueOpenCommand. The last argument is the native widget of
  // the sibling closed before, null if there is none.
  Core::TIReturnCommand<bool>* const command = DataModel::Bindings::CreateOpenWidgetCommand(
      widget, level.mLightWidget, level.mLightWidget == nullptr ? level.mWidget : nullptr,
      level.mLightWidget == nullptr && level.mWidget == nullptr ? level.mWindow : nullptr, mLastClosed.mWidget);
  if (command == nullptr)
    return;
  GetCurrentOpenList()->AddOpenCommand(&widget, new COpenCommand(command));
}

// Publishes the control's value under the element's id, with prefix telling several values of one
// element apart. No id means nothing to publish and is a success.
bool CSkinUIElementsHandler::ExposeControlValue(DataModel::Controls::CParamControl& control,
                                                IConstNamedAttributes const& attributes, char const* prefix)
{
  char const* const id = attributes.GetValue("id");
  if (!IsNonEmptyText(id))
    return true;
  return DataModel::Bindings::PublishControlValueProperty(GetModel(), id, prefix != nullptr ? prefix : "", control);
}

// ---------------------------------------------------------------------------------------------------------
// Referenced identifiers and connections

void CSkinUIElementsHandler::RegisterPreParse(char const* name,
                                              bool (CSkinUIElementsHandler::*handler)(IConstNamedAttributes const&))
{
  // The command calls back into this handler, so the handler must exist while the parser runs.
  if (mParser != nullptr)
    mParser->RegisterElementStartHandler(
        name, new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, IConstNamedAttributes const&>(this, handler));
}

// Sets up a pass that builds nothing and just records which model names the document refers to. An
// element that takes an object by id needs its name in one of these lists, under the handler that
// reads its attributes.
void CSkinUIElementsHandler::RegisterPreParseHandlers()
{
  mFactory.RegisterPreParseHandlers();
  for (char const* name : {"TEXT", "TEXT_FIELD", "TEXT_EDIT_BOX", "TOOLTIP"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseStringId);
  for (char const* name :
       {"IMAGE_PARAM_BUTTON", "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH", "IMAGE_PARAM_SLIDER",
        "IMAGE_PARAM_METER", "IMAGE_PARAM_LINEAR_METER", "IMAGE_PARAM_KNOB", "IMAGE_PARAM_MENU_BUTTON",
        "INVISIBLE_PARAM_MENU_BUTTON", "PARAM_TEXT", "PARAM_TEXT_EDIT_BOX", "INVISIBLE_PARAM_BUTTON",
        "PARAM_TEXT_CONTROL", "PARAM_TOOLTIP", "SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseParamId);
  for (char const* name : {"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XY_PARAM_PAD"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseXYZ);
  RegisterPreParse("XY_ZOOM_SELECT_PAD", &CSkinUIElementsHandler::PreParseZoomPad);
  for (char const* name : {"COLOR_SCALE", "RULER"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseParamInfo);
  for (char const* name : {"GRID", "GRID_3D"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseGrid);
  for (char const* name : {"CURVE_GRAPH", "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_OVER_TIME_COLOR_MAP"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseCurve);
  for (char const* name : {"XY_CURVES_GRAPH", "XY_CURVES_3D"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseXYCurves);
  for (char const* name : {"SURFACE_COLORMAP_2DPLOT", "COLOR_SURFACE_3D"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseSurface);
  for (char const* name : {"IMAGE_ACTION_BUTTON", "INVISIBLE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"})
    RegisterPreParse(name, &CSkinUIElementsHandler::PreParseAction);
  RegisterPreParse("MENU_ITEM", &CSkinUIElementsHandler::PreParseMenuItem);
  RegisterPreParse("FILE_SELECT_MENU", &CSkinUIElementsHandler::PreParseFileSelectMenu);
  RegisterPreParse("VIEW_3D", &CSkinUIElementsHandler::PreParseView3D);
  RegisterSubSkinPreParseHandlers();
}

bool CSkinUIElementsHandler::PreParseStringId(IConstNamedAttributes const& attributes)
{
  // The answer is true whether or not the attribute is there, so a missing id does not stop the
  // parse. The other handlers below do the same.
  mFactory.RecordReferencedId(attributes, "string_id");
  return true;
}

bool CSkinUIElementsHandler::PreParseParamId(IConstNamedAttributes const& attributes)
{
  mFactory.RecordReferencedId(attributes, "param_id");
  return true;
}

bool CSkinUIElementsHandler::PreParseXYZ(IConstNamedAttributes const& attributes)
{
  // Shared by elements with two axes and with three, so the z attribute is asked for even where
  // the element has none.
  for (char const* name : {"x_param_id", "y_param_id", "z_param_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseZoomPad(IConstNamedAttributes const& attributes)
{
  for (char const* name :
       {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id", "y_offset_param_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseParamInfo(IConstNamedAttributes const& attributes)
{
  mFactory.RecordReferencedId(attributes, "param_info_id");
  return true;
}

bool CSkinUIElementsHandler::PreParseGrid(IConstNamedAttributes const& attributes)
{
  // GRID and GRID_3D share this handler, in the same way as the pads above.
  for (char const* name : {"x_param_info_id", "y_param_info_id", "z_param_info_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseCurve(IConstNamedAttributes const& attributes)
{
  mFactory.RecordReferencedId(attributes, "curve_id");
  return true;
}

bool CSkinUIElementsHandler::PreParseXYCurves(IConstNamedAttributes const& attributes)
{
  for (char const* name : {"x_curve_id", "y_curve_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseSurface(IConstNamedAttributes const& attributes)
{
  mFactory.RecordReferencedId(attributes, "surface_id");
  return true;
}

bool CSkinUIElementsHandler::PreParseAction(IConstNamedAttributes const& attributes)
{
  // An action can be named by either attribute, so both are recorded.
  for (char const* name : {"action_id", "action"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseMenuItem(IConstNamedAttributes const& attributes)
{
  for (char const* name : {"action_id", "action", "checked_param_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseFileSelectMenu(IConstNamedAttributes const& attributes)
{
  for (char const* name : {"file_path_string_id", "file_name_string_id", "root_path_index_param_id", "checked_param_id"})
    mFactory.RecordReferencedId(attributes, name);
  return true;
}

bool CSkinUIElementsHandler::PreParseView3D(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  // Only a view that keeps its viewpoint refers to these names, and without an id they could not
  // be formed.
  if (!IsNonEmptyText(id) || !Containers::AttributeEquals(attributes, "persistent_viewpoint", "true"))
    return true;
  ISkinModelExposure* const names = mFactory.GetReferencedNames();
  if (names == nullptr)
    return true;
  // The names come from the id, not from attributes: id "cam" records "cam.transform.tx" up to
  // "cam.transform.rz", six in all.
  for (char const* suffix : {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx", ".transform.ry",
                             ".transform.rz"})
    names->AddName((std::string(id) + suffix).c_str());
  return true;
}

// Hands over both halves of a connection: connect waits with the factory's link commands, and
// reset runs when the skin data is released. Either may be null.
template <class TCommands>
void CSkinUIElementsHandler::QueueConnection(TCommands const& commands)
{
  if (commands.connect != nullptr)
    mFactory.AddLinkCommand(commands.connect);
  if (commands.reset == nullptr)
    return;
  // Without skin data nothing would ever run or free the reset command, so it is deleted here.
  if (mSkinData != nullptr)
    mSkinData->AddReleaseCommand(commands.reset);
  else
    delete commands.reset;
}

namespace {

// A null prefix counts as empty. "x_" with "param_id" gives "x_param_id".
std::string PrefixedAttributeName(char const* prefix, char const* name)
{
  return std::string(prefix != nullptr ? prefix : "") + name;
}

} // namespace

// Connects nothing yet: it makes the commands and queues them. The model's not-found string goes
// along beside the id. The temporary attribute name lasts until the whole call has ended.
void CSkinUIElementsHandler::ConnectConstString(Core::TIConnect<DataModel::Objects::IConstCaptureString>& widget,
                                                IConstNamedAttributes const& attributes, char const* prefix)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::IConstCaptureString>(
      &model.GetObjects(), &widget, attributes.GetValue(PrefixedAttributeName(prefix, "string_id").c_str()),
      &model.GetNotFoundString()));
}

void CSkinUIElementsHandler::ConnectString(Core::TIConnect<DataModel::Objects::ICaptureString>& widget,
                                           IConstNamedAttributes const& attributes, char const* prefix)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::ICaptureString>(
      &model.GetObjects(), &widget, attributes.GetValue(PrefixedAttributeName(prefix, "string_id").c_str()),
      &model.GetNotFoundString()));
}

// Takes no prefix and reads "param_id" alone, unlike ConnectParam, which can serve several
// parameters of one element.
void CSkinUIElementsHandler::ConnectConstParam(Core::TIConnect<DataModel::Objects::IConstCaptureParam>& widget,
                                               IConstNamedAttributes const& attributes)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::IConstCaptureParam>(
      &model.GetObjects(), &widget, attributes.GetValue("param_id"), &model.GetNotFoundParam()));
}

void CSkinUIElementsHandler::ConnectParam(Core::TIConnect<DataModel::Objects::ICaptureParam>& widget,
                                          IConstNamedAttributes const& attributes, char const* prefix)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::ICaptureParam>(
      &model.GetObjects(), &widget, attributes.GetValue(PrefixedAttributeName(prefix, "param_id").c_str()),
      &model.GetNotFoundParam()));
}

// The attributes are passed on whole with the prefix, since the called function picks the names it
// needs.
void CSkinUIElementsHandler::ConnectParamInfo(DataModel::Controls::CParamViewerConfig& config,
                                              IConstNamedAttributes const& attributes, char const* prefix)
{
  QueueConnection(
      DataModel::Bindings::CreateParamInfoConnection(GetModel(), config, prefix != nullptr ? prefix : "", attributes));
}

void CSkinUIElementsHandler::ConnectCurve(Core::TIConnect<DataModel::Objects::IConstCaptureCurve>& widget,
                                          IConstNamedAttributes const& attributes, char const* prefix)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::IConstCaptureCurve>(
      &model.GetObjects(), &widget, attributes.GetValue(PrefixedAttributeName(prefix, "curve_id").c_str()),
      &model.GetNotFoundCurve()));
}

void CSkinUIElementsHandler::ConnectSurface(Core::TIConnect<DataModel::Objects::IConstCaptureSurface>& widget,
                                            IConstNamedAttributes const& attributes)
{
  ISkinModel& model = GetModel();
  QueueConnection(DataModel::Bindings::CreateConnectCommands<DataModel::Objects::IConstCaptureSurface>(
      &model.GetObjects(), &widget, attributes.GetValue("surface_id"), &model.GetNotFoundSurface()));
}

// Here too the choice of attributes is left to the called function; the resulting pair is queued
// like the others.
void CSkinUIElementsHandler::ConnectAction(Core::TIConnect<DataModel::Objects::IConstAction>& widget,
                                           IConstNamedAttributes const& attributes)
{
  QueueConnection(DataModel::Bindings::CreateActionConnection(GetModel(), widget, attributes));
}

} // namespace AppEngine
} // namespace Corvel
