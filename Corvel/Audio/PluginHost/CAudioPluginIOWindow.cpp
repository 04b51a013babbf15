/*
 * Runs a modal window in which the user sets how many inputs and outputs a hosted processor uses
 * and which strip channel each of them is connected to. The constructor makes the channel lists,
 * captures and listeners. Creating the window then builds the layout around them, and OnDestroy
 * drops the layout and the widgets made for it. Changes go straight into mMap while the window is
 * open, and a changed count makes the rows and lists read the map again. Ok and Cancel only decide
 * what ShowModal returns.
 */
#include "Corvel/Audio/PluginHost/CAudioPluginIOWindow.h"

#include <cstdio>
#include <cstring>

#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/GUI/CDefaultButtonManager.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/Private/CEvents.h"
#include "Corvel/Graphics/CTextFormat.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/ELayoutType.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace IOWindowLayout {

constexpr int kLabelWidth = 120;
constexpr int kCountListWidth = 140;
constexpr int kRowWidth = 140;
constexpr int kListMaxHeight = 420;

Layout::CLayoutOptions Aligned(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign)
{
  Layout::CLayoutOptions options;
  options.SetHAlign(hAlign);
  options.SetVAlign(vAlign);
  return options;
}

GUI::CWidgetLayoutCell* WidgetCell(GUI::IWidget* widget)
{
  // Callers hand the new cell to a parent cell and keep at most a plain pointer to it; OnDestroy
  // deletes the root cell alone.
  return new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::eVertical);
}

// A cell of a fixed height that takes no width.
Layout::CGroupLayoutCell* Spacer(int height)
{
  Layout::CGroupLayoutCell* const cell = new Layout::CGroupLayoutCell(0, height, 0, 0, 0, Layout::eVertical);
  // The cell has no content to take a size from, so the given height must stay fixed.
  cell->SetAutoSize(false);
  return cell;
}

} // namespace IOWindowLayout

CAudioPluginIOWindow::CPostedCommand::CPostedCommand(CAudioPluginIOWindow& owner,
                                                     void (CAudioPluginIOWindow::*function)())
    : mOwner(owner), mCommand(&owner, function)
{
}

// Posts the handler to the thread invoker instead of calling it inside the button's click event,
// because both handlers destroy the window the button belongs to. The invoker gets the address of
// a member, so this object must still exist when the posted command runs.
void CAudioPluginIOWindow::CPostedCommand::Execute()
{
  mOwner.GetThreadInvoker()->Post(&mCommand, 0);
}

CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap* map, Plugin::IAudioProcessor* processor,
                                           int stripInputs, int stripOutputs)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mMap(map),
      mProcessor(processor),
      mStripInputs(stripInputs),
      mStripOutputs(stripOutputs),
      mInputsCount(0),
      mOutputsCount(0),
      mRootCell(nullptr),
      mInputsCountList(nullptr),
      mOutputsCountList(nullptr),
      mInputsCountCapture(map, &DSP::CProcessorIOMap::GetInputsCount, &DSP::CProcessorIOMap::SetInputsCount, nullptr,
                          nullptr, nullptr),
      mOutputsCountCapture(map, &DSP::CProcessorIOMap::GetOutputsCount, &DSP::CProcessorIOMap::SetOutputsCount,
                           nullptr, nullptr, nullptr),
      mInputsCountListener(this, &CAudioPluginIOWindow::OnInputsCountChanged),
      mOutputsCountListener(this, &CAudioPluginIOWindow::OnOutputsCountChanged),
      mOkCommand(*this, &CAudioPluginIOWindow::OnOk),
      mCancelCommand(*this, &CAudioPluginIOWindow::OnCancel),
      mAccepted(false),
      mFilling(false),
      mInputsLabelCell(nullptr),
      mOutputsLabelCell(nullptr),
      mLayoutSizeListener(this, &CAudioPluginIOWindow::FollowLayoutSize)
{
  // Without a processor both counts stay 0: the window then has no channel rows and offers only
  // "Automatic" and 0 as counts.
  if (mProcessor != nullptr)
  {
    DSP::IProcessInfo const& info = mProcessor->GetIOInfo();
    mInputsCount = info.GetInputInfos().GetCount();
    mOutputsCount = info.GetOutputInfos().GetCount();
  }
  // Sized once and indexed by channel from here on. The entries stay null until BuildChannelColumn
  // fills them, and OnDestroy sets them back to null without changing the size.
  mInputRowCells.assign(static_cast<size_t>(mInputsCount), nullptr);
  mInputRowLabels.assign(static_cast<size_t>(mInputsCount), nullptr);
  mOutputRowCells.assign(static_cast<size_t>(mOutputsCount), nullptr);
  for (int i = 0; i < mInputsCount; ++i)
  {
    mInputLists.emplace_back(new GUI::Widgets::CDropDownList);
    // Each list gets its own command carrying its index, so one handler can serve all inputs. The
    // command has to stay alive as long as it is registered with the list's event.
    mInputChannelCommands.emplace_back(new CChannelCommand(
        Core::TArgCommand<CAudioPluginIOWindow, int>(this, &CAudioPluginIOWindow::OnInputChannelSelected), i));
    mInputLists.back()->GetSelectionEvent().AddListener(mInputChannelCommands.back().get());
  }
  for (int i = 0; i < mOutputsCount; ++i)
  {
    mOutputLists.emplace_back(new GUI::Widgets::CDropDownList);
    mOutputChannelCommands.emplace_back(new CChannelCommand(
        Core::TArgCommand<CAudioPluginIOWindow, int>(this, &CAudioPluginIOWindow::OnOutputChannelSelected), i));
    mOutputLists.back()->GetSelectionEvent().AddListener(mOutputChannelCommands.back().get());
  }

  // The range of each capture has as many values as BuildCountRow adds items. For a processor with
  // 2 inputs these are -1, 0, 1 and 2, against "Automatic", "0 Inputs", "1 Input" and "2 Inputs".
  // A negative count stands for automatic.
  for (CCountCapture* capture : {&mInputsCountCapture, &mOutputsCountCapture})
  {
    DataModel::Objects::CParamInfo& info = capture->GetInfoObject();
    info.SetType(DataModel::Objects::kParamTypeInteger);
    info.SetMin(-1.0);
    info.SetMax(capture == &mInputsCountCapture ? mInputsCount : mOutputsCount);
    info.SetDefault(-1.0);
  }
  mInputsCountCapture.GetValueChangedEvent().AddListener(&mInputsCountListener);
  mOutputsCountCapture.GetValueChangedEvent().AddListener(&mOutputsCountListener);

  GetDefaultButtonManager().AddButton(mOkButton);
  mOkButton.GetClickEvent().AddListener(&mOkCommand);
  mCancelButton.GetClickEvent().AddListener(&mCancelCommand);
  SetCloseOnEscape(true);
}

CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
  // Has to come first, while the overrides and members of this class still exist. In a base class
  // destructor, virtual calls would no longer reach OnDestroy here.
  Destroy();
  GetDefaultButtonManager().UnregisterAll();
  mOkButton.GetClickEvent().RemoveAllListenersOf(&mOkCommand);
  mCancelButton.GetClickEvent().RemoveAllListenersOf(&mCancelCommand);
  mInputsCountCapture.GetValueChangedEvent().RemoveAllListenersOf(&mInputsCountListener);
  mOutputsCountCapture.GetValueChangedEvent().RemoveAllListenersOf(&mOutputsCountListener);
  // The events were given raw command pointers, so the listeners are removed before the commands
  // are deleted below.
  for (size_t i = 0; i < mInputLists.size(); ++i)
    mInputLists[i]->GetSelectionEvent().RemoveAllListenersOf(mInputChannelCommands[i].get());
  for (size_t i = 0; i < mOutputLists.size(); ++i)
    mOutputLists[i]->GetSelectionEvent().RemoveAllListenersOf(mOutputChannelCommands[i].get());
  mInputChannelCommands.clear();
  mOutputChannelCommands.clear();
  for (auto& list : mInputLists)
    list->Destroy();
  for (auto& list : mOutputLists)
    list->Destroy();
}

