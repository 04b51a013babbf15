// The model state: a stored state (parameters, curves, surfaces, strings, collection counts, custom
// property values and nested groups) read from an XML document, copied and written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "FuzzSupport.h"

using Corvel::AppEngine::CModelState;
using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CModelState state;
  state.DeSerialize(xml);
  for (auto const& curve : state.GetCurves())
    if (curve.GetPointer() != nullptr)
      CorvelFuzz::Exercise(*curve.GetPointer());
  for (auto const& surface : state.GetSurfaces())
    if (surface.GetPointer() != nullptr)
      CorvelFuzz::Exercise(*surface.GetPointer());
  const CModelState copy(state);
  CXmlDataObject stored("State");
  copy.Serialize(stored);
  CModelState reread;
  reread.DeSerialize(stored);
  state.Clear();
  return 0;
}
