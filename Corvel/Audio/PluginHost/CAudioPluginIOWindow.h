#pragma once
// CAudioPluginIOWindow: the modal window that wires a hosted plug-in into its channel strip: how many of
// the plug-in's inputs and outputs are used (or automatic), and which strip channel each used input reads
// and each used output writes. Every change of a list is written at once into the map, which belongs to the
// caller; ShowModal answers whether Ok closed the window (Cancel, Escape and the close box answer false).
// Return presses Ok. The map and the processor are not owned and must outlive the window. GUI thread only.

#include <memory>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CButton.h"
#include "Corvel/GUI/OSX/CDropDownList.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace Layout {
class ILayoutCell;
} // namespace Layout
namespace DataModel {
namespace GUIWidgets {
class CGUISysParamDropDownList;
} // namespace GUIWidgets
} // namespace DataModel
namespace Audio {
namespace DSP {
class CProcessorIOMap;
} // namespace DSP
namespace Plugin {
class IAudioProcessor;
} // namespace Plugin

namespace PluginHost {

class CAudioPluginIOWindow : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  typedef DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                          DataModel::Objects::CParamInfo, int, int, Core::CEventProvider>
      CCountCapture;

  // stripInputs, stripOutputs: the strip channels offered in the input and output channel lists.
  CAudioPluginIOWindow(DSP::CProcessorIOMap* map, Plugin::IAudioProcessor* processor, int stripInputs,
                       int stripOutputs);
  ~CAudioPluginIOWindow() override;

  CAudioPluginIOWindow(CAudioPluginIOWindow const&) = delete;
  CAudioPluginIOWindow& operator=(CAudioPluginIOWindow const&) = delete;

  // Creates the native window (over the window of parent, when given), centres, shows and runs it modally;
  // true when Ok closed it.
  bool ShowModal(GUI::IWidget* parent, int flags);

  // A titled window with a close box, neither resizable nor miniaturizable.
  bool CreateNative(void* parentWindow) override { return CreateTitledWindow(parentWindow); }
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  // The creation notification: builds the content.
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  // The destruction notification: tears the content down.
  void OnDestroy(GUI::IEvent const& event) override;
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  // For inspection.
  GUI::IWidget* GetInputsCountList() const { return mInputsCountList; }
  GUI::IWidget* GetOutputsCountList() const { return mOutputsCountList; }
  GUI::Widgets::CDropDownList& GetInputList(int input) { return *mInputLists[static_cast<size_t>(input)]; }
  GUI::Widgets::CDropDownList& GetOutputList(int output) { return *mOutputLists[static_cast<size_t>(output)]; }
  // The layout cell of a channel row or label (null before the content is built).
  Layout::ILayoutCell* GetInputRowCell(int input) const { return mInputRowCells[static_cast<size_t>(input)]; }
  Layout::ILayoutCell* GetOutputRowCell(int output) const { return mOutputRowCells[static_cast<size_t>(output)]; }
  Layout::ILayoutCell* GetInputsLabelCell() const { return mInputsLabelCell; }
  Layout::ILayoutCell* GetOutputsLabelCell() const { return mOutputsLabelCell; }
  // The light widget host of a row label ("01.") or null.
  GUI::IWidget* GetInputRowLabel(int input) const;
  GUI::Widgets::CButton& GetOkButton() { return mOkButton; }
  GUI::Widgets::CButton& GetCancelButton() { return mCancelButton; }
  // Every host of a text label, in the order built.
  std::vector<GUI::IWidget*> const& GetLabelHosts() const { return mLabelHosts; }

private:
  typedef Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginIOWindow, int>> CChannelCommand;

  // Runs a command of the window later, through the window's thread invoker.
  class CPostedCommand : public Core::ICommand
  {
  public:
    CPostedCommand(CAudioPluginIOWindow& owner, void (CAudioPluginIOWindow::*function)());
    void Execute() override;

  private:
    CAudioPluginIOWindow& mOwner;
    Core::TCommand<CAudioPluginIOWindow> mCommand;
  };

  void BuildLayout();
  Layout::ILayoutCell* BuildCountRow(char const* label, CCountCapture& capture, int count, bool inputs);
  Layout::ILayoutCell* BuildChannelColumn(char const* label, bool inputs);
  // A label host over a transparent text; fixedWidth > 0 sets its width at its own height.
  GUI::IWidget* NewLabel(char const* text, bool singleLine, int fixedWidth);
  void UpdateChannelsDisplay();
  void FillChannelLists();
  void OnInputsCountChanged();
  void OnOutputsCountChanged();
  void OnInputChannelSelected(int input);
  void OnOutputChannelSelected(int output);
  void OnOk();
  void OnCancel();
  void FollowLayoutSize();

  DSP::CProcessorIOMap* mMap;
  Plugin::IAudioProcessor* mProcessor;
  int mStripInputs;
  int mStripOutputs;
  int mInputsCount;   // the plug-in's inputs
  int mOutputsCount;  // the plug-in's outputs
  Layout::ILayoutCell* mRootCell;
  std::vector<std::unique_ptr<GUI::IWidget>> mOwnedWidgets;
  std::vector<GUI::IWidget*> mLabelHosts;
  GUI::IWidget* mInputsCountList;
  GUI::IWidget* mOutputsCountList;
  CCountCapture mInputsCountCapture;
  CCountCapture mOutputsCountCapture;
  Core::TCommand<CAudioPluginIOWindow> mInputsCountListener;
  Core::TCommand<CAudioPluginIOWindow> mOutputsCountListener;
  std::vector<std::unique_ptr<CChannelCommand>> mInputChannelCommands;
  std::vector<std::unique_ptr<CChannelCommand>> mOutputChannelCommands;
  CPostedCommand mOkCommand;
  CPostedCommand mCancelCommand;
  GUI::Widgets::CButton mOkButton;
  GUI::Widgets::CButton mCancelButton;
  bool mAccepted;
  bool mFilling;
  Layout::ILayoutCell* mInputsLabelCell;
  Layout::ILayoutCell* mOutputsLabelCell;
  std::vector<Layout::ILayoutCell*> mInputRowCells;
  std::vector<Layout::ILayoutCell*> mOutputRowCells;
  std::vector<GUI::IWidget*> mInputRowLabels;
  std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> mInputLists;
  std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> mOutputLists;
  Core::TCommand<CAudioPluginIOWindow> mLayoutSizeListener;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
