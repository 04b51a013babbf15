// The elements that run actions: IMAGE_ACTION_BUTTON and INVISIBLE_ACTION_BUTTON, and the menus
// POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU. A popup menu is attached to the enclosing
// widget and opened by its "<id>.Popup" action; its items are link-time commands queued in document order;
// a file menu fills its own popup, or a sub-menu of the enclosing menu, with the files of its folders.

#include <algorithm>
#include <string>

#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/SkinUIMenus.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/Elements/ViewElementBindings.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageActionButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerActionMenuElementsUnit {
namespace {

using Containers::IConstNamedAttributes;

// A missing attribute arrives as null and an empty one as "", and both count as absent here, so an
// element with id="" publishes nothing.
bool IsNonEmpty(char const* text)
{
  return text != nullptr && text[0] != '\0';
}

// Calls one of the builder's setters with the object of an id, looked up at link time (unknown ids are
// reported by the look-up).
template <class TObject>
class CBuilderFieldConnect : public Core::TIReturnCommand<bool>
{
public:
  // TObject is both the type searched for in the dictionary and the setter's argument type, so one
  // template serves the string setters and the parameter setter of the builder.
  typedef void (CDirectoryMenuBuilder::*Setter)(TObject*);
  CBuilderFieldConnect(CSkinModelFactory& factory, CDirectoryMenuBuilder& builder, Setter setter, char const* id)
      : mFactory(factory), mBuilder(builder), mSetter(setter), mId(id)
  {
  }
  // Returns false, leaving the setter uncalled, both when the factory has no dictionary and when
  // the id is not found. The builder then keeps the field as it was.
  bool Execute() override
  {
    ISkinDynamicObjectsDictionary* const objects = mFactory.GetObjectsDictionary();
    TObject* const object = objects != nullptr ? FindObject<TObject>(*objects, mId.c_str(), true) : nullptr;
    if (object == nullptr)
      return false;
    (mBuilder.*mSetter)(object);
    return true;
  }

private:
  // The factory and the builder are held by reference and must still exist when the queued command
  // runs. The id is copied into a string, so the attribute text need not last that long.
  CSkinModelFactory& mFactory;
  CDirectoryMenuBuilder& mBuilder;
  Setter mSetter;
  std::string mId;
};

// "<id>.item_selected": the menu's selection event, not owned by the model.
bool PublishItemSelected(ISkinModel& model, char const* id, GUI::IMenu& menu)
{
  std::string const name = DataModel::Bindings::MakeExposedName(id, nullptr, "item_selected");
  // The event is registered only if the skin refers to its name. An unreferenced name counts as
  // success, so callers can combine the result with others without reporting a failure.
  if (name.empty() || !DataModel::Bindings::IsPropertyReferenced(model, name))
    return true;
  return model.AddEvent(name.c_str(), &menu.GetSelectionEvents(), nullptr, 0);
}

// The selection parameter: a value beyond the file count is ignored rather than clamped to the last file.
class CSelectedFileIndexParam : public DataModel::Objects::CCaptureParam
{
public:
  // The limit is one above the current maximum, so fractions above the last index still reach the
  // base class. With a maximum of 4, a value of 4.6 is passed on and 5.0 is dropped. With the
  // initial maximum of -1 the limit is 0, so 0 and above are dropped until the maximum is raised.
  // Low values are not filtered here.
  void SetValue(double value) override
  {
    if (value >= GetParamInfo().GetMax() + 1.0)
      return;
    CCaptureParam::SetValue(value);
  }
};

// "<id>.selected_file_index": "Selection", integer, -1..-1, default -1; the builder keeps it in step.
bool PublishSelectedFileIndex(ISkinModel& model, char const* id, CDirectoryMenuBuilder& builder)
{
  std::string const name = DataModel::Bindings::MakeExposedName(id, nullptr, "selected_file_index");
  if (name.empty() || !DataModel::Bindings::IsPropertyReferenced(model, name))
    return true;
  DataModel::Objects::CCaptureParam* const param = new CSelectedFileIndexParam();
  DataModel::Objects::CParamInfo& info = param->GetParamInfo();
  info.SetName("Selection");
  info.SetType(DataModel::Objects::kParamTypeInteger);
  info.SetMin(-1.0);
  info.SetMax(-1.0);
  info.SetDefault(-1.0);
  // Set after the range, because SetValue tests against the maximum: -1 is below the limit of -1 +
  // 1 = 0, so the value gets through.
  param->SetValue(-1.0);
  // The model owns the parameter whatever the result.
  bool const result = model.AddParam(name.c_str(), param, &model.GetReferencedNames(), 1);
  builder.SetSelectedIndexParam(param);
  return result;
}

} // namespace
} // namespace CSkinUIElementsHandlerActionMenuElementsUnit

