#pragma once
// The sizes of a saved plug-in state, set together so that every state the plug-in writes is one that the
// plug-in itself and a host's state-file reader read back:
// - a hosted plug-in's own data block (a VST 2 chunk, a VST3 component or controller state, an Audio Unit's
//   class info) is saved up to kMaxSavedPluginDataSize bytes; a larger one is left out of the state, with a
//   message;
// - the state document (those blocks in Base64 and everything else) is written and read up to
//   kMaxStateDocumentSize bytes: room for several blocks at the bound; blocks that would take it past that
//   are left out, the largest first (Plugin/SlotStateReport.h);
// - a host's state file holds the document and the host's own few items: kMaxStateFileSize bytes.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace PluginHost {

constexpr std::uint64_t kMaxSavedPluginDataSize = std::uint64_t(32) << 20;

// The length of the Base64 text of size bytes ("=" padded).
constexpr std::uint64_t Base64TextSize(std::uint64_t size)
{
  return (size + 2) / 3 * 4;
}

constexpr std::uint64_t kMaxStateDocumentSize = std::uint64_t(256) << 20;
static_assert(kMaxStateDocumentSize >= 4 * Base64TextSize(kMaxSavedPluginDataSize) + (std::uint64_t(64) << 20),
              "a state holds four blocks at the bound and the rest of its document");

constexpr std::uint64_t kMaxStateFileSize = kMaxStateDocumentSize + (std::uint64_t(1) << 20);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
