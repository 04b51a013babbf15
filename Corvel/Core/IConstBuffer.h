#pragma once
// IConstBuffer: read access to a block of bytes that another object holds (the data of a clipboard entry).
// The receiver of a buffer deletes it; the bytes stay valid until then.

#include <cstddef>

namespace Corvel {
namespace Core {

class IConstBuffer
{
public:
  // The first byte, or null for an empty block.
  virtual void const* GetData() const = 0;
  // The number of bytes.
  virtual std::size_t GetSize() const = 0;
  virtual ~IConstBuffer() {}
};

} // namespace Core
} // namespace Corvel
