// Filter responses: the DSP's response functions (biquad, mono quad and filter-cascade gains and phase
// shifts) read as typed pointers through the type registry from an XML document, evaluated over the
// audio range and beyond, cloned and stored again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  for (char const* name : {"f", "g", "value"})
    CorvelFuzz::ProbeTypedPointers(xml, name);
  return 0;
}
