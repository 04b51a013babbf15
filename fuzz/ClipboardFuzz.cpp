// The system and object clipboards: the input is the content of this system's clipboard entries (a data
// entry and one per typed-object interface) and the name and data of a foreign entry; the types are walked,
// and the entries pasted into a memory data object and created as typed objects.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "FuzzSupport.h"
#include "Corvel/System/CClipboard.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardTestHooks.h"

namespace {

using Corvel::Serialization::CObjectClipboard;

char const* const kApplicativeType = "Fuzz";

std::string EntryType(char const* dataName)
{
  return std::string(CObjectClipboard::kTypePrefix) + kApplicativeType + CObjectClipboard::kTypeSeparator + dataName;
}

template <class I>
void PasteTyped(CObjectClipboard const& clipboard)
{
  (void)clipboard.CanPasteTypedObject(I::kInterfaceID, kApplicativeType);
  std::unique_ptr<I> object(static_cast<I*>(clipboard.CreateTypedObject(I::kInterfaceID, kApplicativeType)));
  if (object)
  {
    clipboard.PasteObject(*object, I::kInterfaceID, kApplicativeType);
    CorvelFuzz::Exercise(*object);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  Platform::AppKit::SetHeadless(true);  // the process's own pasteboard, not a display's clipboard
  Corvel::System::IClipboard& system = Corvel::System::CClipboard::GetInstance();
  system.Clear();
  const std::int32_t length = static_cast<std::int32_t>(size > 1000000 ? 1000000 : size);
  for (char const* name : {"Data", Corvel::Math::IFunction::kInterfaceID, Corvel::Math::IBinaryFunction::kInterfaceID,
                           Corvel::Math::IConstant::kInterfaceID,
                           Corvel::DataModel::Objects::IDynamicPropertyValue::kInterfaceID})
    system.SetData(data, length, EntryType(name).c_str());

  // A foreign type name as another application may declare one, then every type walked.
  const std::string foreign(reinterpret_cast<char const*>(data), size < 64 ? size : 64);
  Platform::AppKit::PutPasteboardEntry(foreign.c_str(), data, static_cast<std::size_t>(length));
  std::unique_ptr<Corvel::Containers::IConstValueIterator<char const*>> formats(system.GetFormats());
  if (formats)
    for (formats->First(); !formats->IsDone(); formats->Next())
      (void)system.HasFormat(formats->GetValue());

  CObjectClipboard clipboard(&system);
  (void)clipboard.CanPaste("Data", kApplicativeType);
  Corvel::Serialization::CMemDataObject pasted;
  if (clipboard.PasteObject(pasted, "Data", kApplicativeType))
    CorvelFuzz::ProbeStream(pasted);
  PasteTyped<Corvel::Math::IFunction>(clipboard);
  PasteTyped<Corvel::Math::IBinaryFunction>(clipboard);
  PasteTyped<Corvel::Math::IConstant>(clipboard);
  PasteTyped<Corvel::DataModel::Objects::IDynamicPropertyValue>(clipboard);

  // The same bytes as another program's clipboard text on a display, as UTF-8 and as ISO 8859-1: read back
  // as the pasteboard's text.
  for (bool latin1 : {false, true})
  {
    Platform::AppKit::PutForeignClipboardText(data, static_cast<std::size_t>(length), latin1);
    std::unique_ptr<Corvel::Core::IConstBuffer> text(system.GetData(Platform::AppKit::kPasteboardTextType));
    // Each byte becomes at most one replacement character (three bytes), a Latin-1 one at most two bytes.
    CorvelFuzz::Require(text != nullptr && text->GetSize() <= 3 * static_cast<std::size_t>(length), "clipboard",
                        "another program's text reads back as UTF-8 of its size");
  }
  system.Clear();
  return 0;
}
