/*
 * Each folder is walked twice, first for its sub-folders and then for its files, which puts the
 * presets of the sub-folders ahead of its own. The whole recursion appends to one flat list, while
 * every folder fills its own node with positions in that list. Group starts are written at the top
 * level only.
 */
#include "Corvel/Audio/Plugin/PresetFolders.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "Corvel/System/CDirectoryWalker.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

constexpr int kMaxDepth = 64;
constexpr char const* kPresetExtension = ".preset";

void Append(CFolderStartList& list, int value)
{
  const int size = list.GetSize();
  list.SetSize(size + 1, false);
  list[size] = value;
}

int Scan(char const* folderPath, CPresetFolder& node, CPresetFiles& presets, CAudioPluginInternalsBase* owner,
         int indexOffset, CFolderStartList* startList, int depth)
{
  int count = 0;
  System::CDirectoryWalker walker(folderPath);
  for (walker.First(); !walker.IsDone(); walker.Next())
  {
    char const* name = walker.GetValue();
    // The entries "." and ".." would lead the scan back into this folder or up into its parent.
    if (!walker.IsDirectory() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    System::CFilePath path(folderPath);
    path.Append(name);
    // The node's sub-folder list may move when it grows: keep the index, not the reference.
    const int subIndex = node.GetSubFolders().GetCount();
    node.AddSubFolder(name);
    int found = 0;
    // The top folder has depth 0, so folders down to depth 64 are scanned. The null start list
    // keeps deeper levels from adding groups of their own.
    if (depth < kMaxDepth)
      found = Scan(path.GetText(), node.GetSubFolderList().GetElement(subIndex), presets, owner, indexOffset,
                   nullptr, depth + 1);
    // Written before count grows, so it is the group's first index. With an offset of 10 and
    // sub-folders holding 3, 0 and 2 presets the entries are 10, 13 and 13, and own files would
    // start at 15. This agrees with the preset indices only if the list was empty at the start.
    if (startList != nullptr)
      Append(*startList, count + indexOffset);
    count += found;
  }
  bool firstFile = true;
  for (walker.First(); !walker.IsDone(); walker.Next())
  {
    if (walker.IsDirectory())
      continue;
    System::CFilePath path(folderPath);
    path.Append(walker.GetValue());
    std::unique_ptr<char[]> extension(path.GetExtension());
    if (std::strcmp(extension.get(), kPresetExtension) != 0)
      continue;
    // Regular files only (links followed): opening a FIFO or a device would block or read without end.
    struct stat status;
    if (stat(path.GetText(), &status) != 0 || !S_ISREG(status.st_mode))
      continue;
    // Waits for the first accepted file, so a folder holding only other files adds no entry.
    if (startList != nullptr && firstFile)
      Append(*startList, count + indexOffset);
    firstFile = false;
    const int position = presets.GetCount();
    presets.SetSize(position + 1, false);
    CXMLPresetFile& preset = presets.GetElement(position);
    preset.SetOwner(owner);
    preset.SetFile(position + indexOffset, path.GetText());
    node.AddItem(position);
    ++count;
  }
  return count;
}

} // namespace

int ScanPresetFolder(char const* folderPath, CPresetFolder& node, CPresetFiles& presets,
                     CAudioPluginInternalsBase* owner, int indexOffset, CFolderStartList* startList)
{
  if (folderPath == nullptr || folderPath[0] == '\0')
    return 0;
  return Scan(folderPath, node, presets, owner, indexOffset, startList, 0);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