bool CAudioPluginIOWindow::ShowModal(GUI::IWidget* parent, int)
{
  // Cleared on each run, so closing the window by any way other than Ok returns false, even after
  // an earlier run that was accepted.
  mAccepted = false;
  // The cast selects the overload taking a void pointer; a bare nullptr would not say which one is
  // meant.
  const bool created = parent != nullptr ? Create(parent) : Create(static_cast<void*>(nullptr));
  if (!created)
    return false;
  Center();
  SetVisible(true);
  BringToFront();
  RunModal();
  return mAccepted;
}

bool CAudioPluginIOWindow::OnCreate(GUI::IWindowCreateEvent const& event)
{
  CWidgetEventsTarget::OnCreate(event);
  // Runs after the base class has handled the event, since the layout needs the content widget.
  // Creation succeeds even if BuildLayout returns early.
  BuildLayout();
  return true;
}

// A positive fixedWidth sets the width and leaves only the height to the text; zero or less lets
// the text decide both. The returned widget belongs to mOwnedWidgets and is valid until OnDestroy.
GUI::IWidget* CAudioPluginIOWindow::NewLabel(char const* text, bool singleLine, int fixedWidth)
{
  GUI::LightWidgets::CTextLightWidget* const label = new GUI::LightWidgets::CTextLightWidget(true);
  Graphics::CTextDrawer& drawer = label->GetTextDrawer();
  if (singleLine)
    drawer.SetTextFormat(
        Graphics::CTextFormat(Graphics::CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eLeft));
  drawer.SetAutoSize(fixedWidth <= 0, true);
  label->GetTextValue().SetValue(text);
  // Done after the text is set, so that the height kept here is the one measured for that text.
  if (fixedWidth > 0)
    label->SetSize(Core::C2DSize(fixedWidth, label->GetSize().mHeight));
  GUI::CLightWidgetAdapter* const host = new GUI::CLightWidgetAdapter(label, 1);
  mOwnedWidgets.emplace_back(host);
  host->Create(GetContentWidget());
  mLabelHosts.push_back(host);
  return host;
}

Layout::ILayoutCell* CAudioPluginIOWindow::BuildCountRow(char const* label, CCountCapture& capture, int count,
                                                         bool inputs)
{
  Layout::CGroupLayoutCell* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eHorizontal);
  const Layout::CLayoutOptions middle = IOWindowLayout::Aligned(Core::Align::eLeft, Core::Align::eVCenter);
  row->AddCell(IOWindowLayout::WidgetCell(NewLabel(label, true, IOWindowLayout::kLabelWidth)), &middle, 1);

  DataModel::GUIWidgets::CGUISysParamDropDownList* const list =
      new DataModel::GUIWidgets::CGUISysParamDropDownList(&capture, false);
  mOwnedWidgets.emplace_back(list);
  list->Create(GetContentWidget());
  list->SetSize(Core::C2DSize(IOWindowLayout::kCountListWidth, list->GetSize().mHeight));
  char text[64];
  const int current = inputs ? mMap->GetInputsCount() : mMap->GetOutputsCount();
  // The number in use is shown only while the map is on automatic, where the processor's current
  // configuration tells what automatic led to. With 2 inputs in use the item reads "Automatic
  // (2)"; with an explicit count it is plain "Automatic".
  if (current >= 0)
    list->AddItem("Automatic");
  else
  {
    int inUse = 0;
    if (mProcessor != nullptr)
    {
      DSP::IIOConfiguration const& configuration = mProcessor->GetIOConfiguration();
      inUse = inputs ? configuration.GetInputInfos().GetCount() : configuration.GetOutputInfos().GetCount();
    }
    std::snprintf(text, sizeof(text), "Automatic (%d)", inUse);
    list->AddItem(text);
  }
  for (int k = 0; k <= count; ++k)
  {
    std::snprintf(text, sizeof(text), inputs ? "%d Inputs" : "%d Outputs", k);
    // Cuts the plural s off the last position: "1 Inputs" becomes "1 Input".
    if (k == 1)
      text[std::strlen(text) - 1] = '\0';
    list->AddItem(text);
  }
  list->Update();
  (inputs ? mInputsCountList : mOutputsCountList) = list;
  row->AddCell(IOWindowLayout::WidgetCell(list), &middle, 1);
  return row;
}

