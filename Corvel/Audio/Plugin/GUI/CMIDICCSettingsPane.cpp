/*
 * Builds a scrollable table of controls that edit controller assignments in place. BuildContent
 * wraps each value of a setting in a binding, gives the binding to a control, and joins bindings
 * by links, so a change in a master, a learn button or a received message travels along a link
 * into a binding and from there into the setting. Bindings, native controls and links are owned by
 * separate lists, while mRows, mMasters and mUseGlobalBox only point at the controls. ClearContent
 * takes all this apart in a fixed order and runs before each build, on destruction of the window
 * and in the destructor. The output flag has to be set before a build, because it decides the
 * columns and the channel range.
 */
#include "Corvel/Audio/Plugin/GUI/CMIDICCSettingsPane.h"

#include "Corvel/Audio/Plugin/GUI/SetupValueBindings.h"
#include "Corvel/Audio/Plugin/GUI/Private/SetupWindowParts.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/GUI/CCursor.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Layout/CTableLayoutCell.h"
#include "Corvel/Layout/ELayoutType.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::ICaptureParam;
using namespace DataModel::GUIWidgets;
using namespace SetupWindow;

namespace {

// Presents an int getter of the received message as a parameter value, which lets a learn link use
// it as its source.
typedef DataModel::TConstCaptureValueWrapper<IConstMIDICCMessage, DataModel::Objects::IConstParamInfo, CParamInfo, int>
    CMessageBinding;

// Ignores what the sources hold, so the value that exclusiveLearn sends to its destinations is 0,
// which means off for a learn value.
double MuxZero(DataModel::Objects::IMuxValues&)
{
  return 0.0;
}

// The response master's binding: follows every set of the master, also to the same value.
CCaptureParamBinding* BindMaster(CCaptureParam& master)
{
  // The set event takes the place of a change event here. If the master is at 6, one row was then
  // changed to 2 and the master is set to 6 again, the value has not changed, yet the rows are
  // still told. The caller owns the result and must keep it after the master, so that it is
  // deleted first.
  CCaptureParamBinding* const binding = new CCaptureParamBinding(
      &master, &CCaptureParam::GetValue, &CCaptureParam::SetValue, nullptr, nullptr, &master.GetValueSetEvent());
  binding->GetInfoObject().CopyFrom(master.GetInfo());
  return binding;
}

} // namespace

// The qualified GetEventsTarget call fetches the base pane's own target. An unqualified call would
// pick the override in this class, which returns this object, and the target would then be given
// itself.
CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage const& message, ParamList& params,
                                         SettingList& settings, UseGlobalValue* useGlobal)
    : CWidgetEventsTarget(*CScrollablePane::GetEventsTarget()),
      mMessage(message),
      mParams(params),
      mSettings(settings),
      mUseGlobal(useGlobal),
      mOutput(false),
      mHost(NewHost()),
      mNormalFont(Graphics::GetFontManager(), MakeFont(false, false)),
      mBoldFont(Graphics::GetFontManager(), MakeFont(true, false)),
      mMasterFont(Graphics::GetFontManager(), MakeFont(true, true)),
      mUseGlobalLink(nullptr),
      mUseGlobalBox(nullptr)
{
  SetHorizontalLineScroll(5);
  SetVerticalLineScroll(20);
}

CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
  // The scroll pane was given a plain pointer to the host, so it has to let go of it before the
  // host is freed. ClearContent still needs the host, which is why the reset comes last.
  SetContent(nullptr, 0);
  ClearContent();
  mHost.reset();
}

bool CMIDICCSettingsPane::OnCreate(GUI::IWindowCreateEvent const& event)
{
  // The base target handles the event first; building comes after it because BuildContent gives up
  // without a native handle.
  CWidgetEventsTarget::OnCreate(event);
  BuildContent();
  return true;
}

void CMIDICCSettingsPane::OnDestroy(GUI::IEvent const& event)
{
  ClearContent();
  CWidgetEventsTarget::OnDestroy(event);
}

// Takes ownership and returns the same pointer with its own type, so a call can be nested in the
// expression that makes the value. The order of calls matters: whatever a binding refers to must
// be kept before the binding, since ClearContent deletes from the back.
template <class T>
T* CMIDICCSettingsPane::Keep(T* value)
{
  mValues.emplace_back(value);
  return value;
}

