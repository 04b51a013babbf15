// A loadable module that uses the text library, as a plug-in inside a host does.

#include "Platform/CoreText/CoreText.h"

extern "C" __attribute__((visibility("default"))) int CorvelTestDrawText()
{
  CTFontRef font = CTFontCreateWithName("DejaVu Sans", 12.0, nullptr);
  CTLineRef line = CTLineCreateWithText("Gain", font, nullptr, 0);
  int const drawn = line != nullptr && CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) > 0 ? 1 : 0;
  CTLineRelease(line);
  CTFontRelease(font);
  return drawn;
}
