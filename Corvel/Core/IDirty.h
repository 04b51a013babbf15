#pragma once
// IDirty: a change flag that a producer sets and a consumer reads and clears.

namespace Corvel {
namespace Core {

class IDirty
{
public:
  virtual bool IsDirty() const = 0;
  virtual void ClearDirty() = 0;
  virtual void SetDirty() = 0;
  virtual ~IDirty() {}
};

} // namespace Core
} // namespace Corvel
