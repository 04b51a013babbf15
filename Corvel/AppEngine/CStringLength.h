#pragma once
// CStringLength: the length in bytes of a registered string's current text, the source of the ".length"
// sub-object of strings. Holds the string, not owned.

#include <cstring>

#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace AppEngine {

class CStringLength
{
public:
  explicit CStringLength(DataModel::Objects::IConstCaptureString* text) : mText(text) {}

  // 0 when the text is null.
  int GetLength() const
  {
    char const* const value = mText != nullptr ? mText->GetValue() : nullptr;
    return value != nullptr ? static_cast<int>(std::strlen(value)) : 0;
  }

private:
  DataModel::Objects::IConstCaptureString* mText;
};

} // namespace AppEngine
} // namespace Corvel
