// VST 2 hosting: a plug-in's saved state read by the loaded plug-in's adapter (two in-process plug-ins,
// one with parameters and programs, one with chunks) and kept by CVSTStateData, and a plug-in slot's saved
// value read by CVSTPluginPropertyValue, all from one XML document. The in-process plug-ins check what
// the host hands them against the plug-in interface (parameter values 0..1, program numbers in range,
// program names within their buffer); the slot's VST folder is an empty temporary folder and no stored
// path may load code. Everything read is written back and read again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTStateData.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using namespace Platform::VST2;
using Corvel::Audio::VSTHost::CVSTPluginAdapter;
using Corvel::Audio::VSTHost::CVSTPluginPropertyValue;
using Corvel::Audio::VSTHost::CVSTStateData;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;

namespace {

void Require(bool condition, char const* what)
{
  CorvelFuzz::Require(condition, "vst_host", what);
}

// The interface's program name buffer, terminator included.
constexpr int kProgramNameSize = 24;
constexpr int kParams = 4;
constexpr int kPrograms = 3;

// A plug-in in this process that holds the host to the plug-in interface.
struct CStrictPlugin
{
  AEffect mEffect;
  float mParams[kParams] = {0.0f, 0.25f, 0.5f, 1.0f};
  char mNames[kPrograms][kProgramNameSize] = {"One", "Two", "Three"};
  int mProgram = 0;
  std::vector<unsigned char> mChunk;

  explicit CStrictPlugin(bool chunks)
  {
    std::memset(&mEffect, 0, sizeof(mEffect));
    mEffect.magic = kEffectMagic;
    mEffect.dispatcher = &Dispatch;
    mEffect.setParameter = &SetParameter;
    mEffect.getParameter = &GetParameter;
    mEffect.numPrograms = kPrograms;
    mEffect.numParams = kParams;
    mEffect.numInputs = 2;
    mEffect.numOutputs = 2;
    mEffect.flags = effFlagsCanReplacing | (chunks ? effFlagsProgramChunks : 0);
    mEffect.object = this;
    mEffect.uniqueID = chunks ? 0x467a4368 : 0x467a5061;  // 'FzCh', 'FzPa'
    mEffect.version = 1;
    mChunk.assign({1, 2, 3, 4});
  }

  static CStrictPlugin& Of(AEffect* effect) { return *static_cast<CStrictPlugin*>(effect->object); }

  static VstIntPtr Dispatch(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                            float)
  {
    CStrictPlugin& plugin = Of(effect);
    switch (opcode)
    {
    case effSetProgram:
      Require(value >= 0 && value < kPrograms, "the plug-in was given a program number out of range");
      plugin.mProgram = static_cast<int>(value);
      return 0;
    case effGetProgram:
      return plugin.mProgram;
    case effSetProgramName:
      Require(ptr != nullptr && std::strlen(static_cast<char const*>(ptr)) < kProgramNameSize,
              "the plug-in was given a program name longer than its buffer");
      std::strcpy(plugin.mNames[plugin.mProgram], static_cast<char const*>(ptr));
      return 0;
    case effGetProgramName:
      std::strcpy(static_cast<char*>(ptr), plugin.mNames[plugin.mProgram]);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= kPrograms)
        return 0;
      std::strcpy(static_cast<char*>(ptr), plugin.mNames[index]);
      return 1;
    case effGetChunk:
      *static_cast<void**>(ptr) = plugin.mChunk.data();
      return static_cast<VstIntPtr>(plugin.mChunk.size());
    case effSetChunk:
      Require(value > 0 && ptr != nullptr, "the plug-in was given an empty chunk");
      plugin.mChunk.assign(static_cast<unsigned char const*>(ptr), static_cast<unsigned char const*>(ptr) + value);
      return 1;
    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay:
      std::strcpy(static_cast<char*>(ptr), "x");
      return 0;
    case effGetEffectName:
      std::strcpy(static_cast<char*>(ptr), "Strict");
      return 1;
    default:
      return 0;
    }
  }
  static void SetParameter(AEffect* effect, std::int32_t index, float value)
  {
    Require(index >= 0 && index < kParams, "the plug-in was given a parameter index out of range");
    Require(value >= 0.0f && value <= 1.0f, "the plug-in was given a parameter value outside 0..1");
    Of(effect).mParams[index] = value;
  }
  static float GetParameter(AEffect* effect, std::int32_t index)
  {
    Require(index >= 0 && index < kParams, "the plug-in was asked for a parameter index out of range");
    return Of(effect).mParams[index];
  }
};

