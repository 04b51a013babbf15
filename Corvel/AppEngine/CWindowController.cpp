/*
 * Ties the opening of a window to its visibility: commands queued before the native window exists
 * run when the window is first shown, and later ones run at once. SetVisible drives the sequence:
 * pending commands, centring if the native window appeared meanwhile, display, then modal state.
 * ApplyWindowControllerOptions creates the controller and feeds it the element's attributes. The
 * controller and its centring command each hold the window pointer, so Disconnect clears both.
 */
#include "Corvel/AppEngine/CWindowController.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/GUI/OSX/CWindow.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

void CenterWindowCommand::Execute()
{
  if (mWindow == nullptr)
    return;
  Core::C2DPoint const old = mWindow->GetPosition();
  if (!mCenterHorizontally && !mCenterVertically)
    return;
  if (GUI::CWindow* const window = dynamic_cast<GUI::CWindow*>(mWindow))
    window->Center();
  // The coordinate that is not centred goes back by a relative move, so the centred one stays exact.
  Core::C2DPoint const centred = mWindow->GetPosition();
  // With only horizontal centring, a window at (30, 40) that Center puts at (500, 300) gets back =
  // (0, -260) and ends at (500, 40).
  Core::C2DVector const back(mCenterHorizontally ? 0 : old.GetX() - centred.GetX(),
                             mCenterVertically ? 0 : old.GetY() - centred.GetY());
  if (back != Core::C2DVector())
    mWindow->Move(back);
}

CWindowController::CWindowController(GUI::IWindow* window) : mCenterCommand(window), mModal(false), mWindow(window)
{
}

// Pending commands are not dropped here; they stay owned by the controller until its destructor.
void CWindowController::Disconnect()
{
  mWindow = nullptr;
  mCenterCommand.mWindow = nullptr;
}

CWindowController::~CWindowController()
{
  for (auto& pair : mOpenCommands)
    delete pair.second;
}

void CWindowController::AddOpenCommand(GUI::IObject* widget, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  // Ownership of command passes to the controller on either path. A command run at once leaves no
  // entry under widget, so RemoveOpenCommand has nothing to find for it.
  if (mWindow != nullptr && mWindow->IsCreated())
  {
    command->Execute();
    delete command;
    return;
  }
  mOpenCommands.emplace_back(widget, command);
}

void CWindowController::RemoveOpenCommand(GUI::IObject* widget)
{
  // Removes the oldest entry only: a widget that queued two commands keeps the second. The return
  // must directly follow erase, which invalidates the iterator.
  for (auto it = mOpenCommands.begin(); it != mOpenCommands.end(); ++it)
  {
    if (it->first == widget)
    {
      delete it->second;
      mOpenCommands.erase(it);
      return;
    }
  }
}

void CWindowController::RunOpenCommands()
{
  // A command may queue further commands on this list (content opened by the window's own opening).
  while (!mOpenCommands.empty())
  {
    // Swapping into a local list keeps the iteration valid while Execute appends to mOpenCommands.
    // If A and B are pending and A queues C before the native window exists, the order is A, B, C.
    std::vector<std::pair<GUI::IObject*, Core::ICommand*>> commands;
    commands.swap(mOpenCommands);
    for (auto& pair : commands)
    {
      pair.second->Execute();
      delete pair.second;
    }
  }
}

bool CWindowController::Show()
{
  SetVisible(true);
  return true;
}

bool CWindowController::IsVisible()
{
  return mWindow != nullptr && mWindow->IsVisible();
}

void CWindowController::SetVisible(bool visible)
{
  if (mWindow == nullptr)
    return;
  if (!visible)
  {
    // mModal keeps its value when the window is hidden, so the next show makes the window modal
    // again.
    mWindow->SetVisible(false);
    SetWindowModal(false);
    return;
  }
  // Read before the commands run, because they may create the native window. Centring thus happens
  // only in the call that saw it appear, and later shows leave the position alone.
  bool const existed = mWindow->IsCreated();
  RunOpenCommands();
  // A command may have led to Disconnect, so the pointer is tested again.
  if (mWindow == nullptr)
    return;
  if (!existed && mWindow->IsCreated())
    mCenterCommand.Execute();
  mWindow->SetVisible(true);
  SetWindowModal(mModal);
}

