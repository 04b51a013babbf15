#pragma once

// An object that answers a key text (a member name, or an interface identifier for objects that
// expose interfaces that way) with the object registered under it, or null.

namespace Corvel {
namespace Runtime {

class IDynamicObject {
public:
  static constexpr char const* kInterfaceID = "{D8677D56-C42F-4831-BB39-F0F1036244A9}";
  static constexpr char const* kInterfaceName = "Runtime::IDynamicObject";

  virtual IDynamicObject* GetMember(char const* key) = 0;
  virtual IDynamicObject* GetMember(char const* key) const = 0;
  virtual ~IDynamicObject() = default;
};

} // namespace Runtime
} // namespace Corvel
