#pragma once
// IButton: a native push button, which can be its window's default button (the one Return triggers).

#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

class IButton : public virtual IWidget
{
public:
  // Makes the button its window's default button (true) or takes that role away (false).
  virtual void SetDefault(bool isDefault) = 0;
};

} // namespace GUI
} // namespace Corvel
