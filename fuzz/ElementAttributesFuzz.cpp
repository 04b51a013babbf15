// Element property attributes: the input split at newlines into attribute texts, read as the layout ranges,
// the maximum zoom and the skin root's window opacity.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"
#include "Corvel/DataModel/Bindings/Elements/LayoutBindings.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
  using namespace Corvel::DataModel::Bindings;
  std::string const input(reinterpret_cast<char const*>(data), size);
  std::vector<std::string> texts;
  size_t start = 0;
  while (start <= input.size() && texts.size() < 8)
  {
    size_t const end = input.find('\n', start);
    texts.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  static char const* const names[] = {"min_h_margin", "max_h_margin", "min_v_margin", "max_v_margin",
                                      "min_spacing",  "max_spacing",  "x_max_zoom",   "max_zoom"};
  Corvel::Containers::CNamedAttributes attributes;
  for (size_t i = 0; i < texts.size(); ++i)
    attributes.SetValue(names[i], texts[i].c_str());
  SLayoutRanges const ranges = ReadLayoutRanges(attributes);
  double const zoom = ReadMaxZoom(attributes, "x_") + ReadMaxZoom(attributes, "");
  double const opacity = ReadWindowOpacityAttribute(texts.empty() ? nullptr : texts[0].c_str());
  // The opacity is clamped, the zoom finite, and a range absent from the input keeps its default.
  if (!(opacity >= 0.0 && opacity <= 1.0) || !std::isfinite(zoom) || (texts.size() < 6 && ranges.maxSpacing != 100))
    std::abort();
  return 0;
}
