/*
 * Builds, wires and tears down a window whose widgets each show one named value binding. The
 * constructor registers the bindings once; BuildContent looks them up by name, makes a widget for
 * each and attaches the window's commands to their capture events. A gesture thus travels from the
 * binding's begin and end events to the edit bracket and the touched event, while the value goes
 * through the binding itself. ClearContent reverses a build and has to run before the bindings are
 * released, since widgets and listeners refer to them.
 */
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"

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

using DataModel::Objects::CParamInfo;
using DataModel::Objects::ICaptureParam;
using namespace SetupWindow;

// The events target is asked from CWindow by name, because this class's own GetEventsTarget
// returns the object itself.
CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage const& message,
                                               DataModel::Objects::IConstParamInfo const& paramInfo,
                                               Core::ICapture& editBracket, bool output)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mSetting(setting),
      mMessage(message),
      mParamInfo(paramInfo),
      mEditBracket(editBracket),
      mOutput(output),
      mRegistry(nullptr, nullptr, &mLog),
      mLearner(message, setting, false),
      mHost(NewHost()),
      mNormalFont(Graphics::GetFontManager(), MakeFont(false, false)),
      mBoldFont(Graphics::GetFontManager(), MakeFont(true, false)),
      mBeginEditCommand(this, &CGUIControlSetupDialog::BeginEdit),
      mEndEditCommand(this, &CGUIControlSetupDialog::EndEdit),
      mTouchedCommand(this, &CGUIControlSetupDialog::NotifyTouched)
{
  RegisterBindings();
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
  mLearner.Enable(false);
  // The controls go while the bindings they show still exist.
  Destroy();
  // Covers a window that was never created. After a normal close the lists are already empty and
  // the call changes nothing.
  ClearContent();
  // The "learn" binding refers to mLearner, which is declared after mRegistry and so is destroyed
  // before it. Releasing the bindings here keeps them from outliving the learner.
  mRegistry.ReleaseObjects();
  mHost.reset();
}

// The bounds given here appear again as text in the header row, such as "(0-127)", so a changed
// range needs a changed title.
void CGUIControlSetupDialog::RegisterBindings()
{
  // An output control needs a channel from 1 to 16; otherwise 0 is accepted too.
  int const channelMin = mOutput ? 1 : 0;
  if (mOutput)
    mRegistry.AddParamWrapper("automationEnabled", BindAutomationEnabled(mSetting, MakeSetupInfo(0, 0, 1, 0)),
                              nullptr, 1);
  mRegistry.AddParamWrapper("midiEnabled", BindMidiEnabled(mSetting, MakeSetupInfo(0, 0, 1, 0)), nullptr, 1);
  mRegistry.AddParamWrapper("channel", BindChannel(mSetting, MakeSetupInfo(1, channelMin, 16, channelMin)), nullptr,
                            1);
  mRegistry.AddParamWrapper("number", BindNumber(mSetting, MakeSetupInfo(1, 0, 127, 65)), nullptr, 1);
  mRegistry.AddParamWrapper("curve", BindCurve(mSetting, MakeSetupInfo(1, 0, 12, 6)), nullptr, 1);
  // Works on copies because only the default differs: a parameter from -60 to 12 gets -60 as the
  // default of "min" and 12 as that of "max", both with the full range.
  CParamInfo minInfo(mParamInfo);
  minInfo.SetDefault(mParamInfo.GetMin());
  mRegistry.AddParamWrapper("min", BindRange(mSetting, false, minInfo), nullptr, 1);
  CParamInfo maxInfo(mParamInfo);
  maxInfo.SetDefault(mParamInfo.GetMax());
  mRegistry.AddParamWrapper("max", BindRange(mSetting, true, maxInfo), nullptr, 1);
  mRegistry.AddParamWrapper("learn", BindEnable(mLearner), nullptr, 1);
}

bool CGUIControlSetupDialog::CreateNative(void* parentWindow)
{
  return CreateDialogPanel(parentWindow);
}

bool CGUIControlSetupDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  SetCloseOnEscape(true);
  CWidgetEventsTarget::OnCreate(event);
  return BuildContent();
}

void CGUIControlSetupDialog::OnDestroy(GUI::IEvent const& event)
{
  CWidgetEventsTarget::OnDestroy(event);
  ClearContent();
}

void CGUIControlSetupDialog::OnNativeDestroy(GUI::INativeEvent& event)
{
  // Clears before CWindow handles the end of the panel. If OnDestroy has run already, or runs
  // later, the second clearing finds nothing left to do.
  ClearContent();
  CWindow::OnNativeDestroy(event);
}

