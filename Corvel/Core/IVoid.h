#pragma once
// IVoid: typeless access to a held object, and its destruction through IDestroy.

#include "Corvel/Core/IDestroy.h"

namespace Corvel {
namespace Core {

class IVoid : public virtual IDestroy
{
public:
  ~IVoid() override {}
  // The held object as an untyped pointer.
  virtual void* GetVoid() = 0;
  virtual void const* GetConstVoid() const = 0;
};

} // namespace Core
} // namespace Corvel