Layout::ILayoutCell* CAudioPluginIOWindow::BuildChannelColumn(char const* label, bool inputs)
{
  Layout::CGroupLayoutCell* const column = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical);
  GUI::IWidget* const labelHost = NewLabel(label, false, 0);
  GUI::CWidgetLayoutCell* const labelCell = IOWindowLayout::WidgetCell(labelHost);
  // UpdateChannelsDisplay can hide this label too, so its cell keeps the measured size for the
  // same reason as the row cells below.
  labelCell->SetRequestedSize(labelHost->GetSize());
  column->AddCell(labelCell, nullptr, 1);
  (inputs ? mInputsLabelCell : mOutputsLabelCell) = labelCell;

  Layout::CGroupLayoutCell* const list = new Layout::CGroupLayoutCell(0, 0, 4, 4, 0, Layout::eVertical);
  list->SetReflow(true);
  list->SetMaximumSize(Core::C2DSize(-1, IOWindowLayout::kListMaxHeight));
  column->AddCell(list, nullptr, 1);

  const int count = inputs ? mInputsCount : mOutputsCount;
  const Layout::CLayoutOptions middle = IOWindowLayout::Aligned(Core::Align::eLeft, Core::Align::eVCenter);
  Layout::CLayoutOptions rest = middle;
  rest.SetFlex(1.0f);
  for (int i = 0; i < count; ++i)
  {
    Layout::CGroupLayoutCell* const row =
        new Layout::CGroupLayoutCell(IOWindowLayout::kRowWidth, 0, 0, 0, 1, Layout::eHorizontal);
    // The row keeps kRowWidth while its height follows its content. The number label takes its own
    // width, and the list, with a flex of 1, gets what remains.
    row->SetAutoWidth(false);
    row->SetAutoHeight(true);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d.", i + 1);
    // The cells keep the widgets' own sizes: a row hidden at the first layout is measured only when it is
    // shown, after the hidden layout shrank its widgets.
    GUI::IWidget* const rowLabel = NewLabel(text, true, 0);
    GUI::CWidgetLayoutCell* const labelCell = IOWindowLayout::WidgetCell(rowLabel);
    labelCell->SetRequestedSize(rowLabel->GetSize());
    row->AddCell(labelCell, &middle, 1);
    GUI::Widgets::CDropDownList& channelList =
        inputs ? *mInputLists[static_cast<size_t>(i)] : *mOutputLists[static_cast<size_t>(i)];
    // The list object dates from the constructor and is only given its place in the window here.
    // It is not in mOwnedWidgets, so OnDestroy leaves it alone and the destructor destroys it.
    channelList.Create(GetContentWidget());
    channelList.SetVisible(true);
    GUI::CWidgetLayoutCell* const listCell = IOWindowLayout::WidgetCell(&channelList);
    listCell->SetRequestedSize(channelList.GetSize());
    row->AddCell(listCell, &rest, 1);
    list->AddCell(row, nullptr, 1);
    if (inputs)
    {
      mInputRowCells[static_cast<size_t>(i)] = row;
      mInputRowLabels[static_cast<size_t>(i)] = rowLabel;
    }
    else
      mOutputRowCells[static_cast<size_t>(i)] = row;
  }
  return column;
}