void CWindowController::SetModal(bool modal)
{
  mModal = modal;
  if (mWindow != nullptr)
    SetWindowModal(mWindow->IsVisible() && modal);
}

void CWindowController::SetCenterFlags(bool horizontally, bool vertically)
{
  mCenterCommand.mCenterHorizontally = horizontally;
  mCenterCommand.mCenterVertically = vertically;
}

void CWindowController::SetWindowModal(bool modal)
{
  // Only a created native window can run a modal loop; ending one is always allowed.
  GUI::CWindowBase* const window = dynamic_cast<GUI::CWindowBase*>(mWindow);
  if (window == nullptr || (modal && !window->IsCreated()))
    return;
  window->SetModalAsync(modal);
}

double ReadOpacityAttribute(Containers::IConstNamedAttributes const& attributes, char const* name)
{
  char const* const text = attributes.GetValue(name);
  if (text == nullptr)
    return 1.0;
  bool const percent = std::strchr(text, '%') != nullptr;
  double value = Containers::GetDoubleAttribute(attributes, name, percent ? 100.0 : 1.0);
  if (percent)
    value *= 0.01;
  // Written as a negation so that NaN, which fails every comparison, gives 0 as negative values
  // do.
  if (!(value >= 0.0))
    return 0.0;
  return value > 1.0 ? 1.0 : value;
}

namespace {

bool IsNonEmptyWindowAttribute(Containers::IConstNamedAttributes const& attributes, char const* name)
{
  char const* const text = attributes.GetValue(name);
  return text != nullptr && text[0] != '\0';
}

// A base-10 coordinate, limited to the int range; 0 when no digit is read.
int ReadWindowCoordinate(char const* text)
{
  // strtoll stops at the first non-digit, so "12px" gives 12. On overflow it returns the nearest
  // long long limit, which the checks below then reduce to the int limit.
  long long const value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

bool ApplyWindowControllerOptions(CSkinModelFactory& factory, GUI::IWindow& window,
                                  Containers::IConstNamedAttributes const& attributes, CWindowController*& controller)
{
  bool result = true;
  controller = new CWindowController(&window);
  if (ISkinModel* const model = factory.GetModel())
    model->AddDisconnectable(controller, 1);

  if (attributes.GetValue("visible") != nullptr)
    controller->SetVisible(!Containers::AttributeEquals(attributes, "visible", "false"));

  if (attributes.GetValue("modal") != nullptr)
  {
    bool const modal = Containers::AttributeEquals(attributes, "modal", "true");
    // Hiding comes first so that SetModal finds the window not visible and just stores the flag;
    // the modal state then begins with the next show.
    if (modal)
      controller->SetVisible(false);
    controller->SetModal(modal);
  }

  if (!ParseEnabled(factory, &window, attributes, nullptr))
    result = false;

  if (IsNonEmptyWindowAttribute(attributes, "opacity"))
    window.SetOpacity(static_cast<float>(ReadOpacityAttribute(attributes, "opacity")));

  char const* const title = attributes.GetValue("title");
  window.SetTitle(title != nullptr ? title : "");

  // Starting from the current position lets an axis without an attribute keep its coordinate until
  // centring. With h_position "40" and no v_position, x becomes 40 and only the vertical flag is
  // set.
  Core::C2DPoint position = window.GetPosition();
  bool const hasX = IsNonEmptyWindowAttribute(attributes, "h_position");
  bool const hasY = IsNonEmptyWindowAttribute(attributes, "v_position");
  if (hasX)
    position.SetX(ReadWindowCoordinate(attributes.GetValue("h_position")));
  if (hasY)
    position.SetY(ReadWindowCoordinate(attributes.GetValue("v_position")));
  window.SetPosition(position);
  controller->SetCenterFlags(!hasX, !hasY);
  return result;
}

} // namespace AppEngine
} // namespace Corvel