// Expects empty control lists, as the constructor or ClearContent leaves them, because it only
// appends to them.
bool CGUIControlSetupDialog::BuildContent()
{
  std::string title = "\"";
  title += mParamInfo.GetName() != nullptr ? mParamInfo.GetName() : "";
  title += "\" - MIDI & Automation Setttings";
  SetTitle(title.c_str());
  GUI::IWidget* const content = GetContentWidget();
  if (content == nullptr)
    return false;

  mHost->Create(content);
  // Cleared here and not in ClearContent, so the titles of the last build can still be read after
  // the window closed.
  mHeaderColumns.clear();

  // The cell tree lives only for this call; it gives the widgets their positions and is not kept
  // for a later layout.
  std::unique_ptr<GUI::CWidgetLayoutCell> outer(new GUI::CWidgetLayoutCell(content, 0, 0, 0, Layout::eVertical));
  outer->SetAutoSize(true);
  GUI::CWidgetLayoutCell* const hostCell = new GUI::CWidgetLayoutCell(mHost.get(), 10, 10, 0, Layout::eVertical);
  hostCell->SetAutoSize(true);
  Layout::CLayoutOptions const centred = Aligned(Core::Align::eHCenter, Core::Align::eVCenter);
  outer->AddCell(hostCell, &centred, 1);
  Layout::CTableLayoutCell* const table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
  hostCell->AddCell(table, &centred, 1);

  // Header row.
  table->AddRow(Layout::CTableLayoutCell::SRowSettings());
  Layout::CLayoutOptions const top = Aligned(Core::Align::eHCenter, Core::Align::eTop);
  // Adds one title cell and records its text: "Enable" and "Autom." are stored as "Enable/Autom.".
  // Null lines are skipped, so two nulls give an empty cell and "".
  auto header = [&](char const* first, char const* second) {
    Layout::CGroupLayoutCell* const group = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical);
    std::string column;
    for (char const* text : {first, second})
    {
      if (text == nullptr)
        continue;
      group->AddCell(NewLabel(*mHost, text, mBoldFont), &centred, 1);
      column += column.empty() ? text : std::string("/") + text;
    }
    table->AddCell(group, &top, 1);
    mHeaderColumns.push_back(column);
  };
  if (mOutput)
    header("Enable", "Autom.");
  header("Enable", "MIDI");
  header("Channel", mOutput ? "(1-16)" : "(0-16)");
  header("CC", "(0-127)");
  // These untitled columns stand over the Learn button and the two empty cells after it. Cells go
  // into the table by order alone, so both rows need the same count: ten for an output control,
  // nine otherwise.
  for (int i = 0; i < 3; ++i)
    header(nullptr, nullptr);
  header("Control", "Response");
  header("Control", "Min");
  header("Control", "Max");

  // Control row.
  table->AddRow(Layout::CTableLayoutCell::SRowSettings());
  auto find = [&](char const* name) { return FindSetupParam(mRegistry, name, true); };
  // Takes ownership of the widget first, then creates it in the host, which must itself exist by
  // now. The parameter is only noted here; its listeners are attached once the row is complete.
  auto addNative = [&](char const* name, ICaptureParam* param, GUI::CWidget* widget) {
    mNativeControls.emplace_back(widget);
    widget->Create(mHost.get());
    table->AddCell(NewCell(widget), &centred, 1);
    mControls.push_back(SControl{name, widget, nullptr});
    mListened.push_back(param);
  };
  auto checkBox = [&](char const* name) {
    if (ICaptureParam* const param = find(name))
      addNative(name, param, new DataModel::GUIWidgets::CGUISysParamCheckBox(param));
  };
  auto editBox = [&](char const* name) {
    if (ICaptureParam* const param = find(name))
    {
      DataModel::GUIWidgets::CGUISysParamTextEditBox* const box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(param);
      box->GetControl().GetValueToText().SetContent("{value}");
      box->SetSize(Core::C2DSize(30, 20));
      addNative(name, param, box);
    }
  };
  if (mOutput)
    checkBox("automationEnabled");
  checkBox("midiEnabled");
  editBox("channel");
  editBox("number");
  if (ICaptureParam* const learn = find("learn"))
  {
    DataModel::GUIWidgets::CGUISysParamCheckBox* const box = new DataModel::GUIWidgets::CGUISysParamCheckBox(learn);
    box->SetPushButtonLook(true);
    box->SetSize(Core::C2DSize(60, 25));
    addNative("learn", learn, box);
    // The caption reaches the native button once it exists.
    box->SetText("Learn");
  }
  for (int i = 0; i < 2; ++i)
    table->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical), &centred, 1);
  if (ICaptureParam* const curve = find("curve"))
  {
    DataModel::GUIWidgets::CGUISysParamDropDownList* const list =
        new DataModel::GUIWidgets::CGUISysParamDropDownList(curve, false);
    list->SetSize(Core::C2DSize(72, 22));
    // The list is created before its items are added, and Update runs when it is full.
    addNative("curve", curve, list);
    list->SetFont(mNormalFont);
    for (int item = 0; item < kCurveCount; ++item)
      list->AddItem(GetResponseItemName(item, mOutput));
    list->Update();
  }
  GUI::CCursor resizeCursor(GUI::GetSystemCursor(7));
  // Unlike the controls before, these two are light widgets owned by the host. They stay out of
  // mNativeControls and are recorded without a native pointer.
  for (char const* name : {"min", "max"})
  {
    ICaptureParam* const param = find(name);
    if (param == nullptr)
      continue;
    DataModel::GUIWidgets::CGUIParamTextControl* const text = new DataModel::GUIWidgets::CGUIParamTextControl(param, true);
    // A null or empty unit also drops the space before it: "dB" gives "{text_value} {unit}", no
    // unit gives "{text_value}".
    char const* const unit = param->GetInfo().GetUnit();
    text->GetTextViewer().GetValueToText().SetContent(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}"
                                                                                          : "{text_value}");
    text->GetTextViewer().GetValueToText().SetValueSuffix(true);
    text->GetTextDrawer().SetFont(mNormalFont);
    text->GetTextDrawer().SetTextFormat(
        Graphics::CTextFormat(Graphics::CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eRight));
    text->GetTextDrawer().SetAutoSize(false, true);
    // Only the width is fixed. The height is the one the drawer settled on, so font, format and
    // auto-size have to be set before this line.
    text->SetSize(Core::C2DSize(70, text->GetSize().mHeight));
    text->SetPixelRange(100);
    text->SetCursor(&resizeCursor);
    mHost->GetLightWidget()->AddChild(text, 1);
    table->AddCell(new GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Layout::eVertical), &centred, 1);
    mControls.push_back(SControl{name, nullptr, text});
    mListened.push_back(param);
  }

  // The parameters belong to the registry and outlive the widgets. A rebuild without StopListening
  // would register the commands twice and open the edit bracket twice for each gesture.
  for (DataModel::Objects::IConstCaptureParam* param : mListened)
  {
    param->GetBeginCaptureEvent().AddListener(&mBeginEditCommand);
    param->GetBeginCaptureEvent().AddListener(&mTouchedCommand);
    param->GetEndCaptureEvent().AddListener(&mEndEditCommand);
  }

  // The first pass yields the size the window takes; the second places the cells again in the
  // resized window.
  outer->UpdateLayout();
  outer->Layout(Core::C2DPoint(0, 0));
  SetSize(outer->GetSize());
  outer->Layout(Core::C2DPoint(0, 0));
  return true;
}