void CAudioPluginIOWindow::BuildLayout()
{
  GUI::IWidget* const content = GetContentWidget();
  // Later steps use mMap without a check, so nothing is built without one. mRootCell then stays
  // null, which FollowLayoutSize and OnDestroy allow for.
  if (content == nullptr || mMap == nullptr)
    return;
  GUI::CWidgetLayoutCell* const root = new GUI::CWidgetLayoutCell(content, 15, 10, 4, Layout::eVertical);
  root->SetAutoSize(true);
  // Kept off while cells are added, so that no notifications come from a half-built tree.
  root->EnableNotifications(false);
  mRootCell = root;

  const Layout::CLayoutOptions centred = IOWindowLayout::Aligned(Core::Align::eHCenter, Core::Align::eVCenter);
  root->AddCell(BuildCountRow("Audio Inputs:", mInputsCountCapture, mInputsCount, true), &centred, 1);
  root->AddCell(BuildCountRow("Audio Outputs:", mOutputsCountCapture, mOutputsCount, false), &centred, 1);
  root->AddCell(IOWindowLayout::Spacer(8), nullptr, 1);

  Layout::CGroupLayoutCell* const channels = new Layout::CGroupLayoutCell(0, 0, 0, 0, 4, Layout::eHorizontal);
  const Layout::CLayoutOptions top = IOWindowLayout::Aligned(Core::Align::eHCenter, Core::Align::eTop);
  channels->AddCell(BuildChannelColumn("Input Channels", true), &top, 1);
  channels->AddCell(BuildChannelColumn("Output Channels", false), &top, 1);
  root->AddCell(channels, &centred, 1);
  // Rows beyond the current counts are hidden before the first layout, so the window opens at the
  // size of the visible ones.
  UpdateChannelsDisplay();
  FillChannelLists();

  root->AddCell(IOWindowLayout::Spacer(4), nullptr, 1);
  Layout::CGroupLayoutCell* const buttons = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eHorizontal);
  mOkButton.Create(content);
  mOkButton.SetText("Ok");
  buttons->AddCell(IOWindowLayout::WidgetCell(&mOkButton), nullptr, 1);
  GetDefaultButtonManager().SetDefaultButton(&mOkButton);
  mCancelButton.Create(content);
  mCancelButton.SetText("Cancel");
  buttons->AddCell(IOWindowLayout::WidgetCell(&mCancelButton), nullptr, 1);
  const Layout::CLayoutOptions right = IOWindowLayout::Aligned(Core::Align::eRight, Core::Align::eVCenter);
  root->AddCell(buttons, &right, 1);

  root->EnableNotifications(true);
  root->Layout(Core::C2DPoint(0, 0));
  // The listener is added only after the first layout, so the window takes over that first size by
  // an explicit call. Later size changes, such as rows being shown or hidden, arrive through the
  // listener.
  FollowLayoutSize();
  root->GetSizeChangedEvent().AddListener(&mLayoutSizeListener);
  root->EnableLayout(true);
}

void CAudioPluginIOWindow::FollowLayoutSize()
{
  if (mRootCell != nullptr)
    SetSize(mRootCell->GetSize());
}

// Cells go before widgets, because the cells refer to the widgets. A second call finds a null root
// and empty widget lists, so apart from the base class call it changes nothing.
void CAudioPluginIOWindow::OnDestroy(GUI::IEvent const& event)
{
  CWidgetEventsTarget::OnDestroy(event);
  if (mRootCell != nullptr)
  {
    mRootCell->GetSizeChangedEvent().RemoveAllListenersOf(&mLayoutSizeListener);
    delete mRootCell;
    mRootCell = nullptr;
  }
  mInputsLabelCell = nullptr;
  mOutputsLabelCell = nullptr;
  // Only the entries are reset, not the vectors, so indexing by channel stays valid and
  // UpdateChannelsDisplay skips the null cells.
  for (Layout::ILayoutCell*& cell : mInputRowCells)
    cell = nullptr;
  for (Layout::ILayoutCell*& cell : mOutputRowCells)
    cell = nullptr;
  for (GUI::IWidget*& label : mInputRowLabels)
    label = nullptr;
  mInputsCountList = nullptr;
  mOutputsCountList = nullptr;
  mLabelHosts.clear();
  // Every widget is destroyed while all of the objects still exist; clearing the vector then
  // deletes them.
  for (auto& widget : mOwnedWidgets)
    widget->Destroy();
  mOwnedWidgets.clear();
}

void CAudioPluginIOWindow::OnNativeDestroy(GUI::INativeEvent& event)
{
  // Wraps the native event so that this class's teardown runs before CWindow handles the
  // destruction.
  OnDestroy(GUI::Private::CEvent(&event));
  CWindow::OnNativeDestroy(event);
}

