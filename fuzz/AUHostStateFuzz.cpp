// Audio Unit hosting: a unit's saved state read by the adapter of an in-process unit and kept by
// CAUStateData, and a plug-in slot's saved value read by CAUPluginPropertyValue, all from one XML document.
// The component folders are one empty temporary folder, so no code can be loaded. Everything read is
// written back and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Audio/AUHost/CAUStateData.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"
#include "Platform/AudioUnit/AUBase.h"
#include "Platform/ComponentManager/ComponentManager.h"

using Corvel::Audio::AUHost::CAUPluginAdapter;
using Corvel::Audio::AUHost::CAUPluginPropertyValue;
using Corvel::Audio::AUHost::CAUStateData;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;

namespace {

// Feeds one parsed XML document to three readers of saved Audio Unit state: the adapter of a live
// unit, the plain state holder and the plug-in slot value. Each check reads the document, writes
// the result out and reads that into a fresh object. State held by the latter two is also passed
// to a new adapter, so it reaches a real unit as well. NewAdapter sets up the empty component
// folders on its first call, which has to come before a slot is read. These three codes identify
// the in-process unit.
constexpr OSType kType = MakeFourCharCode("aufx");
constexpr OSType kSubType = MakeFourCharCode("Fuzz");
constexpr OSType kManufacturer = MakeFourCharCode("Qvtu");

void Require(bool condition, char const* what)
{
  CorvelFuzz::Require(condition, "au_host_state", what);
}

// The smallest effect that still has state to restore: two indexed parameters in global scope.
class CFuzzUnit : public AUEffectBase
{
public:
  explicit CFuzzUnit(ComponentInstance instance) : AUEffectBase(instance) {}
  void PostConstructor() override
  {
    // The base step goes first, before global element 0 is used.
    AUEffectBase::PostConstructor();
    Globals().GetElement(0)->UseIndexedParameters(2);
  }
};

OSStatus FuzzUnitEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CFuzzUnit>::Dispatch(params, storage);
}

std::unique_ptr<CAUPluginAdapter> NewAdapter()
{
  // The static initializer runs once per process, so later adapters share the same empty folder.
  // The registry is reset after both variables are set, so that it does not keep what it knew
  // under the old ones.
  static bool const folders = [] {
    const std::string empty = CorvelFuzz::MakeTemporaryFolder("/tmp/corvel-fuzz-au-XXXXXX");
    Require(!empty.empty(), "no temporary components folder");
    setenv(kComponentsPathVariable, empty.c_str(), 1);
    setenv("HOME", empty.c_str(), 1);
    ResetComponentRegistry();
    return true;
  }();
  (void)folders;
  ComponentInstance unit = nullptr;
  // Opened straight from its entry function, so the unit needs no installed component and works
  // with the empty folders.
  Require(OpenComponentFromEntry(&FuzzUnitEntry, AudioComponentDescription{kType, kSubType, kManufacturer, 0, 0},
                                 &unit) == noErr,
          "the in-process unit did not open");
  return std::make_unique<CAUPluginAdapter>(unit, "Fuzz", "Quorvane Audio", kType, kSubType, kManufacturer);
}

void RoundTrip(Corvel::Serialization::ISerialize const& object, Corvel::Serialization::IDeSerialize& target)
{
  CorvelFuzz::XmlRoundTrip(object, target, "au_host_state");
}

void CheckAdapter(IReadDataStream const& stream)
{
  std::unique_ptr<CAUPluginAdapter> adapter = NewAdapter();
  adapter->DeSerialize(stream);
  // The second adapter has its own unit, so nothing the first one restored can stand in for what
  // the written XML carries.
  std::unique_ptr<CAUPluginAdapter> reread = NewAdapter();
  RoundTrip(*adapter, *reread);
}

void CheckStateData(IReadDataStream const& stream)
{
  CAUStateData state;
  state.DeSerialize(stream);
  // The copy is written rather than the original, which puts the copy constructor through the same
  // round trip.
  CAUStateData copy(state);
  CAUStateData reread;
  RoundTrip(copy, reread);
  NewAdapter()->DeSerialize(state.GetData());
}

void CheckSlot(IReadDataStream const& stream)
{
  // Called for its first-use setup; the adapter itself is dropped at once. This keeps the check
  // independent of the order in which the checks run.
  NewAdapter();  // the empty component folders
  CAUPluginPropertyValue value;
  // What a restore checks before the slot loads: at most the one module its read would load.
  std::vector<std::string> modules;
  // Asked before DeSerialize, on the same stream, as the list has to come from the saved data
  // alone.
  value.GetStoredModules(stream, modules);
  Require(modules.size() <= 1, "a stored slot named more than one module");
  value.DeSerialize(stream);
  // With no components to find, the slot can keep the saved codes and state but must not hold an
  // adapter.
  Require(value.GetAdapter() == nullptr, "a saved slot loaded a unit with no components installed");
  (void)value.GetPluginName();
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  CAUPluginPropertyValue reread;
  RoundTrip(value, reread);
  // The codes must survive even though no unit was loaded, or saving a project again would lose
  // track of which plug-in the slot names.
  Require(reread.GetComponentType() == value.GetComponentType() &&
            reread.GetComponentSubType() == value.GetComponentSubType() &&
            reread.GetComponentManufacturer() == value.GetComponentManufacturer(),
          "a slot's codes did not survive writing and reading");
  // Kept state is optional, so a slot without it skips this step.
  if (value.GetKeptState())
    NewAdapter()->DeSerialize(value.GetKeptState()->GetData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  // Input that is no XML document ends here and is not a failure.
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  // The checks take the document by const reference, so all three read the same content.
  CheckAdapter(xml);
  CheckStateData(xml);
  CheckSlot(xml);
  return 0;
}
