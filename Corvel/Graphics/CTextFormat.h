#pragma once
// The text format record of text drawing: flags (bit 0 single line, bit 1 word break) and the alignments
// of the text inside its area.

#include <cstdint>

#include "Corvel/Core/Align.h"

namespace Corvel {
namespace Graphics {

class CTextFormat
{
public:
  enum EFlags : int32_t
  {
    eSingleLine = 1,
    eWordBreak = 2
  };

  CTextFormat() = default;
  CTextFormat(int32_t flags, Core::Align::EVAlign vAlign, Core::Align::EHAlign hAlign)
      : mFlags(flags), mVAlign(vAlign), mHAlign(hAlign)
  {
  }

  int32_t mFlags = eSingleLine;
  Core::Align::EVAlign mVAlign = Core::Align::eTop;
  Core::Align::EHAlign mHAlign = Core::Align::eLeft;
};

} // namespace Graphics
} // namespace Corvel
