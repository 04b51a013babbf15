// A plug-in model file loaded with the plug-in's objects: its defines, its pre-parse pass deciding which
// "dsp." and "midi." objects exist, then its creation pass; the model is then released. The plug-in side
// has three input parameters, an output, and a MIDI controller. The timers never fire.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "FuzzSupport.h"

using namespace Corvel;

namespace {

namespace Objects = DataModel::Objects;

class CParams : public virtual Containers::IVector<Objects::ICaptureParam>
{
public:
  explicit CParams(int count)
  {
    for (int i = 0; i < count; ++i)
      mItems.emplace_back(new Objects::CCaptureParam());
  }
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  Objects::ICaptureParam const& GetItem(int index) const override { return *mItems[static_cast<size_t>(index)]; }
  Objects::ICaptureParam& GetItem(int index) override { return *mItems[static_cast<size_t>(index)]; }

private:
  std::vector<std::unique_ptr<Objects::CCaptureParam>> mItems;
};

class COutputs : public virtual Audio::Plugin::COutputParams
{
public:
  int GetCount() const override { return 1; }
  Objects::IConstCaptureParam const& GetItem(int) const override { return mOutput; }

private:
  Objects::CCaptureParam mOutput;
};

std::string const& ModelPath()
{
  static std::string const path = CorvelFuzz::MakeTemporaryFolder("/tmp/corvel-fuzz-plugin-model-XXXXXX") + "/in.model";
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  {
    std::ofstream file(ModelPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  CParams inputs(3);
  COutputs outputs;
  Audio::Plugin::CMIDIController midi(3, 1);
  Audio::Plugin::CMTDoubleValue sampleRate(48000.0);
  Audio::Plugin::CGUIConnections connections;
  connections.inputParams = &inputs;
  connections.outputParams = &outputs;
  connections.midiController = &midi;
  connections.sampleRate = &sampleRate;
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;
  {
    AppEngine::CSkinModel model(&timers, nullptr, &log);
    Audio::Plugin::LoadSkinModel(ModelPath().c_str(), &model, &connections, &log, nullptr, nullptr, nullptr,
                                 nullptr);
    model.Clear();
  }
  // The folder is removed at exit only when empty.
  std::remove(ModelPath().c_str());
  return 0;
}
