// The stored record of a persistent sub-skin: an XML document read into a CSubSkinPersistentData (and as a
// typed pointer of any registered kind under "value"), cloned, written back and read again; what the record
// would make a sub-skin load must never be an inline text other than the declared one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Corvel/AppEngine/CSubSkinPersistentData.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::AppEngine::CSubSkinPersistentData;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Corvel::Serialization::CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CSubSkinPersistentData record;
  record.DeSerialize(xml);
  CorvelFuzz::Exercise(record);
  CorvelFuzz::ProbeTypedPointers(xml, "value");

  CSubSkinPersistentData reread;
  CorvelFuzz::XmlRoundTrip(record, reread, "sub_skin_record");
  CorvelFuzz::Require(reread.GetSourceType() == record.GetSourceType(), "sub_skin_record",
                      "the source type changes in a round trip");

  char const* const declared = "<SKIN/>";
  const CSubSkinPersistentData applied = Corvel::AppEngine::SubSkinRecordToApply(&record, "main.xml", declared);
  CorvelFuzz::Require(applied.GetSourceType() != CSubSkinPersistentData::kTextSource ||
                          std::strcmp(applied.GetSource(), declared) == 0,
                      "sub_skin_record", "an inline text other than the declared one would be loaded");
  return 0;
}
