// VST3 hosting: a plug-in's saved state read by the loaded plug-in's adapter (an in-process plug-in that is
// its own controller and reads every state stream it is handed to the end) and kept by CVST3StateData, and
// a plug-in slot's saved value read by CVST3PluginPropertyValue, all from one XML document. The slot's
// VST3 folder is an empty temporary folder and no stored path may load code. Everything read is written
// back and read again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Corvel/Audio/VST3Host/CVST3StateData.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"
#include "tests/Audio/VST3Host/FakeVST3Plugin.h"

using Corvel::Audio::VST3Host::CVST3HostApplication;
using Corvel::Audio::VST3Host::CVST3PluginAdapter;
using Corvel::Audio::VST3Host::CVST3PluginPropertyValue;
using Corvel::Audio::VST3Host::CVST3StateData;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;

namespace {

void Require(bool condition, char const* what)
{
  CorvelFuzz::Require(condition, "vst3_host", what);
}

// Reads a state stream to its end, as a plug-in would; the bytes it keeps.
std::vector<char> ReadToEnd(Steinberg::IBStream* stream)
{
  Require(stream != nullptr, "the plug-in was handed no stream");
  std::vector<char> bytes;
  char buffer[256];
  for (;;)
  {
    Steinberg::int32 read = 0;
    Require(stream->read(buffer, sizeof(buffer), &read) == Steinberg::kResultOk, "a state stream refused a read");
    Require(read >= 0 && read <= static_cast<Steinberg::int32>(sizeof(buffer)), "a read gave a bad count");
    if (read == 0)
      break;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  return bytes;
}

class CStrictPlugin : public VST3Test::CFakeVST3Plugin
{
public:
  Steinberg::tresult setState(Steinberg::IBStream* state) override
  {
    mState = ReadToEnd(state);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult getState(Steinberg::IBStream* state) override
  {
    Steinberg::int32 written = 0;
    if (!mState.empty())
      state->write(mState.data(), static_cast<Steinberg::int32>(mState.size()), &written);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult setComponentState(Steinberg::IBStream* state) override
  {
    ReadToEnd(state);
    return Steinberg::kResultOk;
  }

  std::vector<char> mState{1, 2, 3, 4};
};

// An empty folder of its own (removed at exit) as the VST3 folder.
std::string const& EmptyFolder()
{
  static const std::string folder = [] {
    std::string made = CorvelFuzz::MakeTemporaryFolder("/tmp/corvel-fuzz-vst3-XXXXXX");
    Require(!made.empty(), "no temporary VST3 folder");
    return made;
  }();
  return folder;
}

// Writes object into a new document, prints and parses it, and reads it back into target.
void RoundTrip(Corvel::Serialization::ISerialize const& object, Corvel::Serialization::IDeSerialize& target)
{
  CorvelFuzz::XmlRoundTrip(object, target, "vst3_host");
}

// An adapter around plugin (its own controller), with no module behind it.
std::unique_ptr<CVST3PluginAdapter> NewAdapter(CStrictPlugin& plugin)
{
  CVST3HostApplication* host = new CVST3HostApplication();
  return std::unique_ptr<CVST3PluginAdapter>(new CVST3PluginAdapter(
      &plugin, &plugin, &plugin, host, nullptr, nullptr, Corvel::Audio::DSP::CFilterProductInfo()));
}

void CheckAdapter(IReadDataStream const& stream)
{
  CStrictPlugin plugin;
  CStrictPlugin other;
  {
    std::unique_ptr<CVST3PluginAdapter> adapter = NewAdapter(plugin);
    adapter->DeSerialize(stream);
    std::unique_ptr<CVST3PluginAdapter> reread = NewAdapter(other);
    RoundTrip(*adapter, *reread);
  }
  Require(other.mState == plugin.mState, "a plug-in state did not survive writing and reading");
}

void CheckStateData(IReadDataStream const& stream)
{
  CVST3StateData state;
  state.DeSerialize(stream);
  CVST3StateData copy(state);
  CVST3StateData reread;
  RoundTrip(copy, reread);
  // The kept state handed to a plug-in once it loads.
  CStrictPlugin plugin;
  NewAdapter(plugin)->DeSerialize(state.GetData());
}

void CheckSlot(IReadDataStream const& stream)
{
  CVST3PluginPropertyValue::SetPluginsFolder(EmptyFolder().c_str());
  CVST3PluginPropertyValue value;
  // What a restore checks before the slot loads: at most the one module its read would load.
  std::vector<std::string> modules;
  value.GetStoredModules(stream, modules);
  Require(modules.size() <= 1, "a stored slot named more than one module");
  value.DeSerialize(stream);
  Require(value.GetAdapter() == nullptr, "a stored path loaded a plug-in");
  (void)value.GetPluginName();
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  CVST3PluginPropertyValue reread;
  RoundTrip(value, reread);
  Require(reread.GetAdapter() == nullptr, "a written slot loaded a plug-in");
  if (value.GetSavedState() != nullptr)
  {
    CStrictPlugin plugin;
    NewAdapter(plugin)->DeSerialize(value.GetSavedState()->GetData());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CheckAdapter(xml);
  CheckStateData(xml);
  CheckSlot(xml);
  return 0;
}
