// The undo history: states read from an XML document (children "s0" .. "s7", each in the memory data
// object's own form) pushed as steps, then undone and redone, whole or as differences, with the history's
// size limit from the item "max".

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/Serialization/CIncrementalHistoryManager.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvel::Serialization;

// A target whose state is a memory data object; a restore reads everything the step offers.
class CTarget : public virtual ISerializable
{
public:
  bool Serialize(IWriteDataStream& stream) const override { return mState.WriteTo(stream); }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    CorvelFuzz::ProbeStream(stream, 1);
    return true;
  }

  CMemDataObject mState;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  int maximum = -1;
  xml.ReadInt("max", maximum);
  bool differences = false;
  xml.ReadBool("differences", differences);

  CTarget target;
  CIncrementalHistoryManager history(&target);
  history.SetMaxSize(maximum < -1 ? -1 : (maximum > 16 ? 16 : maximum));
  history.SetApplyDifferencesOnly(differences);
  history.PushState();
  for (int step = 0; step < 8; ++step)
  {
    const std::string name = "s" + std::to_string(step);
    target.mState.Clear();
    if (!xml.ReadObject(name.c_str(), target.mState))
      continue;
    if (step % 3 == 2)
      history.UpdateCurrentState();
    else
      history.PushState();
  }
  while (history.CanUndo())
    history.Undo();
  history.SetApplyDifferencesOnly(!differences);
  while (history.CanRedo())
    history.Redo();
  history.Undo();
  history.Clear();
  return 0;
}
