// A class that registers itself with the type registry from a static initializer of its own library.
// Nothing refers to it by symbol: the registry test creates it from its class identifier alone, which
// works only when the library is linked whole.

#include "Corvel/Core/TOwnership.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/Runtime/TStaticFactory.h"

namespace {

class CTestPluginObject : public Corvel::Runtime::CDynamicObject {
public:
  static char const* const kClassID;

  // Answers "plugin" with a member of its own, so the creator can tell which class it got.
  CTestPluginObject() {
    AddMember(new Corvel::Core::TOwnership<Corvel::Runtime::IDynamicObject>(
                  new Corvel::Runtime::CDynamicObject(), Corvel::Core::TOwnership<Corvel::Runtime::IDynamicObject>::kOwned),
              "plugin");
  }
};

char const* const CTestPluginObject::kClassID = "{6B1E43A0-5C2D-4f7e-9A81-2D3C4B5A6F70}";

} // namespace

CORVEL_REGISTER_OBJECT_CLASS(CTestPluginObject, Corvel::Runtime::IDynamicObject);