void CGUIControlSetupDialog::StopListening()
{
  for (DataModel::Objects::IConstCaptureParam* param : mListened)
  {
    param->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginEditCommand);
    param->GetBeginCaptureEvent().RemoveAllListenersOf(&mTouchedCommand);
    param->GetEndCaptureEvent().RemoveAllListenersOf(&mEndEditCommand);
  }
  mListened.clear();
}

// Can be called repeatedly. Learning stops and the listeners go first, so that nothing reaches the
// edit bracket while the widgets are being taken apart.
void CGUIControlSetupDialog::ClearContent()
{
  mLearner.Enable(false);
  StopListening();
  if (mHost)
  {
    // The focus is dropped while the focused widget still exists, so the input manager keeps no
    // pointer to a deleted one.
    mHost->GetInputManager().SetFocus(nullptr);
    mHost->Clear();
  }
  // Every control is destroyed natively before the first object is deleted. mControls holds plain
  // pointers to the same widgets and must be emptied along with them.
  for (std::unique_ptr<GUI::CWidget>& control : mNativeControls)
    control->Destroy();
  mNativeControls.clear();
  mControls.clear();
}

// Compares by text, so the name must not be null. Gives null for an unknown name, for a cleared
// window and for "min" and "max", which are light controls.
GUI::IWidget* CGUIControlSetupDialog::GetNativeControl(char const* name) const
{
  for (SControl const& control : mControls)
    if (control.mName == name)
      return control.mNative;
  return nullptr;
}

// Gives null for a native control, even though its name is found.
GUI::ILightWidget* CGUIControlSetupDialog::GetLightControl(char const* name) const
{
  for (SControl const& control : mControls)
    if (control.mName == name)
      return control.mLight;
  return nullptr;
}

// Runs on the begin event of each listened parameter; EndEdit closes the bracket on the matching
// end event.
void CGUIControlSetupDialog::BeginEdit()
{
  mEditBracket.BeginCapture();
}

void CGUIControlSetupDialog::EndEdit()
{
  mEditBracket.EndCapture();
}

void CGUIControlSetupDialog::NotifyTouched()
{
  mTouchedEvent.Notify();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
