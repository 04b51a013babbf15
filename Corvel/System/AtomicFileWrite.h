#pragma once
// Replacing a file's content so that a crash, a kill or a full disk never leaves it half written, and never
// writes through a link: the new content goes to an unnamed file in the target's folder (O_TMPFILE), is
// flushed to the disk and only then given a name there and renamed over the old entry (a second name,
// "NAME.XXXXXX.link", when an entry is there; the next write of the same target removes one that a kill
// left, and a write whose second name another write removed so is made again). The old entry (a file, a symbolic link or one name of a hard-linked file) is replaced, never
// written into. Where the file system refuses unnamed files, a named temporary file "NAME.XXXXXX" is used,
// and such files of the same target older than a minute (left by a killed write) are removed. On any
// failure the old file stays as it was, nothing is left behind, and errno gives the cause (EROFS, ENOSPC,
// EACCES, ...).

#include <cstddef>

namespace Corvel {
namespace System {

// Writes size bytes of data as the new content of path (created when missing, mode 0600 for a new file,
// the old file's permissions otherwise). Returns whether the file now holds exactly that content.
bool WriteFileAtomically(char const* path, void const* data, std::size_t size);

// The same for relativePath below the folder open at folderDescriptor: every component is resolved beneath
// that folder (openat2 with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS: no absolute path, no "..", and no
// symbolic link may leave it; links that stay inside are followed), so a folder swapped for a link after a
// check is never left. Missing folders are not created. False with errno EXDEV for a path that leaves it.
bool WriteFileAtomicallyBeneath(int folderDescriptor, char const* relativePath, void const* data,
                                std::size_t size);

// Opens relativePath below the folder open at folderDescriptor as WriteFileAtomicallyBeneath resolves it,
// with flags and mode (for O_CREAT) as for open (O_CLOEXEC is added). Returns the descriptor, or -1 with errno
// (EXDEV or ELOOP for a path that leaves the folder, ENOSYS on a system without openat2).
int OpenBeneath(int folderDescriptor, char const* relativePath, int flags, unsigned mode = 0);

// The same beneath the folder at folderPath (absolute, canonical: a link as its last part is not followed).
int OpenBeneathFolder(char const* folderPath, char const* relativePath, int flags, unsigned mode = 0);

namespace Private {
// For tests: false makes every write use the named temporary file, as on a file system without O_TMPFILE.
void UseUnnamedTemporaryFiles(bool use);
// For tests: runs hook (null: none) between an unnamed file's second name and its rename over the target.
void SetBeforeRenameHook(void (*hook)());
} // namespace Private

} // namespace System
} // namespace Corvel
