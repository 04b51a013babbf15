// The INI data object: a settings text loaded by SimpleIni, every section read as a data object, typed
// pointers created through the type registry from its child sections.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "Corvel/Serialization/CIniDataObject.h"
#include "FuzzSupport.h"

using Corvel::Serialization::CIniBaseDataObject;
using Corvel::Serialization::CIniDataObject;
using Corvel::Serialization::CIniDocument;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CIniDataObject ini("Settings");
  CIniDocument& document = ini.GetDocument();
  if (document.LoadData(text.data(), text.size()) < 0)
    return 0;
  CorvelFuzz::ProbeStream(ini);
  CIniDocument::TNamesDepend sections;
  document.GetAllSections(sections);
  int viewed = 0;
  for (auto const& section : sections)
  {
    if (++viewed > 8)
      break;
    const std::string name = section.pItem != nullptr ? section.pItem : "";
    CIniBaseDataObject view(name.c_str(), "", &document);
    CorvelFuzz::ProbeStream(view, 1);
  }
  std::string saved;
  document.Save(saved);
  return 0;
}
