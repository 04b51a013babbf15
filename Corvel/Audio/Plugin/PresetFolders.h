#pragma once
// Scanning of preset folders: a folder tree is walked into a flat list of preset files (CXMLPresetFile,
// ".preset" regular files, links followed) plus a tree of folders whose items are positions in that list.
// Within a folder the presets of its sub-folders (depth first, in the order the platform lists them; nothing
// is sorted) come before the folder's own files. Nothing is read from the preset files, only their names.
//
// Indices: every preset file stores position in the list + the index offset (the number of factory
// presets before the user presets); folder items store positions without the offset. The folder start list
// (user presets only) holds the index at which each top-level sub-folder's presets begin, then the index of
// the folder's own files when it has any: MIDI bank g (from 1) runs from entry g-1 to entry g.

#include "Corvel/Containers/Folder.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Serialization/CXMLPresetFile.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase;

typedef CoreUtilities::TDynamicCollection<CXMLPresetFile, IPreset> CPresetFiles;
typedef Containers::Folder<int, int> CPresetFolder;
typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CFolderStartList;

// Scans folderPath into node (sub-folders and own items), appending preset files to presets and, when
// startList is given, group starts to it; returns the number of presets found below the folder. A folder
// that cannot be opened yields nothing. The caller empties node, presets and startList before a top-level
// scan. Sub-folders deeper than a bound (64 levels) are listed but not scanned, so a looping link cannot
// recurse without end.
int ScanPresetFolder(char const* folderPath, CPresetFolder& node, CPresetFiles& presets,
                     CAudioPluginInternalsBase* owner, int indexOffset, CFolderStartList* startList);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
