// The memory data object's own stored form (item count, names and typed buffers) read from an XML
// document, then read through, copied and written back into XML.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CMemDataObject memory;
  memory.DeSerialize(xml);
  CorvelFuzz::ProbeStream(memory);
  CMemDataObject copy(memory);
  CXmlDataObject stored("Stored");
  copy.Serialize(stored);
  CXmlDataObject replayed("Replayed");
  memory.WriteTo(replayed);
  CMemDataObject reread;
  reread.DeSerialize(stored);
  return 0;
}
