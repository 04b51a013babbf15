// Look-up tables: a stored table (range, count, values) read from an XML document into tables of every
// value type and interpolator, read back over and beyond its range, and stored again.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "Corvel/Audio/DSP/TLookupTableSerializer.h"
#include "Corvel/Math/TLUTFunction.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvel::Math;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::TLookupTableDeSerializer;
using Corvel::Serialization::TLookupTableSerializer;

template <class L>
void ReadTable(CXmlDataObject const& xml)
{
  using T = typename L::ValueType;
  L table(4);
  TLookupTableDeSerializer<L> reader(table);
  if (!xml.ReadObject("table", reader))
    reader.DeSerialize(xml);
  const T points[] = {-std::numeric_limits<T>::infinity(), std::numeric_limits<T>::lowest(), T(-1), T(0), T(0.5),
                      T(1), T(100), std::numeric_limits<T>::max(), std::numeric_limits<T>::infinity(),
                      std::numeric_limits<T>::quiet_NaN(), table.GetMin(), table.GetMax()};
  for (T x : points)
    (void)table.GetValue(x);
  for (int i = 0; i < table.GetCount() && i < 64; ++i)
    (void)table.GetTableValue(i);
  const L copy(table);
  CXmlDataObject stored("Table");
  TLookupTableSerializer<L> writer(copy);
  writer.Serialize(stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  ReadTable<CFloatNearestTable>(xml);
  ReadTable<CFloatLinearTable>(xml);
  ReadTable<CFloatSplineTable>(xml);
  ReadTable<CDoubleNearestTable>(xml);
  ReadTable<CDoubleLinearTable>(xml);
  ReadTable<CDoubleSplineTable>(xml);
  // The look-up-table functions hold such tables: read through the type registry.
  CorvelFuzz::ProbeTypedPointers(xml, "f");
  return 0;
}
