// Text-style and window element attributes: the input split at newlines into attribute texts, read as the
// font sizes of a text style, the window flags and opacity, and the window's content attributes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CWindowController.h"
#include "Corvel/AppEngine/SkinUIAttributeGroups.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Graphics/CFontDescription.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
  namespace AppEngine = Corvel::AppEngine;
  std::string const input(reinterpret_cast<char const*>(data), size);
  static char const* const names[] = {"font_size", "font_height",     "font_width", "font_escapement",
                                      "opacity",   "enable_titlebar", "borderless", "id"};
  Corvel::Containers::CNamedAttributes attributes;
  size_t start = 0;
  for (size_t i = 0; i < sizeof(names) / sizeof(names[0]) && start <= input.size(); ++i)
  {
    size_t const end = input.find('\n', start);
    attributes.SetValue(names[i],
                        input.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  Corvel::Graphics::CFontDescription font;
  font.SetHeight(12);
  font.SetWidth(8);
  AppEngine::ParseFont(font, attributes);
  AppEngine::ParseFont(font, attributes);  // again, relative to the result
  int const flags = AppEngine::ReadWindowFlags(attributes);
  double const opacity = AppEngine::ReadOpacityAttribute(attributes, "opacity");
  Corvel::Containers::CNamedAttributes const content = AppEngine::MakeWindowContentAttributes(attributes);
  // Sizes stay within the limit, flags within their eight bits, the opacity within 0..1, and the content
  // never carries the window's own placement.
  if (font.GetHeight() > AppEngine::kMaxFontExtent || font.GetHeight() < -AppEngine::kMaxFontExtent ||
      font.GetWidth() > AppEngine::kMaxFontExtent || font.GetWidth() < -AppEngine::kMaxFontExtent ||
      flags < 0 || flags > 255 || !(opacity >= 0.0 && opacity <= 1.0) || content.GetValue("opacity") != nullptr)
    std::abort();
  return 0;
}
