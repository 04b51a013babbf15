#pragma once
// IChildCreate: an object that creates itself inside a parent light widget, native widget or window (one
// operation per kind of parent, each answering whether it succeeded). ICreatableWidget and
// ICreatableWindow are the native widgets and windows that do. Operations are in slot order.

#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

class ILightWidget;

class IChildCreate
{
public:
  virtual bool AttachToLightWidget(ILightWidget* parent) = 0;
  virtual bool AttachToWidget(IWidget* parent) = 0;
  virtual bool AttachToWindow(IWindow* parent) = 0;
  virtual ~IChildCreate() {}
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
};

} // namespace GUI
} // namespace Corvel
