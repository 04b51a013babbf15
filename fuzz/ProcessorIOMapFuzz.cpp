// The processor I/O map: a stored map (counts and channel lists of both sides) read from an XML
// document, queried over and beyond its lists, copied, compared and stored again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Audio::DSP::CProcessorIOMap;
using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CProcessorIOMap map;
  map.DeSerialize(xml);
  for (int i = -1; i <= CProcessorIOMap::kMaxChannels; ++i)
  {
    (void)map.GetInputChannel(i);
    (void)map.GetOutputChannel(i);
  }
  CProcessorIOMap copy(map);
  (void)(copy == map);
  // A second read over a map that already holds lists.
  copy.DeSerialize(xml);
  CXmlDataObject stored("Map");
  copy.Serialize(stored);
  CProcessorIOMap reread;
  reread.DeSerialize(stored);
  return 0;
}