// Takes ownership and creates the control inside the host, so that it scrolls with the content.
// The host must already be created. BuildContent sets sizes and value formats before this call,
// and captions, fonts and list items after it.
template <class T>
T* CMIDICCSettingsPane::AddNative(T* control)
{
  mNativeControls.emplace_back(control);
  control->Create(static_cast<GUI::IWidget*>(mHost.get()));
  return control;
}

// Makes the control follow the reversed use-global flag. Without a use-global value nothing is
// bound and the control is left as it is.
void CMIDICCSettingsPane::BindEnabled(GUI::IObject& control)
{
  if (mUseGlobalLink == nullptr || mUseGlobal == nullptr)
    return;
  mUseGlobalLink->AddDestination(Keep(BindEnable(control)));
}

// Can be called again, since it starts by clearing the last build. It returns false without a
// native handle; the message bindings and the learn link made up to that point then stay owned
// until the next ClearContent.
bool CMIDICCSettingsPane::BuildContent()
{
  ClearContent();
  // The minimum also serves as the default: an input row's channel runs from 0 to 16 with default
  // 0, an output row's from 1 to 16 with default 1.
  int const channelMin = mOutput ? 1 : 0;
  CParamInfo const channelInfo = MakeSetupInfo(1, channelMin, 16, channelMin);
  CParamInfo const numberInfo = MakeSetupInfo(1, 0, 127, 65);
  CParamInfo const curveInfo = MakeSetupInfo(1, 0, 12, 6);
  CParamInfo const flagInfo = MakeSetupInfo(0, 0, 1, 0);

  // 1. The message's channel and controller number.
  IConstMIDICCMessage* const message = const_cast<IConstMIDICCMessage*>(&mMessage);
  // The binding takes a pointer that is not const, hence the cast above; only getters and the
  // changed event are used through it. Both message bindings listen to the same event, so one
  // message updates channel and number.
  CMessageBinding* const messageChannel =
      Keep(new CMessageBinding(message, &IConstMIDICCMessage::GetChannel, &message->GetChangedEvent()));
  messageChannel->GetInfoObject().CopyFrom(channelInfo);
  CMessageBinding* const messageNumber =
      Keep(new CMessageBinding(message, &IConstMIDICCMessage::GetControllerNumber, &message->GetChangedEvent()));
  messageNumber->GetInfoObject().CopyFrom(MakeSetupInfo(1, 0, 127, 0));

  // 2. At most one row learns.
  CMultipleCaptureParamLink* const exclusiveLearn = new CMultipleCaptureParamLink;
  mMultipleLinks.emplace_back(exclusiveLearn);
  exclusiveLearn->SetTriggerOnModifyOnly(true);
  exclusiveLearn->SetMuxFunction(&MuxZero);
  exclusiveLearn->Enable(true);

  // 3, 4. Host and main column.
  if (GetNativeHandle() == nullptr)
    return false;
  // The host needs the pane's native window as its parent, and the controls below need the host as
  // theirs, so this comes before any AddNative call.
  mHost->Create(static_cast<GUI::IWidget*>(this));
  SetContent(mHost.get(), 0);
  Layout::CGroupLayoutCell column(0, 0, 15, 5, 15, Layout::eVertical);
  Layout::CLayoutOptions const centred = Aligned(Core::Align::eHCenter, Core::Align::eVCenter);
  Layout::CLayoutOptions const left = Aligned(Core::Align::eLeft, Core::Align::eVCenter);
  Layout::CLayoutOptions const top = Aligned(Core::Align::eHCenter, Core::Align::eTop);

  // 5, 6. "Use global setting".
  mUseGlobalLink = new CMultipleCaptureParamLink;
  mMultipleLinks.emplace_back(mUseGlobalLink);
  // Normalised and reversed, the flag becomes an enable value: on (1) gives 0 and disables the
  // controls, off (0) gives 1 and enables them.
  mUseGlobalLink->SetNormalized(true);
  mUseGlobalLink->SetReverse(true);
  mUseGlobalLink->Enable(true);
  if (mUseGlobal != nullptr)
  {
    CBoolValueBinding* const useGlobal = Keep(BindValue(*mUseGlobal));
    mUseGlobalLink->AddSource(useGlobal);
    Layout::CGroupLayoutCell* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::eHorizontal);
    // This box is not passed to BindEnabled. If it were, switching it on would disable it as well
    // and it could not be switched off again.
    mUseGlobalBox = AddNative(new CGUISysParamCheckBox(useGlobal));
    row->AddCell(NewCell(mUseGlobalBox), &centred, 1);
    row->AddCell(NewLabel(*mHost, "Use global setting", mNormalFont), &centred, 1);
    column.AddCell(row, &left, 1);
  }

  // 7. The table.
  Layout::CTableLayoutCell* const table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
  column.AddCell(table, &centred, 1);
  Layout::CTableLayoutCell::SRowSettings const autoRow;
  // Fills a column that has no control in this row. Cells go into the table in call order, so a
  // left-out cell would shift all later controls of the row one column to the left.
  auto empty = [&]() { table->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical), &centred, 1); };

  // 8. Header row.
  mHeaderColumns.clear();
  table->AddRow(autoRow);
  Graphics::IFont const& normalFont = mNormalFont;
  Graphics::IFont const& boldFont = mBoldFont;
  // Adds one header cell and records its text under the same index. "Enable" with "MIDI" gives
  // "Enable/MIDI"; two null texts give an empty cell and "". The calls below make 11 columns for
  // input and 12 for output, and each parameter row adds the same number.
  auto header = [&](char const* first, char const* second, bool secondNormal) {
    Layout::CGroupLayoutCell* const group = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical);
    std::string text;
    if (first != nullptr)
    {
      group->AddCell(NewLabel(*mHost, first, mBoldFont), &centred, 1);
      text = first;
    }
    if (second != nullptr)
    {
      group->AddCell(NewLabel(*mHost, second, secondNormal ? normalFont : boldFont), &centred, 1);
      text += std::string("/") + second;
    }
    table->AddCell(group, &top, 1);
    mHeaderColumns.push_back(text);
  };
  header("Parameter Name", nullptr, false);
  header(nullptr, nullptr, false);
  if (mOutput)
    header("Enable", "Autom.", false);
  header("Enable", "MIDI", false);
  header("Channel", mOutput ? "(1-16)" : "(0-16)", true);
  header("CC", "(0-127)", true);
  for (int i = 0; i < 3; ++i)
    header(nullptr, nullptr, false);
  header("Control", "Response", false);
  header("Control", "Min", false);
  header("Control", "Max", false);

  auto editBox = [&](ICaptureParam* param) {
    CGUISysParamTextEditBox* const box = new CGUISysParamTextEditBox(param);
    box->GetControl().GetValueToText().SetContent("{value}");
    box->SetSize(Core::C2DSize(30, 20));
    AddNative(box);
    table->AddCell(NewCell(box), &centred, 1);
    BindEnabled(*box);
    return box;
  };
  auto checkBox = [&](ICaptureParam* param) {
    CGUISysParamCheckBox* const box = AddNative(new CGUISysParamCheckBox(param));
    table->AddCell(NewCell(box), &centred, 1);
    BindEnabled(*box);
    return box;
  };
  // Items are added in the order of the curve values, and Update runs once they exist so that the
  // list can show the current one. The output variant only changes the item names; the bound value
  // has the same range.
  auto curveList = [&](ICaptureParam* param) {
    CGUISysParamDropDownList* const list = new CGUISysParamDropDownList(param, false);
    list->SetSize(Core::C2DSize(72, 22));
    AddNative(list);
    list->SetFont(mNormalFont);
    for (int item = 0; item < kCurveCount; ++item)
      list->AddItem(GetResponseItemName(item, mOutput));
    list->Update();
    table->AddCell(NewCell(list), &centred, 1);
    BindEnabled(*list);
    return list;
  };
  // Makes the link from one master to its column; the rows join as destinations later. Triggering
  // on modification only keeps the master's default from being written over the rows' stored
  // values when they join.
  auto masterLink = [&](ICaptureParam* source) {
    CMultipleCaptureParamLink* const link = new CMultipleCaptureParamLink;
    mMultipleLinks.emplace_back(link);
    link->SetTriggerOnModifyOnly(true);
    link->Enable(true);
    link->AddSource(source);
    return link;
  };

  // 9. Empty row, then the masters.
  table->AddRow(autoRow);
  table->AddRow(autoRow);
  GUI::CLightWidgetLayoutCell* const allLabel = NewLabel(*mHost, "All Parameters ", mMasterFont);
  table->AddCell(allLabel, &left, 1);
  empty();
  // A master's value belongs to no setting. It gets its default before a control or link is
  // attached, so this first set reaches no row.
  auto master = [&](CParamInfo const& info) {
    CCaptureParam* const value = Keep(new CCaptureParam);
    value->GetParamInfo().CopyFrom(info);
    value->SetValue(info.GetDefault());
    return value;
  };
  CMultipleCaptureParamLink* automLink = nullptr;
  if (mOutput)
  {
    CCaptureParam* const automMaster = master(flagInfo);
    mMasters.mAutom = checkBox(automMaster);
    automLink = masterLink(automMaster);
  }
  CCaptureParam* const midiMaster = master(flagInfo);
  mMasters.mMidi = checkBox(midiMaster);
  CMultipleCaptureParamLink* const midiLink = masterLink(midiMaster);
  CCaptureParam* const channelMaster = master(channelInfo);
  mMasters.mChannel = editBox(channelMaster);
  CMultipleCaptureParamLink* const channelLink = masterLink(channelMaster);
  // The controller number, "Learn" and the two blank columns have no master; four empty cells
  // bring the curve list under "Response".
  for (int i = 0; i < 4; ++i)
    empty();
  CCaptureParam* const curveMaster = master(curveInfo);
  mMasters.mCurve = curveList(curveMaster);
  // The source is the BindMaster wrapper rather than the master itself, so that setting the same
  // curve again is passed on too.
  CMultipleCaptureParamLink* const curveLink = masterLink(Keep(BindMaster(*curveMaster)));

  // 10. Spacer row.
  Layout::CTableLayoutCell::SRowSettings spacer;
  spacer.mHeight = 5;
  table->AddRow(spacer);

  // 11. Parameter rows.
  GUI::CCursor resizeCursor(GUI::GetSystemCursor(7));
  int const count = std::min(mSettings.GetCount(), mParams.GetCount());
  // The vector gets its full size at once, so the row reference taken in the loop stays valid. A
  // negative count is raised to 0, as it would otherwise turn into a huge size.
  mRows.assign(static_cast<size_t>(std::max(count, 0)), SRow());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting& setting = mSettings.GetItem(i);
    DataModel::Objects::IConstParamInfo const& paramInfo = mParams.GetItem(i).GetInfo();
    SRow& row = mRows[static_cast<size_t>(i)];
    table->AddRow(autoRow);
    // A missing name becomes an empty string, because the "Min " and "Max " names below are built
    // by appending it to a std::string.
    char const* const name = paramInfo.GetName() != nullptr ? paramInfo.GetName() : "";
    table->AddCell(NewLabel(*mHost, name, mNormalFont), &left, 1);
    empty();
    if (mOutput)
    {
      CMIDICCFlagBinding* const autom = Keep(BindAutomationEnabled(setting, flagInfo));
      row.mAutom = checkBox(autom);
      automLink->AddDestination(autom);
    }
    CMIDICCFlagBinding* const midi = Keep(BindMidiEnabled(setting, flagInfo));
    row.mMidi = checkBox(midi);
    midiLink->AddDestination(midi);
    CMIDICCIntBinding* const channel = Keep(BindChannel(setting, channelInfo));
    row.mChannel = editBox(channel);
    channelLink->AddDestination(channel);
    CMIDICCIntBinding* const number = Keep(BindNumber(setting, numberInfo));
    row.mNumber = editBox(number);

    // Learn.
    CCaptureParam* const learn = Keep(new CCaptureParam);
    learn->GetParamInfo().CopyFrom(flagInfo);
    learn->SetValue(0.0);
    row.mLearnValue = learn;
    CGUISysParamCheckBox* const learnBox = new CGUISysParamCheckBox(learn);
    learnBox->SetPushButtonLook(true);
    learnBox->SetSize(Core::C2DSize(60, 25));
    AddNative(learnBox);
    // The caption reaches the native button once it exists.
    learnBox->SetText("Learn");
    table->AddCell(NewCell(learnBox), &centred, 1);
    BindEnabled(*learnBox);
    row.mLearn = learnBox;
    // While learning is on, these two links copy the message into the row: a message on channel 3
    // with controller 74 sets the row to 3 and 74. They write to the bindings the edit boxes use,
    // so the setting changes with them.
    CCaptureParamLink* const channelLearn = new CCaptureParamLink(messageChannel, channel);
    mLearnLinks.emplace_back(channelLearn);
    CCaptureParamLink* const numberLearn = new CCaptureParamLink(messageNumber, number);
    mLearnLinks.emplace_back(numberLearn);
    CMultipleCaptureParamLink* const learnLink = new CMultipleCaptureParamLink;
    mMultipleLinks.emplace_back(learnLink);
    learnLink->AddSource(learn);
    // The learn value drives the enabled state of both links. Unlike mUseGlobalLink this link is
    // not reversed, so on means enabled.
    learnLink->AddDestination(Keep(BindEnable(*channelLearn)));
    learnLink->AddDestination(Keep(BindEnable(*numberLearn)));
    learnLink->Enable(true);
    // Each learn value is both source and destination of the shared link. Switching on row 2 while
    // row 0 learns sends 0 to row 0, whose own learnLink then disables its two message links.
    exclusiveLearn->AddSource(learn);
    exclusiveLearn->AddDestination(learn);

    empty();
    empty();
    CMIDICCIntBinding* const curve = Keep(BindCurve(setting, curveInfo));
    row.mCurve = curveList(curve);
    curveLink->AddDestination(curve);

    // 12. Min and Max.
    for (bool upper : {false, true})
    {
      // Works on a copy of the parameter's info, so range and unit stay those of the parameter and
      // only default and name change. For a parameter from -12 to 12, "Min" defaults to -12 and
      // "Max" to 12.
      CParamInfo info(paramInfo);
      info.SetDefault(upper ? paramInfo.GetMax() : paramInfo.GetMin());
      info.SetName((std::string(upper ? "Max " : "Min ") + name).c_str());
      CMIDICCRangeBinding* const range = Keep(BindRange(setting, upper, info));
      CGUIParamTextControl* const text = new CGUIParamTextControl(range, true);
      char const* const unit = info.GetUnit();
      // The unit is left out of the format when it is null or empty, which avoids a trailing space
      // after the value.
      text->GetTextViewer().GetValueToText().SetContent(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}"
                                                                                            : "{text_value}");
      text->GetTextViewer().GetValueToText().SetValueSuffix(true);
      text->GetTextDrawer().SetFont(mNormalFont);
      text->GetTextDrawer().SetTextFormat(
          Graphics::CTextFormat(Graphics::CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eRight));
      text->GetTextDrawer().SetAutoSize(false, true);
      text->SetSize(Core::C2DSize(70, text->GetSize().mHeight));
      text->SetPixelRange(100);
      text->SetCursor(&resizeCursor);
      // These texts are windowless, so they go into the host's light widget and not through
      // AddNative; ClearContent removes them with mHost->Clear.
      mHost->GetLightWidget()->AddChild(text, 1);
      table->AddCell(new GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Layout::eVertical), &centred, 1);
      BindEnabled(*text);
      (upper ? row.mMax : row.mMin) = text;
    }
  }

  // 13. One layout.
  column.UpdateLayout();
  // The cells have to be measured and placed before the column's size can be given to the host,
  // and the host has its final size before the scrollers are switched on. The column is local: it
  // serves only to place the widgets.
  column.Layout(Core::C2DPoint(0, 0));
  mHost->GetLightWidget()->SetSize(column.GetSize());
  mHost->SetSize(column.GetSize());
  SetVerticalScroller(true);
  SetHorizontalScroller(true);
  return true;
}

