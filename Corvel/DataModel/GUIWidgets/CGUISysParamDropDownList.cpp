/*
 * Maps a parameter's position, 0 to 1, onto the items of a native pop-up list and back. With n
 * items, item i stands for position i / (n - 1), and filling, selecting and writing share this
 * spacing. A position change reselects an item; with automatic items, a config or text format
 * change refills the list. The handler's mEnabled flag is off during a refill, so selections made
 * by the code are not written to the parameter.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"

#include <cmath>
#include <memory>

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamDropDownList::CGUISysParamDropDownList(Objects::ICaptureParam* param, bool automaticItems)
    : mControl(param),
      mTextViewer(param),
      mRebuildCommand(this, &CGUISysParamDropDownList::RebuildItems),
      mUpdateCommand(this, &CGUISysParamDropDownList::Update),
      mEventsHandler(*this),
      mAutomaticItems(automaticItems)
{
  mControl.GetPositionChangedEvent().AddListener(&mUpdateCommand);
  if (mAutomaticItems)
  {
    mControl.GetConfigChangedEvent().AddListener(&mRebuildCommand);
    mTextViewer.GetValueToText().GetChangedEvent().AddListener(&mRebuildCommand);
  }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
  mControl.GetPositionChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
  mControl.GetConfigChangedEvent().RemoveAllListenersOf(&mRebuildCommand);
  mTextViewer.GetValueToText().GetChangedEvent().RemoveAllListenersOf(&mRebuildCommand);
}

bool CGUISysParamDropDownList::CreateNative(GUI::IWidget* parent)
{
  if (!CDropDownListWidgetBase::CreateNative(parent))
    return false;
  // RebuildItems does nothing without a native handle, so the first fill waits until the list
  // exists.
  if (mAutomaticItems)
    RebuildItems();
  return true;
}

int CGUISysParamDropDownList::ItemOfPosition(int itemsCount, double position)
{
  if (itemsCount <= 0 || !std::isfinite(position))
    return 0;
  const double clamped = position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position);
  // Adding 0.5 before the cast rounds to the nearest item: 5 items at position 0.6 give 4 * 0.6 +
  // 0.5 = 2.9, so item 2.
  return static_cast<int>((itemsCount - 1) * clamped + 0.5);
}

void CGUISysParamDropDownList::PauseItemRebuilds(bool paused)
{
  mRebuildsPaused = paused;
  if (!paused && mRebuildMissed)
    RebuildItems();
}

void CGUISysParamDropDownList::RebuildItems()
{
  if (!mAutomaticItems || GetNativeHandle() == nullptr)
    return;
  // Notes a request that arrives during a pause, and clears the note when this call does the work.
  mRebuildMissed = mRebuildsPaused;
  if (mRebuildsPaused)
    return;
  const bool enabled = mEventsHandler.mEnabled;
  mEventsHandler.mEnabled = false;
  const int count = mControl.GetZoomedPositionsCount();
  if (count < 1)
  {
    mEventsHandler.mEnabled = enabled;
    return;
  }
  RemoveAllItems();
  Objects::CParamDataToText const& toText = mTextViewer.GetValueToText();
  for (int i = 0; i < count; ++i)
  {
    const double position = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    char* formatted = nullptr;
    // + 0.0 turns a -0 of the mapping into 0, which would show as "-0".
    toText.ToText(formatted, mControl.PositionToValue(position) + 0.0);
    // Takes ownership of the array from ToText; a null text still adds an empty item, so that item
    // indexes keep matching positions.
    std::unique_ptr<char[]> text(formatted);
    AddItem(text.get() != nullptr ? text.get() : "");
  }
  SelectItem(ItemOfPosition(count, mControl.GetPosition()));
  mEventsHandler.mEnabled = enabled;
}

void CGUISysParamDropDownList::Update()
{
  const int count = GetItemsCount();
  if (count > 0)
    SelectItem(ItemOfPosition(count, mControl.GetPosition()));
  // Calling this class's Redraw here would lead straight back into Update.
  CDropDownListWidgetBase::Redraw();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnBeginChange()
{
  if (mEnabled)
    mOwner.mControl.BeginCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnItemSelected(int index)
{
  if (!mEnabled)
    return;
  const int count = mOwner.GetItemsCount();
  // An index out of range writes nothing, but the gesture is still ended below.
  if (count > 0 && index >= 0 && index < count)
    mOwner.mControl.SetPosition(count > 1 ? static_cast<double>(index) / (count - 1) : 0.0);
  mOwner.mControl.EndCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnEndChange()
{
  if (mEnabled)
    mOwner.mControl.EndCapture();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
