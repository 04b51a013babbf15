#pragma once
// IParamChangeCount: offered by a parameter collection that counts the value changes of its parameters.
// The count moves (release) after each changed value is stored, so a reader that loads the count (acquire)
// before reading the values and later finds it unmoved has nothing new to read. The core asks for it when
// it is connected and skips its per-block walk over the parameters while the count stays put.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace Plugin {

class IParamChangeCount
{
public:
  virtual uint32_t GetParamChangeCount() const noexcept = 0;

protected:
  ~IParamChangeCount() = default;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