// Requires 0 <= input < mInputsCount. Returns null before the layout is built and after OnDestroy.
GUI::IWidget* CAudioPluginIOWindow::GetInputRowLabel(int input) const
{
  return mInputRowLabels[static_cast<size_t>(input)];
}

// Shows the first rows up to the map's count: with 2 of 4 inputs, rows 0 and 1 stay visible. On
// automatic the count is negative, so no index is below it and all rows are hidden along with the
// column label. Requires mMap.
void CAudioPluginIOWindow::UpdateChannelsDisplay()
{
  const int inputs = mMap->GetInputsCount();
  if (mInputsLabelCell != nullptr)
    mInputsLabelCell->SetDisplay(inputs >= 1);
  for (int i = 0; i < mInputsCount; ++i)
    if (Layout::ILayoutCell* const row = mInputRowCells[static_cast<size_t>(i)])
      row->SetDisplay(i < inputs);
  const int outputs = mMap->GetOutputsCount();
  if (mOutputsLabelCell != nullptr)
    mOutputsLabelCell->SetDisplay(outputs >= 1);
  for (int i = 0; i < mOutputsCount; ++i)
    if (Layout::ILayoutCell* const row = mOutputRowCells[static_cast<size_t>(i)])
      row->SetDisplay(i < outputs);
}

// Rebuilds each list from the strip's channel count and selects what the map holds. Item 0 is
// "None" and item k is channel k - 1, so channel 1 selects item 2, "Channel 2". A channel the
// strip lacks shows as "None" while the map keeps its value: with 2 strip channels, channel 5
// gives item 6, which is outside the 3 items.
void CAudioPluginIOWindow::FillChannelLists()
{
  // While this is set, the selection handlers return at once, so that refilling a list cannot
  // write a passing selection into the map.
  mFilling = true;
  for (int side = 0; side < 2; ++side)
  {
    const bool inputs = side == 0;
    auto& lists = inputs ? mInputLists : mOutputLists;
    const int strip = inputs ? mStripInputs : mStripOutputs;
    for (size_t i = 0; i < lists.size(); ++i)
    {
      GUI::Widgets::CDropDownList& list = *lists[i];
      list.RemoveAllItems();
      list.AddItem("None");
      char text[32];
      for (int k = 1; k <= strip; ++k)
      {
        std::snprintf(text, sizeof(text), "Channel %d", k);
        list.AddItem(text);
      }
      const int channel = inputs ? mMap->GetInputChannel(static_cast<int>(i))
                                 : mMap->GetOutputChannel(static_cast<int>(i));
      const int item = channel + 1;
      list.SelectItem(item >= 0 && item < list.GetItemsCount() ? item : 0);
    }
  }
  mFilling = false;
}

// A new count changes which rows are visible, and the map may answer differently for the channels,
// so both are read again. Both sides are refreshed, whichever count changed.
void CAudioPluginIOWindow::OnInputsCountChanged()
{
  UpdateChannelsDisplay();
  FillChannelLists();
}

void CAudioPluginIOWindow::OnOutputsCountChanged()
{
  UpdateChannelsDisplay();
  FillChannelLists();
}

void CAudioPluginIOWindow::OnInputChannelSelected(int input)
{
  if (mFilling)
    return;
  // Reverses the offset used in FillChannelLists: item 0, "None", stores -1 and item 3 stores
  // channel 2.
  mMap->SetInputChannel(input, mInputLists[static_cast<size_t>(input)]->GetSelectedItem() - 1);
}

void CAudioPluginIOWindow::OnOutputChannelSelected(int output)
{
  if (mFilling)
    return;
  mMap->SetOutputChannel(output, mOutputLists[static_cast<size_t>(output)]->GetSelectedItem() - 1);
}

void CAudioPluginIOWindow::OnOk()
{
  // Set before the window goes away, because ShowModal reads it as soon as RunModal returns.
  mAccepted = true;
  DestroyAfterDispatch();
}

void CAudioPluginIOWindow::OnCancel()
{
  mAccepted = false;
  DestroyAfterDispatch();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