// Cuts connections first and deletes afterwards, so that no event reaches an object that is
// already gone. With nothing built it finds empty lists, so repeated calls do no harm.
void CMIDICCSettingsPane::ClearContent()
{
  for (std::unique_ptr<CCaptureParamLink>& link : mLearnLinks)
  {
    link->SetSource(nullptr);
    link->Disconnect();
  }
  for (std::unique_ptr<CMultipleCaptureParamLink>& link : mMultipleLinks)
    link->Disconnect();
  // Bindings leave the events of links and controls before those go.
  typedef DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo> Wrapper;
  // Only values of this wrapper type are disconnected here; for others the cast gives null and
  // they are skipped.
  for (std::unique_ptr<DataModel::Objects::IConstCaptureParam>& value : mValues)
    if (Wrapper* const wrapper = dynamic_cast<Wrapper*>(value.get()))
      wrapper->Disconnect();
  mLearnLinks.clear();
  mMultipleLinks.clear();
  // The link was owned by mMultipleLinks and is gone now; BindEnabled tests this pointer for null.
  mUseGlobalLink = nullptr;
  for (std::unique_ptr<GUI::CWidget>& control : mNativeControls)
    control->Destroy();
  mNativeControls.clear();
  if (mHost)
  {
    // Focus is dropped before the widgets go, so the input manager does not keep pointing at one
    // of them.
    mHost->GetInputManager().SetFocus(nullptr);
    mHost->Clear();
  }
  // Newest first: a binding goes before the value it is bound to.
  while (!mValues.empty())
    mValues.pop_back();
  mUseGlobalBox = nullptr;
  // The rows hold plain pointers to controls deleted above, so they are reset with them.
  // mHeaderColumns is plain text and stays until the next build.
  mMasters = SRow();
  mRows.clear();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