namespace ActionMenuUnit = CSkinUIElementsHandlerActionMenuElementsUnit;
using Containers::IConstNamedAttributes;

void CSkinUIElementsHandler::RegisterActionMenuElements()
{
  RegisterElement("IMAGE_ACTION_BUTTON", &CSkinUIElementsHandler::OpenImageActionButton,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("INVISIBLE_ACTION_BUTTON", &CSkinUIElementsHandler::OpenInvisibleActionButton,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("POPUP_MENU", &CSkinUIElementsHandler::OpenPopupMenu, &CSkinUIElementsHandler::ClosePopupMenu);
  RegisterElement("MENU_ITEM", &CSkinUIElementsHandler::OpenMenuItem, &CSkinUIElementsHandler::CloseMenuItem);
  // No close handler is needed here or for FILE_SELECT_MENU: opening them pushes nothing on mMenus
  // and leaves mPopupMenu alone, so there is nothing to undo.
  RegisterElement("MENU_SEPARATOR", &CSkinUIElementsHandler::OpenMenuSeparator, nullptr);
  RegisterElement("FILE_SELECT_MENU", &CSkinUIElementsHandler::OpenFileSelectMenu, nullptr);
}

bool CSkinUIElementsHandler::OpenImageActionButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageActionButton* const button =
      new DataModel::GUIWidgets::CGUIImageActionButton(&GetModel().GetNotFoundAction());
  ConnectAction(button->GetControl(), attributes);
  // Must come before AddWidget, which is given the size of the image graphics; LoadStateImages
  // ends by updating that size.
  LoadStateImages(button->GetImageGraphics(), attributes);
  bool result = ExposePushedState(button->GetPushableState(), attributes);
  button->GetUserControl().SetExecuteOnMouseDown(
      Containers::AttributeEquals(attributes, "execute_on_mouse_down", "true"));
  // The call stands to the left of && so that the widget is added even when exposing the pushed
  // state failed; the failure still reaches the caller.
  result = AddWidget(button, attributes, true, button->GetImageGraphics().GetSize(), false, false, true, 1) && result;
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&button->GetControl());
  return result;
}

bool CSkinUIElementsHandler::OpenInvisibleActionButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIInvisibleActionButton* const button =
      new DataModel::GUIWidgets::CGUIInvisibleActionButton(&GetModel().GetNotFoundAction());
  ConnectAction(button->GetControl(), attributes);
  // There is no image to take a size from, so it comes from the attributes, with -1 standing for
  // an absent one.
  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  bool result = ExposePushedState(button->GetPushableState(), attributes);
  button->GetUserControl().SetExecuteOnMouseDown(
      Containers::AttributeEquals(attributes, "execute_on_mouse_down", "true"));
  // Negative sizes become 0, while the two flags passed below are true only for exactly -1. With
  // no width and height="30" the size is 0 by 30 and the flags are true and false; a width of -5
  // also gives 0, but its flag is false.
  Core::C2DSize const size(width < 0 ? 0 : width, height < 0 ? 0 : height);
  result = AddWidget(button, attributes, true, size, width == -1, height == -1, true, 1) && result;
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&button->GetControl());
  return result;
}

