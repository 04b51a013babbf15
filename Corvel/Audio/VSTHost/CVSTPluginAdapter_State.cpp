// The saved state of a hosted VST 2 plug-in (CVSTPluginAdapter's ISerializable part).

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/CheckedMemoryCopy.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

namespace {

// The program name length of the interface, terminator included.
constexpr int kMaxProgramNameLength = 24;

// "p" + index in decimal.
void ParamItemName(char (&name)[16], int index)
{
  std::snprintf(name, sizeof(name), "p%d", index);
}

} // namespace

bool CVSTPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kStateVersion);
  result &= stream.WriteBool("bypassed", mProcessor.GetBypass());
  result &= stream.WriteInt("uniqueID", mEffect->uniqueID);
  bool writeParams = (mEffect->flags & effFlagsProgramChunks) == 0;
  if (!writeParams)
  {
    void* data = nullptr;
    const VstIntPtr answer = mEffect->dispatcher(mEffect, effGetChunk, 0, 0, &data, 0.0f);
    // The whole answer is the size, never cut to fewer bits. The plug-in's size claim is outside input: the
    // chunk is copied through a checked read, up to the size a state keeps, so that the state reads back.
    // A chunk left out is replaced by the parameters, which a restore applies to the plug-in's own settings.
    const std::uint64_t size = answer > 0 ? static_cast<std::uint64_t>(answer) : 0;
    std::vector<unsigned char> chunk;
    char reason[160] = "";
    if (size > PluginHost::kMaxSavedPluginDataSize)
      std::snprintf(reason, sizeof(reason), "%llu bytes are more than a saved state keeps (%llu bytes)",
                    static_cast<unsigned long long>(size),
                    static_cast<unsigned long long>(PluginHost::kMaxSavedPluginDataSize));
    else if (!PluginHost::CopyPluginMemory(data, data != nullptr ? size : 0, chunk))
      std::snprintf(reason, sizeof(reason), "%llu bytes at its address cannot be read",
                    static_cast<unsigned long long>(size));
    else
    {
      switch (Plugin::PlanSlotData(PluginHost::Base64TextSize(chunk.size())))
      {
      case Plugin::kWriteSlotData:
        result &= stream.WriteData("chunk", chunk.data(), chunk.size());
        break;
      case Plugin::kMeasureSlotData:
        result &= stream.WriteData("chunk", nullptr, 0);
        break;
      case Plugin::kLeaveOutSlotData:
        std::snprintf(reason, sizeof(reason),
                      "with its %llu bytes the unit's state would pass the %llu bytes a state may have",
                      static_cast<unsigned long long>(chunk.size()),
                      static_cast<unsigned long long>(PluginHost::kMaxStateDocumentSize));
        break;
      }
    }
    if (reason[0] != '\0')
    {
      const std::string line = std::string("The state of the plug-in \"") + mProductInfo.GetName() +
                               "\" is saved without its chunk: " + reason + "; its parameters are saved.";
      Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
      writeParams = true;
    }
  }
  if (writeParams)
  {
    Containers::IConstVector<Plugin::IAudioProcessor::CParam> const& params = mProcessor.GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
      char name[16];
      ParamItemName(name, i);
      result &= stream.WriteDouble(name, params.GetItem(i).GetValue());
    }
  }
  result &= stream.WriteInt("programNumber",
                            static_cast<int>(mEffect->dispatcher(mEffect, effGetProgram, 0, 0, nullptr, 0.0f)));
  char programName[96];
  std::memset(programName, 0, sizeof(programName));
  mEffect->dispatcher(mEffect, effGetProgramName, 0, 0, programName, 0.0f);
  programName[sizeof(programName) - 1] = 0;
  result &= stream.WriteString("programName", programName);
  return result;
}

bool CVSTPluginAdapter::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  int version = 0;
  if (stream.ReadInt("version", version))
    mStateVersion = version;
  else if (!incremental)
    mStateVersion = 1;

  bool bypassed = mProcessor.GetBypass();
  bool result = stream.ReadBool("bypassed", bypassed);
  if (result)
    mProcessor.SetBypass(bypassed);

  int uniqueID = 0;
  if (stream.ReadInt("uniqueID", uniqueID))
  {
    if (uniqueID != mEffect->uniqueID)
      return false;
  }
  else
  {
    result = false;
  }

  const bool chunks = (mEffect->flags & effFlagsProgramChunks) != 0;
  bool chunkRead = false;
  if (chunks)
  {
    unsigned char* data = nullptr;
    std::uint64_t size = 0;
    chunkRead = stream.ReadData64("chunk", data, size);
    if (chunkRead && size > 0 && data != nullptr)
      mEffect->dispatcher(mEffect, effSetChunk, mStateVersion < 2 ? 1 : 0, static_cast<VstIntPtr>(size), data, 0.0f);
    delete[] data;
    if (!chunkRead && !incremental)
    {
      // Left out when the state was saved: the plug-in keeps its own settings, with the parameters saved.
      const std::string line = std::string("The plug-in \"") + mProductInfo.GetName() +
                               "\" is restored without its chunk, which was left out when the state was saved: it "
                               "starts from its own settings and the saved parameters.";
      Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
    }
  }

  if (mStateVersion >= 2)
  {
    int program = 0;
    if (stream.ReadInt("programNumber", program))
    {
      // Plug-ins index their programs with it: one they do not have is refused (0 stands for none).
      if (program >= 0 && program < mEffect->numPrograms)
        mEffect->dispatcher(mEffect, effSetProgram, 0, program, nullptr, 0.0f);
      else if (program != 0)
        result = false;
    }
    char* programName = nullptr;
    if (stream.ReadString("programName", programName) && programName != nullptr)
    {
      // Plug-ins keep program names in buffers of kMaxProgramNameLength bytes.
      char name[kMaxProgramNameLength];
      std::strncpy(name, programName, sizeof(name) - 1);
      name[sizeof(name) - 1] = 0;
      mEffect->dispatcher(mEffect, effSetProgramName, 0, 0, name, 0.0f);
    }
    delete[] programName;
  }

  if (chunks && (chunkRead || incremental))
    return result || incremental;

  // A chunk plug-in whose chunk was left out takes the parameters that are there.
  CVSTHostParamsAdapter& params = mProcessor.GetParamsAdapter();
  for (int i = 0; i < params.GetCount(); ++i)
  {
    char name[16];
    ParamItemName(name, i);
    double value = 0.0;
    // Parameter values of the interface lie in 0..1 (a NaN fails both comparisons).
    const bool read = stream.ReadDouble(name, value);
    if (read && value >= 0.0 && value <= 1.0)
      params.GetElement(i).SetValue(value);
    else if (read || !chunks)
      result = false;
  }
  return result || incremental;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