// An empty folder of its own (removed at exit) as the VST folder.
std::string const& EmptyFolder()
{
  static const std::string folder = [] {
    std::string made = CorvelFuzz::MakeTemporaryFolder("/tmp/corvel-fuzz-vst-XXXXXX");
    Require(!made.empty(), "no temporary VST folder");
    return made;
  }();
  return folder;
}

class CPreferences : public Corvel::Runtime::INamedObjectsFactory
{
public:
  void* CreateNamedObject(char const* name, char const* interfaceID) override
  {
    using Corvel::DataModel::Objects::ICaptureString;
    if (name == nullptr || interfaceID == nullptr || std::strcmp(name, "vst_plugins_path") != 0 ||
        std::strcmp(interfaceID, Corvel::Runtime::TInterfaceIdentity<ICaptureString>::GetInterfaceID()) != 0)
      return nullptr;
    Corvel::DataModel::Objects::CCaptureString* text = new Corvel::DataModel::Objects::CCaptureString();
    text->SetValue(EmptyFolder().c_str());
    return static_cast<ICaptureString*>(text);
  }
};

// Writes object into a new document, prints and parses it, and reads it back into target.
void RoundTrip(Corvel::Serialization::ISerialize const& object, Corvel::Serialization::IDeSerialize& target)
{
  CorvelFuzz::XmlRoundTrip(object, target, "vst_host");
}

void CheckAdapter(IReadDataStream const& stream, bool chunks)
{
  CStrictPlugin plugin(chunks);
  CVSTPluginAdapter adapter(&plugin.mEffect, nullptr, "Strict");
  adapter.DeSerialize(stream);
  for (float value : plugin.mParams)
    Require(value >= 0.0f && value <= 1.0f, "a parameter left outside 0..1");
  CStrictPlugin other(chunks);
  CVSTPluginAdapter reread(&other.mEffect, nullptr, "Strict");
  RoundTrip(adapter, reread);
}

void CheckStateData(IReadDataStream const& stream)
{
  CVSTStateData state;
  state.DeSerialize(stream);
  CVSTStateData copy(state);
  CVSTStateData reread;
  RoundTrip(copy, reread);
  // The kept state handed to a plug-in once it loads.
  CStrictPlugin plugin(false);
  CVSTPluginAdapter adapter(&plugin.mEffect, nullptr, "Strict");
  adapter.DeSerialize(state.GetData());
}

void CheckSlot(IReadDataStream const& stream)
{
  CPreferences preferences;
  CVSTPluginPropertyValue value;
  value.ConnectPreferences(preferences);
  // What a restore checks before the slot loads: at most the one module its read would load.
  std::vector<std::string> modules;
  value.GetStoredModules(stream, modules);
  Require(modules.size() <= 1, "a stored slot named more than one module");
  value.DeSerialize(stream);
  Require(value.GetAdapter() == nullptr, "a stored path loaded a plug-in");
  (void)value.GetPluginName();
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  CVSTPluginPropertyValue reread;
  reread.ConnectPreferences(preferences);
  RoundTrip(value, reread);
  Require(reread.GetAdapter() == nullptr, "a written slot loaded a plug-in");
  if (value.GetSavedState() != nullptr)
  {
    CStrictPlugin plugin(false);
    CVSTPluginAdapter adapter(&plugin.mEffect, nullptr, "Strict");
    adapter.DeSerialize(value.GetSavedState()->GetData());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CheckAdapter(xml, false);
  CheckAdapter(xml, true);
  CheckStateData(xml);
  CheckSlot(xml);
  return 0;
}
