// Value and text conversion: the input gives, line by line, a value format, a content template, the items
// of an enumeration and a typed text; the number formatter, the enumeration converter and the parameter
// formatter read the text and print values with those settings; the reader of typed values reads it for
// each kind of parameter.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamDataToText.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/DataModel/Objects/ParamTextInput.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvel::DataModel::Objects;

// The next line of text from position (without its line break); position moves past it.
std::string NextLine(std::string const& text, std::size_t& position)
{
  if (position >= text.size())
    return std::string();
  const std::size_t end = text.find('\n', position);
  const std::size_t stop = end == std::string::npos ? text.size() : end;
  std::string line = text.substr(position, stop - position);
  position = stop + 1;
  return line;
}

void Convert(IParamValueToText const& converter, char const* text)
{
  double value = 0.0;
  const bool read = converter.TextToValue(text, value);
  const double values[] = {value,
                           0.0,
                           -0.0,
                           1.5e-13,
                           -999.5,
                           123456789.0,
                           1.0e300,
                           -std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values)
  {
    char* shown = nullptr;
    converter.ToText(shown, v);
    if (shown != nullptr)
    {
      // What is shown reads back.
      double back = 0.0;
      (void)converter.TextToValue(shown, back);
    }
    delete[] shown;
  }
  (void)read;
  delete converter.Clone();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string input = CorvelFuzz::ToText(data, size);
  std::size_t position = 0;
  const std::string format = NextLine(input, position);
  const std::string content = NextLine(input, position);
  const std::string items = NextLine(input, position);
  const std::string text = position < input.size() ? input.substr(position) : std::string();
  const unsigned char flags = size > 0 ? data[size - 1] : 0;

  Corvel::CoreUtilities::CMemMessageLog log;
  CParamValueToText number(format.c_str(), (flags & 1) != 0, content.c_str(), &log);
  number.SetSignificantDigits(flags >> 4);
  number.SetDropTrailingZeros((flags & 2) != 0);
  number.SetAddSpaceAfterValue((flags & 4) != 0);
  Convert(number, text.c_str());

  CEnumToText enumeration(items.c_str(), static_cast<int>(flags) - 128);
  enumeration.SetCaseSensitive((flags & 8) != 0);
  Convert(enumeration, text.c_str());

  CParamDataToText parameter(format.c_str(), (flags & 1) != 0, content.c_str(), &log);
  const CParamInfo info(static_cast<EParamType>(flags & 3), items.c_str(), format.c_str(), content.c_str(),
                        new CEnumToText(items.c_str(), 0), nullptr, -10.0, 10.0, 0.5);
  parameter.SetParamInfo(info);
  Convert(parameter, text.c_str());

  // The reader of typed values, over each kind of parameter, also with a text control's own converter.
  for (int type = 0; type < 4; ++type)
  {
    const CParamInfo typed(static_cast<EParamType>(type), "Typed", format.c_str(), nullptr,
                           (flags & 16) != 0 ? static_cast<IParamValueToText*>(new CEnumToText(items.c_str(), 1))
                                             : new CParamValueToText(format.c_str(), (flags & 1) != 0, content.c_str()),
                           nullptr, type == 2 ? -1000.0 : 1.0, type == 2 ? 1000.0 : 16.0, 4.0);
    double value = 0.0;
    (void)ParamValueFromText(typed, text.c_str(), value);
    (void)ParamValueFromText(typed, text.c_str(), value, &parameter);
  }
  return 0;
}
