/*
 * Checks the name and identifier that TTypeInfo reports for two runtime interfaces, read through
 * the common IRTTypeInfo base.
 */
#include "Corvel/Runtime/TTypeInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/IDynamicObject.h"

namespace Corvel {
namespace Runtime {
namespace {

struct TypeInfoCase {
  char const* label;
  // The base pointer lets one table hold different TTypeInfo instantiations.
  std::shared_ptr<IRTTypeInfo> info;
  char const* name;
  char const* id;
};

// The expected names differ in form: one keeps its "Runtime::" prefix, the other has no namespace.
TEST(TTypeInfoTest, NamesAndIdentifiersOfTheRuntimeInterfaces) {
  TypeInfoCase const cases[] = {
      {"IDynamicObject", std::make_shared<TTypeInfo<IDynamicObject>>(), "Runtime::IDynamicObject",
       "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
      {"IEventProvider", std::make_shared<TTypeInfo<Core::IEventProvider>>(), "IEventProvider",
       "{BC06277B-720E-490E-A863-C52138618F0B}"},
  };
  for (auto const& c : cases) {
    EXPECT_STREQ(c.info->GetName(), c.name) << c.label;
    EXPECT_STREQ(c.info->GetID(), c.id) << c.label;
  }
}

} // namespace
} // namespace Runtime
} // namespace Corvel
