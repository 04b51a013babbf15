/*
 * Builds the place and exception texts of messages, with ExceptionText appending what PlaceText
 * returns.
 */
#include "Corvel/AngelScriptEngine/Private/MessageTexts.h"

#include <cstdio>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

std::string PlaceText(char const* section, int row, int column)
{
  if (section == nullptr || section[0] == '\0')
    return std::string();
  // Two ints of at most 11 characters, the punctuation and the terminator need 26 bytes.
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "(%d:%d)", row, column);
  return std::string(" in ") + section + numbers;
}

std::string ExceptionText(char const* exception, char const* section, int row, int column)
{
  return std::string("Exception: ") + (exception != nullptr ? exception : "") + PlaceText(section, row, column);
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
