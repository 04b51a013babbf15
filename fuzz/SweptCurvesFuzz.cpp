// Swept values and swept curves: stored sample histories and curve histories read from an XML document
// (directly and as typed pointers), evaluated at times and arguments in and beyond their range, copied
// and stored again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Math/CSweptCurvesFunction.h"
#include "Corvel/Math/CSweptValues.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Math::CSweptCurvesFunction;
using Corvel::Math::CSweptValues;
using Corvel::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CSweptValues values;
  values.DeSerialize(xml);
  CorvelFuzz::Exercise(values);
  CSweptCurvesFunction curves;
  curves.DeSerialize(xml);
  CorvelFuzz::Exercise(curves);
  // Reloading over what was read, as an incremental restore does.
  values.DeSerialize(xml);
  curves.DeSerialize(xml);
  CorvelFuzz::ProbeTypedPointers(xml, "f");
  return 0;
}