bool CSkinUIElementsHandler::OpenPopupMenu(IConstNamedAttributes const& attributes)
{
  // There is a single mPopupMenu, not a stack, so a nested popup would replace the outer one and
  // its closing tag would leave the outer menu's remaining items without a target.
  if (mPopupMenu != nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot instantiate a popup menu within another");
    return false;
  }
  CPopupMenuWidget* const popup = new CPopupMenuWidget();
  // Only a borrowed pointer into the widget: it marks the menu as open and is the target of
  // top-level items until ClosePopupMenu clears it.
  mPopupMenu = &popup->GetMenu();
  GetModel().AddDisconnectable(popup, 1);
  AttachToCurrentWidget(*popup);
  char const* const id = attributes.GetValue("id");
  // Without an id the menu is still attached to the widget, but no popup action or selection event
  // is published.
  if (!ActionMenuUnit::IsNonEmpty(id))
    return true;
  bool result = DataModel::Bindings::PublishPopupAction(GetModel(), id, attributes.GetValue("name"), *popup);
  result = ActionMenuUnit::PublishItemSelected(GetModel(), id, popup->GetMenu()) && result;
  return result;
}

bool CSkinUIElementsHandler::ClosePopupMenu()
{
  // Only the pointer is dropped; the widget was handed to the model when it was opened. A
  // MENU_ITEM met after this, with no item open, is refused.
  mPopupMenu = nullptr;
  return true;
}

// Makes the command for an item at the current nesting level, or returns null when neither an item
// nor a popup is open. The innermost open item wins over the popup. The caller must queue the
// returned command with the factory.
CSkinUIElementsHandler::CMenuItemConnect* CSkinUIElementsHandler::CreateMenuItem()
{
  CMenuItemConnect* const parent = mMenus.empty() ? nullptr : mMenus.back();
  if (parent == nullptr && mPopupMenu == nullptr)
    return nullptr;
  if (parent != nullptr)
  {
    // The parent becomes a sub-menu made at link time.
    parent->SetHasSubItems(true);
    parent->SetSubMenu(nullptr);
  }
  // Exactly one of the first two arguments is non-null: a top-level item gets the popup's menu, a
  // nested one gets its parent command.
  return new CMenuItemConnect(parent == nullptr ? mPopupMenu : nullptr, parent, &mFactory);
}

bool CSkinUIElementsHandler::OpenMenuItem(IConstNamedAttributes const& attributes)
{
  CMenuItemConnect* const item = CreateMenuItem();
  if (item == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot instantiate a menu item outside of a menu");
    return false;
  }
  item->SetName(attributes.GetValue("name"));
  item->SetActionId(attributes.GetValue("action_id"));
  item->SetCheckedParamId(attributes.GetValue("checked_param_id"));
  // Queued at the opening tag, so a parent's command precedes those of its children. For an item A
  // holding B the order is A, B, and A's sub-menu can be made before B needs it.
  mFactory.AddLinkCommand(item);
  // From here until CloseMenuItem this item is the parent of whatever CreateMenuItem makes.
  mMenus.push_back(item);
  return true;
}

bool CSkinUIElementsHandler::CloseMenuItem()
{
  // Opening an item fails only while mMenus is empty, so a closing tag after such a failure finds
  // nothing to pop and cannot remove another item.
  if (!mMenus.empty())
    mMenus.pop_back();
  return true;
}

bool CSkinUIElementsHandler::OpenMenuSeparator(IConstNamedAttributes const&)
{
  CMenuItemConnect* const item = CreateMenuItem();
  if (item == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot instantiate a menu item outside of a menu");
    return false;
  }
  // A separator is not pushed on mMenus, so the items that follow it become its siblings. Placed
  // inside an item, it still turns that item into a sub-menu through CreateMenuItem.
  item->SetSeparator(true);
  mFactory.AddLinkCommand(item);
  return true;
}

