/*
 * Holds a preset's path, list index and display name, and delegates loading to the plug-in core
 * set through SetOwner.
 */
#include "Corvel/Serialization/CXMLPresetFile.h"

#include "Corvel/Audio/Plugin/CAudioPluginInternalsBase.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CXMLPresetFile::CXMLPresetFile() : mPath(""), mIndex(-1), mOwner(nullptr) {}

// Copies share the owner pointer, which no entry deletes.
CXMLPresetFile::CXMLPresetFile(CXMLPresetFile const& other)
    : IPreset(), mPath(other.mPath), mName(other.mName), mIndex(other.mIndex), mOwner(other.mOwner)
{
}

CXMLPresetFile& CXMLPresetFile::operator=(CXMLPresetFile const& other)
{
  mPath = other.mPath;
  mName = other.mName;
  mIndex = other.mIndex;
  mOwner = other.mOwner;
  return *this;
}

CXMLPresetFile::~CXMLPresetFile() {}

char const* CXMLPresetFile::GetName() const { return mName.GetText(); }

void CXMLPresetFile::SetFile(int index, char const* path)
{
  mIndex = index;
  mPath = System::CFilePath(path);
  // Must follow the path assignment, since the name is derived from mPath, not from the argument.
  mName.Adopt(mPath.GetFileNameWithoutExtension());
}

bool CXMLPresetFile::Load()
{
  if (mOwner == nullptr)
    return false;
  // Without an earlier SetFile, this passes index -1 and an empty path.
  return mOwner->LoadPresetEntry(mIndex, mPath.GetText());
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
