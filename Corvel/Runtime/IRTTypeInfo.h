#pragma once

// Run-time type information of an interface: its short name and its GUID identifier text.

namespace Corvel {
namespace Runtime {

class IRTTypeInfo {
public:
  virtual char const* GetName() = 0;
  virtual char const* GetID() = 0;
  virtual ~IRTTypeInfo() = default;
};

} // namespace Runtime
} // namespace Corvel
