/*
 * Maps the "mux_function" text to what combines several linked sources. The parameter reader
 * leaves the name to FindMuxFunction and falls back to the mean, so its result is non-null; the
 * curve reader compares the four operators itself and has no fallback, so its caller must handle
 * null.
 */
#include "Corvel/AppEngine/MuxFunctionReaders.h"

#include <cstring>

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunctionsOperation.h"

namespace Corvel {
namespace AppEngine {

DataModel::Objects::MuxFunction ParseMuxFunction(Containers::IConstNamedAttributes const& attributes)
{
  char const* const name = attributes.GetValue("mux_function");
  DataModel::Objects::MuxFunction const function =
      name != nullptr ? DataModel::Objects::FindMuxFunction(name) : nullptr;
  return function != nullptr ? function : &DataModel::Objects::MuxMean;
}

Math::TNFunctionsAggregate<Math::IFunction>* CreateMuxCurve(Containers::IConstNamedAttributes const& attributes)
{
  char const* const name = attributes.GetValue("mux_function");
  if (name == nullptr)
    return nullptr;
  // strcmp wants the whole text to match, so "+ " with a trailing blank gives null.
  if (std::strcmp(name, "+") == 0)
    return new Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>();
  if (std::strcmp(name, "-") == 0)
    return new Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference>();
  if (std::strcmp(name, "/") == 0)
    return new Math::TFunctionsOperation<&Math::FunctionsLibrary::Division>();
  if (std::strcmp(name, "*") == 0)
    return new Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>();
  return nullptr;
}

} // namespace AppEngine
} // namespace Corvel
