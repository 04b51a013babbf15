#pragma once
// IPluginEditor: the own editor view of a hosted plug-in, opened inside a native view of the host's
// window. Its size (0, 0 while closed) and size event come from IConst2DSize.

#include "Corvel/Graphics/I2DSize.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginEditor : public virtual Graphics::IConst2DSize
{
public:
  ~IPluginEditor() override {}
  // Creates the plug-in's view inside parentView (a native view), closing an open one first; returns
  // whether the view opened.
  virtual bool Open(void* parentView) = 0;
  // Removes and releases the view; the size becomes 0, 0.
  virtual void Close() = 0;
  // Periodic call while shown: the plug-in's idle time; fires the size event when the view's size changed.
  virtual void Idle() = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
