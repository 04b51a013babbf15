#pragma once
// Copying memory a hosted plug-in hands over (a VST 2 chunk: an address and a size the plug-in claims)
// without trusting it: the process reads its own memory through the kernel (process_vm_readv, else a pipe),
// which answers EFAULT for an address that is not mapped instead of faulting.

#include <cstdint>
#include <vector>

namespace Corvel {
namespace Audio {
namespace PluginHost {

// The largest block a plug-in may hand over: 256 MB.
constexpr std::uint64_t kMaxPluginDataSize = std::uint64_t(256) << 20;

// Copies size bytes at source into out. False (out emptied) when size exceeds kMaxPluginDataSize, source is
// null with a size, or any byte cannot be read.
bool CopyPluginMemory(void const* source, std::uint64_t size, std::vector<unsigned char>& out);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