bool CSkinUIElementsHandler::OpenFileSelectMenu(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  char const* const name = attributes.GetValue("name");
  bool result = true;
  GUI::IMenu* menu = nullptr;
  CPopupMenuWidget* popup = nullptr;
  // A null result is no error here, unlike in OpenMenuItem: it selects the stand-alone form, with
  // a popup of its own.
  if (CMenuItemConnect* const item = CreateMenuItem())
  {
    // Inside a menu: the files go into a sub-menu titled with the name.
    GUI::CMenu* const subMenu = new GUI::CMenu(name != nullptr ? name : "");
    item->SetHasSubItems(true);
    // The sub-menu is supplied now rather than left to link time, because the builder below needs
    // a menu to fill, possibly already in this call.
    item->SetSubMenu(subMenu);
    item->SetName(name);
    item->SetCheckedParamId(attributes.GetValue("checked_param_id"));
    mFactory.AddLinkCommand(item);
    menu = subMenu;
  }
  else
  {
    // mPopupMenu is not set for this popup, so MENU_ITEM elements cannot add to it.
    popup = new CPopupMenuWidget();
    GetModel().AddDisconnectable(popup, 1);
    AttachToCurrentWidget(*popup);
    menu = &popup->GetMenu();
    if (ActionMenuUnit::IsNonEmpty(id))
      result = DataModel::Bindings::PublishPopupAction(GetModel(), id, name, *popup);
  }

  CDirectoryMenuBuilder* const builder = new CDirectoryMenuBuilder(menu);
  char const* const directoriesText = attributes.GetValue("directories");
  std::string const directories = directoriesText != nullptr ? directoriesText : "";
  std::size_t start = 0;
  // An empty part names no folder (it would walk the working folder).
  while (start < directories.size())
  {
    // Splits at semicolons. For "A;;B", A is added and start becomes 2; the next separator is also
    // at 2, so the empty part is skipped; then end becomes 4 and B is added. A trailing semicolon
    // ends the loop without a further part.
    std::size_t end = directories.find(';', start);
    if (end == std::string::npos)
      end = directories.size();
    if (end > start)
      builder->AddFolder(directories.substr(start, end - start).c_str());
    start = end + 1;
  }
  builder->SetFileTypes(attributes.GetValue("file_types"));
  builder->AddRootPaths(attributes.GetValue("root_path"));
  builder->SetFileGrants(mFactory.GetFileGrants());
  GetModel().AddDisconnectable(builder, 1);

  typedef ActionMenuUnit::CBuilderFieldConnect<DataModel::Objects::ICaptureString> StringConnect;
  typedef ActionMenuUnit::CBuilderFieldConnect<DataModel::Objects::ICaptureParam> ParamConnect;
  // Linking is deferred because the id may name an object declared later in the document. An
  // absent attribute queues nothing.
  if (char const* const stringId = attributes.GetValue("file_path_string_id"))
    mFactory.AddLinkCommand(
        new StringConnect(mFactory, *builder, &CDirectoryMenuBuilder::SetFilePathString, stringId));
  if (char const* const stringId = attributes.GetValue("file_name_string_id"))
    mFactory.AddLinkCommand(
        new StringConnect(mFactory, *builder, &CDirectoryMenuBuilder::SetFileNameString, stringId));
  if (char const* const paramId = attributes.GetValue("root_path_index_param_id"))
    mFactory.AddLinkCommand(new ParamConnect(mFactory, *builder, &CDirectoryMenuBuilder::SetRootIndexParam, paramId));

  if (ActionMenuUnit::IsNonEmpty(id))
  {
    result = DataModel::Bindings::PublishDirectoryMenuRefreshAction(GetModel(), id, *builder) && result;
    result = ActionMenuUnit::PublishSelectedFileIndex(GetModel(), id, *builder) && result;
    result = ActionMenuUnit::PublishItemSelected(GetModel(), id, *menu) && result;
  }
  // Kept last so that the first scan sees the folders, file types, root paths, grants and
  // selection parameter set above. Only the exact value "false" skips it. The objects connected by
  // link commands are not yet set at this point.
  if (!Containers::AttributeEquals(attributes, "scan_on_load", "false"))
    builder->Refresh();
  return result;
}

} // namespace AppEngine
} // namespace Corvel
