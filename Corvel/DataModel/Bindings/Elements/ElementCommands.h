#pragma once
// The commands a skin's widgets need around the model: connect commands, which tie a widget to the model
// object named in one of its attributes when the model factory links its objects (a failed look-up is
// reported and leaves the widget as it was), reset commands, which hand the widget the model's fallback
// object of the same kind when the skin is disconnected, and open commands, which create a tooltip, menu,
// window or native widget inside its parent element. The caller queues the connect command in the model
// factory's link queue and the reset command in the skin's disconnect commands; both own nothing of the
// target, which must outlive them.

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/ILightWidget.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

// The two commands of one connection; connect is null when no look-up is needed (see the skin root).
struct SConnectCommands
{
  Core::TIReturnCommand<bool>* connect = nullptr;
  Core::ICommand* reset = nullptr;
};

// Connects target to the object named identifier (null: the attribute is absent, which the look-up
// reports) and resets it to fallback, not owned.
template <class TObject>
SConnectCommands CreateConnectCommands(AppEngine::ISkinDynamicObjectsDictionary* objects,
                                       Core::TIConnect<TObject>* target, char const* identifier, TObject* fallback)
{
  typedef Core::TIConnect<TObject> TTarget;
  typedef Core::TArgCommand<TTarget, TObject*> TReset;
  SConnectCommands commands;
  commands.connect = new AppEngine::TConnectCommand<TTarget, TObject>(objects, target, &TTarget::Connect, identifier);
  commands.reset = new Core::TArgCommandWrapper<TReset>(TReset(target, &TTarget::Connect), fallback);
  return commands;
}

// The rows of the widgets: "param_id" of parameter viewers and controls, "string_id" of string viewers and
// controls, "curve_id", "surface_id", and "action" (else "action_id") of action widgets.
SConnectCommands CreateParamViewerConnection(AppEngine::ISkinModel& model,
                                             Core::TIConnect<Objects::IConstCaptureParam>& viewer,
                                             Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateParamControlConnection(AppEngine::ISkinModel& model,
                                              Core::TIConnect<Objects::ICaptureParam>& control,
                                              Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateStringViewerConnection(AppEngine::ISkinModel& model,
                                              Core::TIConnect<Objects::IConstCaptureString>& viewer,
                                              Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateStringControlConnection(AppEngine::ISkinModel& model,
                                               Core::TIConnect<Objects::ICaptureString>& control,
                                               Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateCurveViewerConnection(AppEngine::ISkinModel& model,
                                             Core::TIConnect<Objects::IConstCaptureCurve>& viewer,
                                             Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateSurfaceViewerConnection(AppEngine::ISkinModel& model,
                                               Core::TIConnect<Objects::IConstCaptureSurface>& viewer,
                                               Containers::IConstNamedAttributes const& attributes);
SConnectCommands CreateActionConnection(AppEngine::ISkinModel& model, Core::TIConnect<Objects::IConstAction>& widget,
                                        Containers::IConstNamedAttributes const& attributes);
// "<prefix>param_info_id" of a viewer configuration: SetParamInfo with the info found, reset to the info of
// the model's fallback parameter.
SConnectCommands CreateParamInfoConnection(AppEngine::ISkinModel& model, Controls::CParamViewerConfig& config,
                                           char const* prefix, Containers::IConstNamedAttributes const& attributes);

// "right_click_action" of the skin root, over the skin widget's setter (an action pointer, null for none):
// absent: the action is set to null at once and no command is built; empty: the fallback action is set at
// once and only the reset is built; otherwise both commands are built.
template <class TSkinWidget, class TResult>
SConnectCommands CreateRightClickActionConnection(AppEngine::ISkinModel& model, TSkinWidget& skinWidget,
                                                  TResult (TSkinWidget::*setter)(Objects::IConstAction*),
                                                  Containers::IConstNamedAttributes const& attributes);

// Opens object inside the innermost open parent: its light widget, else its native widget, else its window.
// Null when the parent has none of them. Execute returns the creation's result.
Core::TIReturnCommand<bool>* CreateOpenCommand(GUI::IChildCreate& object, GUI::ILightWidget* parentLightWidget,
                                               GUI::IWidget* parentWidget, GUI::IWindow* parentWindow);
// The same for a native widget; once created, it is placed just above currentWidget (the native widget
// current in the parent chain when the command was built), when there is one.
Core::TIReturnCommand<bool>* CreateOpenWidgetCommand(GUI::ICreatableWidget& widget,
                                                     GUI::ILightWidget* parentLightWidget, GUI::IWidget* parentWidget,
                                                     GUI::IWindow* parentWindow, GUI::IWidget* currentWidget);

namespace ElementCommandsDetail {

// Sets a skin widget's right-click action: at link time to the action found, at reset to null.
template <class TSkinWidget, class TResult>
class TRightClickActionConnect : public Core::TIReturnCommand<bool>
{
public:
  typedef TResult (TSkinWidget::*Setter)(Objects::IConstAction*);
  TRightClickActionConnect(AppEngine::ISkinDynamicObjectsDictionary* objects, TSkinWidget* skinWidget,
                           Setter setter, char const* identifier)
      : mObjects(objects), mSkinWidget(skinWidget), mSetter(setter), mIdentifier(identifier)
  {
  }
  bool Execute() override
  {
    Objects::IConstAction* const action =
        AppEngine::FindObject<Objects::IConstAction>(*mObjects, mIdentifier.GetText(), true);
    if (action == nullptr)
      return false;
    TSkinWidget* const skinWidget = mSkinWidget;
    Setter const setter = mSetter;
    (skinWidget->*setter)(action);
    return true;
  }

private:
  AppEngine::ISkinDynamicObjectsDictionary* mObjects;
  TSkinWidget* mSkinWidget;
  Setter mSetter;
  Core::CCharString mIdentifier;
};

template <class TSkinWidget, class TResult>
class TRightClickActionReset : public Core::ICommand
{
public:
  typedef TResult (TSkinWidget::*Setter)(Objects::IConstAction*);
  TRightClickActionReset(TSkinWidget* skinWidget, Setter setter) : mSkinWidget(skinWidget), mSetter(setter) {}
  void Execute() override
  {
    TSkinWidget* const skinWidget = mSkinWidget;
    Setter const setter = mSetter;
    (skinWidget->*setter)(nullptr);
  }

private:
  TSkinWidget* mSkinWidget;
  Setter mSetter;
};

} // namespace ElementCommandsDetail

template <class TSkinWidget, class TResult>
SConnectCommands CreateRightClickActionConnection(AppEngine::ISkinModel& model, TSkinWidget& skinWidget,
                                                  TResult (TSkinWidget::*setter)(Objects::IConstAction*),
                                                  Containers::IConstNamedAttributes const& attributes)
{
  SConnectCommands commands;
  char const* const identifier = attributes.GetValue("right_click_action");
  if (identifier == nullptr)
  {
    (skinWidget.*setter)(nullptr);
    return commands;
  }
  commands.reset = new ElementCommandsDetail::TRightClickActionReset<TSkinWidget, TResult>(&skinWidget, setter);
  if (identifier[0] == '\0')
  {
    (skinWidget.*setter)(&model.GetNotFoundAction());
    return commands;
  }
  commands.connect = new ElementCommandsDetail::TRightClickActionConnect<TSkinWidget, TResult>(
      &model.GetObjects(), &skinWidget, setter, identifier);
  return commands;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
