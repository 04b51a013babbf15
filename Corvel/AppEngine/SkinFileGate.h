#pragma once
// Where a skin may write files. Without a dialog a skin writes only inside its own folder, when it is a
// user skin (not one of the product's, and not a folder that holds the user data folders), or inside its
// data folder, "Skin Data/<its folder's name>" in the first user data folder (made on demand). A path the
// user chose in one of the skin's dialogs (a file, or anything inside a chosen folder) stays writable for
// that skin while its actions live. A write goes below the allowed folder's descriptor (openat2 with
// RESOLVE_BENEATH) into an unnamed file named only when complete, so no write goes through a symbolic or
// hard link, and a link swapped in after the check never leads outside. Reads go beneath the allowed folder
// the same way (OpenSkinFile). Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AppEngine {

// The paths the user chose in a skin's dialogs or picked in its file-select menus; shared by every action,
// reader and sub-skin of the skin.
class CSkinFileGrants
{
public:
  // A chosen file or folder (absolute): readable and writable.
  void Grant(std::string const& path);
  // Whether path (absolute) is a chosen file, or lies inside a chosen folder.
  bool Holds(std::string const& path) const;
  // A file the user picked in a file-select menu (absolute): readable only.
  void GrantReading(std::string const& file);
  // Whether path (absolute) may be read: held, or a picked file.
  bool HoldsForReading(std::string const& path) const;
  // The folder to open canonical (a resolved path HoldsForReading allows) beneath: a chosen folder holding
  // it, else the parent of the chosen or picked file it is (exactFile set); "" when not held.
  std::string ReadingBase(std::string const& canonical, bool& exactFile) const;

private:
  std::vector<std::string> mPaths;      // canonical
  std::vector<std::string> mReadFiles;  // canonical
};

// The data folder of the skin whose folder is skinFolder: "" without user data folders.
std::string SkinDataFolder(std::string const& skinFolder);

// The one rule for every file a skin names (documents, includes, scripts, images, fonts, object files):
// it reads only inside its folders (skinFolders) and their data folders, the product's data folders,
// (font) the system's font folders, and what grants holds for reading (null: nothing). Containment is
// decided on the resolved path, so a link whose target stays inside is allowed. "" when path may be read,
// else the line that refuses it.
std::string SkinReadRefusal(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                            std::string const& path, bool font = false);

// Opens path for reading under that rule, beneath the allowed folder's descriptor (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS): a link swapped in after the check that leads outside is never
// followed, one that stays inside is. Every reader of a file a skin names reads this descriptor. Returns it
// (O_RDONLY | O_NONBLOCK; the caller closes it) with resolved set to the path it was opened as, or -1: with
// refusal set when the path lies or comes to lead outside (or the system cannot open beneath a folder),
// else with errno (a missing file).
int OpenSkinFile(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants, std::string const& path,
                 std::string& refusal, bool font = false, std::string* resolved = nullptr);

// Reads the whole regular file OpenSkinFile opens, at most maxBytes (as System::ReadRegularFile); a refusal
// gives kReadCannotOpen with refusal set.
System::EReadResult ReadSkinFile(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                                 std::string const& path, std::size_t maxBytes, std::string& text,
                                 std::string& refusal, bool font = false, std::string* resolved = nullptr);

// A checked place to write one file: the allowed folder held open and the path below it.
class CSkinWriteTarget
{
public:
  // Decides whether a skin with these folders may write path (absolute), given its grants (null: none).
  CSkinWriteTarget(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                   std::string const& path);
  ~CSkinWriteTarget();
  CSkinWriteTarget(CSkinWriteTarget const&) = delete;
  CSkinWriteTarget& operator=(CSkinWriteTarget const&) = delete;

  // "" when the write is allowed, else why not.
  std::string const& Refusal() const { return mRefusal; }
  // Replaces the file's content; false with errno on failure (also when refused: EACCES).
  bool Write(void const* data, std::size_t size) const;

private:
  int mFolder = -1;
  std::string mRelative;
  std::string mRefusal;
};

} // namespace AppEngine
} // namespace Corvel
