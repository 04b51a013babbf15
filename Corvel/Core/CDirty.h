#pragma once
// CDirty: the plain change flag behind IDirty; a new one is clear. Not synchronised.

#include "Corvel/Core/IDirty.h"

namespace Corvel {
namespace Core {

class CDirty : public virtual IDirty
{
public:
  CDirty() : mDirty(false) {}
  CDirty(CDirty const& other) : mDirty(other.mDirty) {}
  CDirty& operator=(CDirty const& other)
  {
    mDirty = other.mDirty;
    return *this;
  }
  ~CDirty() override {}

  bool IsDirty() const override { return mDirty; }
  void ClearDirty() override { mDirty = false; }
  void SetDirty() override { mDirty = true; }

private:
  bool mDirty;
};

} // namespace Core
} // namespace Corvel
