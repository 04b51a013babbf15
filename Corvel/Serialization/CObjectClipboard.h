#pragma once
// CObjectClipboard: the object clipboard over the system clipboard, made on the stack around
// CClipboard::GetInstance by callers on the main thread, who show their own message when a result is
// false.
//
// Entry type name: "_QuorvaneAudio_-[" + applicative type + "]-" + data name (null texts count as empty).
// A type name belongs to this system when it begins with that prefix and holds "]-"; the first "]-" ends
// the applicative type. Entry content: the compact XML print of a document whose root "ClipboardData"
// holds the text item "DataType" (the class identifier, typed objects only) and the child "Data" (the
// object's items), followed by one zero byte.
//
// Entries are visited in the system clipboard's type order and the first match decides. Entries of other
// applications are skipped, never parsed; content that is not valid XML or lacks "Data" is refused with a
// false result before the object is touched. With a message log given, a paste or creation that refuses
// the entry it found adds one error to it.

#include <string>

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Serialization/IObjectClipboard.h"

namespace Corvel {
namespace System {
class IClipboard;
} // namespace System

namespace Serialization {

class CObjectClipboard : public virtual IObjectClipboard
{
public:
  static constexpr char const* kTypePrefix = "_QuorvaneAudio_-[";
  static constexpr char const* kTypeSeparator = "]-";

  // clipboard is not owned and may be null (every operation then fails); log (not owned, may be null)
  // receives the refusals of damaged entries.
  explicit CObjectClipboard(System::IClipboard* clipboard, Core::IMessageLog* log = nullptr);

  bool Clear() override;
  bool CopyTypedObject(ITypeSerializable const& object, char const* dataName, char const* applicativeType) override;
  bool CopyObject(ISerialize const& object, char const* dataName, char const* applicativeType) override;
  bool CanPaste(char const* dataName, char const* applicativeType) const override;
  bool CanPasteTypedObject(char const* interfaceID, char const* applicativeType) const override;
  bool PasteObject(IDeSerialize& object, char const* dataName, char const* applicativeType) const override;
  void* CreateTypedObject(char const* interfaceID, char const* applicativeType) const override;
  ~CObjectClipboard() override;

private:
  bool Copy(ISerialize const& object, char const* dataType, char const* dataName, char const* applicativeType);

  // Adds the error for a refused entry of that type to the log, when there is one.
  void ReportRefusedEntry(std::string const& type) const;

  System::IClipboard* mClipboard;
  Core::IMessageLog* mLog;
};

} // namespace Serialization
} // namespace Corvel
