/*
 * Builds the pairs of commands that tie skin widgets to model objects, and the commands that
 * create child elements inside a parent. A connection function reads the identifier from the
 * element's attributes at once, but the look-up waits until the connect command is executed. Most
 * pairs come from CreateConnectCommands, where connecting and resetting go through the same
 * Connect method; a viewer configuration takes its info by reference through SetParamInfo, so it
 * has two command classes of its own. The open commands are templates over the parent's kind, and
 * the Attach overloads turn that kind into the matching creation call.
 */
#include "Corvel/DataModel/Bindings/Elements/ElementCommands.h"

#include <string>

namespace Corvel {
namespace DataModel {
namespace Bindings {

namespace {

// Hands the info found to the configuration (the info must outlive it, as the model's objects do).
class CParamInfoConnect : public Core::TIReturnCommand<bool>
{
public:
  // mHasIdentifier records whether the attribute was present, because the stored text alone need
  // not tell a null identifier from an empty one. Execute uses it to pass a real null on to the
  // look-up.
  CParamInfoConnect(AppEngine::ISkinDynamicObjectsDictionary* objects, Controls::CParamViewerConfig* config,
                    char const* identifier)
      : mObjects(objects), mConfig(config), mIdentifier(identifier), mHasIdentifier(identifier != nullptr)
  {
  }
  bool Execute() override
  {
    Objects::IConstParamInfo* const info = AppEngine::FindObject<Objects::IConstParamInfo>(
        *mObjects, mHasIdentifier ? mIdentifier.GetText() : nullptr, true);
    // On a failed look-up SetParamInfo is not called, so the configuration keeps the info it had,
    // and the false result goes to whoever executes the command.
    if (info == nullptr)
      return false;
    mConfig->SetParamInfo(*info);
    return true;
  }

private:
  AppEngine::ISkinDynamicObjectsDictionary* mObjects;
  Controls::CParamViewerConfig* mConfig;
  Core::CCharString mIdentifier;
  bool mHasIdentifier;
};

// Keeps only the address of the fallback info and dereferences it in Execute, so both the
// configuration and that info must still exist when the skin is disconnected.
class CParamInfoReset : public Core::ICommand
{
public:
  CParamInfoReset(Controls::CParamViewerConfig* config, Objects::IConstParamInfo const* info)
      : mConfig(config), mInfo(info)
  {
  }
  void Execute() override { mConfig->SetParamInfo(*mInfo); }

private:
  Controls::CParamViewerConfig* mConfig;
  Objects::IConstParamInfo const* mInfo;
};

// The three overloads give the differently named attach methods one name, so the command templates
// below can be written once. The static type of the parent pointer picks the overload, so a
// further parent kind needs its own overload here.
bool Attach(GUI::IChildCreate& object, GUI::ILightWidget* parent)
{
  return object.AttachToLightWidget(parent);
}
bool Attach(GUI::IChildCreate& object, GUI::IWidget* parent)
{
  return object.AttachToWidget(parent);
}
bool Attach(GUI::IChildCreate& object, GUI::IWindow* parent)
{
  return object.AttachToWindow(parent);
}

// T is the kind of the parent, not of the object being opened. Both pointers are borrowed and
// first used in Execute, so object and parent must live until then.
template <class T>
class TOpenWindowCommand : public Core::TIReturnCommand<bool>
{
public:
  TOpenWindowCommand(GUI::IChildCreate* object, T* parent) : mObject(object), mParent(parent) {}
  bool Execute() override { return Attach(*mObject, mParent); }

private:
  GUI::IChildCreate* mObject;
  T* mParent;
};

template <class T>
class TOpenWidgetCommand : public Core::TIReturnCommand<bool>
{
public:
  TOpenWidgetCommand(GUI::ICreatableWidget* widget, T* parent, GUI::IWidget* current)
      : mWidget(widget), mParent(parent), mCurrent(current)
  {
  }
  bool Execute() override
  {
    // Attaching comes first, since the widget needs its place in the parent before it can be
    // stacked against a neighbour. The result is kept so that the command returns the outcome of
    // attaching, not of stacking.
    bool const created = Attach(*mWidget, mParent);
    if (mCurrent != nullptr)
      mWidget->PlaceAbove(*mCurrent);
    return created;
  }

private:
  GUI::ICreatableWidget* mWidget;
  T* mParent;
  GUI::IWidget* mCurrent;
};

} // namespace

SConnectCommands CreateParamViewerConnection(AppEngine::ISkinModel& model,
                                             Core::TIConnect<Objects::IConstCaptureParam>& viewer,
                                             Containers::IConstNamedAttributes const& attributes)
{
  // The object type is spelled out because the viewer and control functions pass the same fallback
  // expression for different interfaces; deduction from both the target and the fallback could not
  // fit both cases.
  return CreateConnectCommands<Objects::IConstCaptureParam>(&model.GetObjects(), &viewer,
                                                            attributes.GetValue("param_id"), &model.GetNotFoundParam());
}

SConnectCommands CreateParamControlConnection(AppEngine::ISkinModel& model,
                                              Core::TIConnect<Objects::ICaptureParam>& control,
                                              Containers::IConstNamedAttributes const& attributes)
{
  return CreateConnectCommands<Objects::ICaptureParam>(&model.GetObjects(), &control, attributes.GetValue("param_id"),
                                                       &model.GetNotFoundParam());
}

SConnectCommands CreateStringViewerConnection(AppEngine::ISkinModel& model,
                                              Core::TIConnect<Objects::IConstCaptureString>& viewer,
                                              Containers::IConstNamedAttributes const& attributes)
{
  return CreateConnectCommands<Objects::IConstCaptureString>(
      &model.GetObjects(), &viewer, attributes.GetValue("string_id"), &model.GetNotFoundString());
}

// Uses the same attribute and fallback as the string viewer; what differs is the interface asked
// for, here the writable ICaptureString.
SConnectCommands CreateStringControlConnection(AppEngine::ISkinModel& model,
                                               Core::TIConnect<Objects::ICaptureString>& control,
                                               Containers::IConstNamedAttributes const& attributes)
{
  return CreateConnectCommands<Objects::ICaptureString>(&model.GetObjects(), &control,
                                                        attributes.GetValue("string_id"), &model.GetNotFoundString());
}

SConnectCommands CreateCurveViewerConnection(AppEngine::ISkinModel& model,
                                             Core::TIConnect<Objects::IConstCaptureCurve>& viewer,
                                             Containers::IConstNamedAttributes const& attributes)
{
  return CreateConnectCommands<Objects::IConstCaptureCurve>(&model.GetObjects(), &viewer,
                                                            attributes.GetValue("curve_id"), &model.GetNotFoundCurve());
}

SConnectCommands CreateSurfaceViewerConnection(AppEngine::ISkinModel& model,
                                               Core::TIConnect<Objects::IConstCaptureSurface>& viewer,
                                               Containers::IConstNamedAttributes const& attributes)
{
  return CreateConnectCommands<Objects::IConstCaptureSurface>(
      &model.GetObjects(), &viewer, attributes.GetValue("surface_id"), &model.GetNotFoundSurface());
}

SConnectCommands CreateActionConnection(AppEngine::ISkinModel& model, Core::TIConnect<Objects::IConstAction>& widget,
                                        Containers::IConstNamedAttributes const& attributes)
{
  char const* identifier = attributes.GetValue("action");
  // Only an absent "action" falls through to "action_id". An empty "action" counts as present and
  // is passed on as the identifier, even if "action_id" holds a name.
  if (identifier == nullptr)
    identifier = attributes.GetValue("action_id");
  return CreateConnectCommands<Objects::IConstAction>(&model.GetObjects(), &widget, identifier,
                                                      &model.GetNotFoundAction());
}

SConnectCommands CreateParamInfoConnection(AppEngine::ISkinModel& model, Controls::CParamViewerConfig& config,
                                           char const* prefix, Containers::IConstNamedAttributes const& attributes)
{
  // The prefix is joined without a separator, so it must bring its own: "x_" gives
  // "x_param_info_id", and a null prefix gives plain "param_info_id".
  std::string name(prefix != nullptr ? prefix : "");
  name += "param_info_id";
  SConnectCommands commands;
  commands.connect = new CParamInfoConnect(&model.GetObjects(), &config, attributes.GetValue(name.c_str()));
  commands.reset = new CParamInfoReset(&config, &model.GetNotFoundParam().GetInfo());
  return commands;
}

// The order of the tests decides when several parents are given, and only the chosen one is stored
// in the command.
Core::TIReturnCommand<bool>* CreateOpenCommand(GUI::IChildCreate& object, GUI::ILightWidget* parentLightWidget,
                                               GUI::IWidget* parentWidget, GUI::IWindow* parentWindow)
{
  if (parentLightWidget != nullptr)
    return new TOpenWindowCommand<GUI::ILightWidget>(&object, parentLightWidget);
  if (parentWidget != nullptr)
    return new TOpenWindowCommand<GUI::IWidget>(&object, parentWidget);
  if (parentWindow != nullptr)
    return new TOpenWindowCommand<GUI::IWindow>(&object, parentWindow);
  return nullptr;
}

// currentWidget plays no part in choosing the parent. It affects stacking only, and with no parent
// at all it is ignored and the result is null.
Core::TIReturnCommand<bool>* CreateOpenWidgetCommand(GUI::ICreatableWidget& widget,
                                                     GUI::ILightWidget* parentLightWidget, GUI::IWidget* parentWidget,
                                                     GUI::IWindow* parentWindow, GUI::IWidget* currentWidget)
{
  if (parentLightWidget != nullptr)
    return new TOpenWidgetCommand<GUI::ILightWidget>(&widget, parentLightWidget, currentWidget);
  if (parentWidget != nullptr)
    return new TOpenWidgetCommand<GUI::IWidget>(&widget, parentWidget, currentWidget);
  if (parentWindow != nullptr)
    return new TOpenWidgetCommand<GUI::IWindow>(&widget, parentWindow, currentWidget);
  return nullptr;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
