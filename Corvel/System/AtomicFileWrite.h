#pragma once
// Replacing a file's content so that a crash or a full disk never leaves it half written: the new content
// goes to a temporary file in the same folder, is flushed to the disk and then renamed over the old file.
// On any failure the temporary file is removed and the old file stays as it was.

#include <cstddef>

namespace Corvel {
namespace System {

// Writes size bytes of data as the new content of path (created when missing, mode 0600 for a new file,
// the old file's permissions otherwise). Returns whether the file now holds exactly that content.
bool WriteFileAtomically(char const* path, void const* data, std::size_t size);

} // namespace System
} // namespace Corvel
