#pragma once
// The record the private editor property (64000) hands to the view bundle: a magic number, a version and
// the editor object. The view side checks the record before it uses the pointer.

#include <cstdint>
#include <cstring>

namespace Corvel {
namespace Audio {
namespace Plugin {
class IPluginGUI;
} // namespace Plugin
} // namespace Audio
} // namespace Corvel

namespace CorvelExt {
namespace AUPlugin {

enum : uint32_t {
  kAUEditorRecordMagic = 0x51564544u,  // "QVED"
  kAUEditorRecordVersion = 1,
  kAUEditorProperty = 64000,
};

struct CAUEditorRecord
{
  uint32_t mMagic;
  uint32_t mVersion;
  Corvel::Audio::Plugin::IPluginGUI* mEditor;
};

// The view side: the editor of a record read through the property, or null when the data is not a record
// of this version.
inline Corvel::Audio::Plugin::IPluginGUI* EditorFromRecord(void const* data, uint32_t size)
{
  if (!data || size != sizeof(CAUEditorRecord))
    return nullptr;
  CAUEditorRecord record;
  std::memcpy(&record, data, sizeof record);
  if (record.mMagic != kAUEditorRecordMagic || record.mVersion != kAUEditorRecordVersion)
    return nullptr;
  return record.mEditor;
}

} // namespace AUPlugin
} // namespace CorvelExt
