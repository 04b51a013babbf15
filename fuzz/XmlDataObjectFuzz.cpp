// The XML data object: a document text parsed and read in each item mode, typed pointers created
// through the type registry, then printed again; what is printed reads back and prints the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  for (int mode : {CXmlDataObject::kAttributesMode, CXmlDataObject::kElementsMode, CXmlDataObject::kTypedElementsMode})
  {
    CXmlDataObject xml("Fuzz", mode);
    if (!xml.Parse(text.c_str(), text.size()))
      continue;
    (void)xml.GetRootName();
    CorvelFuzz::ProbeStream(xml);
    char* printed = nullptr;
    xml.Print(printed);
    CXmlDataObject again("Fuzz", mode);
    if (!again.Parse(printed, std::strlen(printed)))
      std::abort();
    char* reprinted = nullptr;
    again.Print(reprinted);
    if (std::strcmp(printed, reprinted) != 0)
      std::abort();
    delete[] reprinted;
    delete[] printed;
  }
  return 0;
}
