/*
 * Converts parameter values between text and double, with the parameter type choosing the accepted
 * spellings and the printed precision. Reading parses into a local variable first, so the caller's
 * value is written only after the parse has succeeded.
 */
#include "Corvel/DataModel/Controls/ParamValueText.h"

#include <cstring>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/Private/NumberText.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

bool TextToParamValue(char const* text, double& value, Objects::EParamType type)
{
  if (text == nullptr)
    return false;
  switch (type)
  {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTwoState:
    {
      int integer = 0;
      // The number is tried before the words and is stored as read, so "5" gives 5.0 rather than
      // 1.0.
      if (Core::StrToInt(text, integer, 10) > 0)
      {
        value = integer;
        return true;
      }
      if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0)
      {
        value = 1.0;
        return true;
      }
      if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0)
      {
        value = 0.0;
        return true;
      }
      return false;
    }
    case Objects::kParamTypeInteger:
    {
      int integer = 0;
      if (Core::StrToInt(text, integer, 10) <= 0)
        return false;
      value = integer;
      return true;
    }
    default:
    {
      double real = 0.0;
      if (Core::StrToDouble(text, real) <= 0)
        return false;
      value = real;
      return true;
    }
  }
}

char* FormatParamValue(Objects::EParamType type, double value)
{
  char buffer[Private::kNumberTextSize];
  // Printing rounds where reading cuts: an integer parameter holding 3.7 prints as "4", while the
  // text "3.7" reads as 3.
  Private::PrintNumber(buffer, Objects::IsTwoStateParamType(type) || type == Objects::kParamTypeInteger ? "%.0f" : "%.2f",
                       value);
  return Core::CCharString(buffer).Duplicate();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
