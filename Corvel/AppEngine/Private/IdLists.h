#pragma once
// The ";"-separated identifier lists of model elements (trigger events, collection sources, group members).

#include <cstddef>
#include <string>
#include <vector>

namespace Corvel {
namespace AppEngine {
namespace Private {

// The ";"-separated pieces of text, untrimmed; an empty or null text gives none.
inline std::vector<std::string> SplitIdList(char const* text)
{
  std::vector<std::string> pieces;
  if (text == nullptr || text[0] == '\0')
    return pieces;
  std::string const all(text);
  std::size_t start = 0;
  for (;;)
  {
    std::size_t const end = all.find(';', start);
    pieces.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return pieces;
}

} // namespace Private
} // namespace AppEngine
} // namespace Corvel
