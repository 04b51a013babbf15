#pragma once
// IDestroy lets a container keep an object to be destroyed without knowing its type.

namespace Corvel {
namespace Core {

class IDestroy
{
public:
  virtual ~IDestroy() {}
};

} // namespace Core
} // namespace Corvel
