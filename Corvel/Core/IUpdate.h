#pragma once
// Implemented by objects that re-read their source when asked.

namespace Corvel {
namespace Core {

class IUpdate
{
public:
  virtual void Update() = 0;
  virtual ~IUpdate() {}
};

} // namespace Core
} // namespace Corvel
