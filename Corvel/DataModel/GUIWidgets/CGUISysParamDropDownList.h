#pragma once
// CGUISysParamDropDownList: a native pop-up list bound to a parameter. With automatic items the items are
// the texts of the parameter's positions (rebuilt when the positions or the text format change); otherwise
// its owner adds them. Either way the item shown follows the position, and choosing an item writes its
// position in one gesture. The parameter is not owned and must outlive the list. GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/OSX/CDropDownList.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
  CGUISysParamDropDownList(Objects::ICaptureParam* param, bool automaticItems);
  ~CGUISysParamDropDownList() override;

  // Creates the native list, then fills it when the items are automatic.
  bool CreateNative(GUI::IWidget* parent) override;
  // Selects the item of the current position, then the native widget's own update.
  virtual void Update();
  GUI::IDropDownListEventsHandler* GetEventsHandler() override { return &mEventsHandler; }
  // The native update path runs Update.
  void Redraw() override { Update(); }

  // Refills the automatic items without writing the parameter; nothing without automatic items or a list.
  void RebuildItems();
  // While paused (its skin is being released) nothing is rebuilt; resuming rebuilds once when a rebuild was
  // asked for meanwhile.
  void PauseItemRebuilds(bool paused);

  Controls::CParamControl& GetControl() { return mControl; }
  Controls::CBaseParamTextViewer& GetTextViewer() { return mTextViewer; }

private:
  class CGUISysParamDropDownListEventsHandler : public GUI::IDropDownListEventsHandler
  {
  public:
    explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& owner)
        : mEnabled(true), mOwner(owner)
    {
    }
    void OnBeginChange() override;
    void OnItemSelected(int index) override;
    void OnEndChange() override;

    bool mEnabled;

  private:
    CGUISysParamDropDownList& mOwner;
  };

  // The item of position for m items.
  static int ItemOfPosition(int itemsCount, double position);

  Controls::CParamControl mControl;
  Controls::CBaseParamTextViewer mTextViewer;
  Core::TCommand<CGUISysParamDropDownList> mRebuildCommand;
  Core::TCommand<CGUISysParamDropDownList> mUpdateCommand;
  CGUISysParamDropDownListEventsHandler mEventsHandler;
  bool mAutomaticItems;
  bool mRebuildsPaused = false;
  bool mRebuildMissed = false;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
