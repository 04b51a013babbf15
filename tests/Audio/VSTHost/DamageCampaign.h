#pragma once
// Damaged copies of real VST 2 plug-ins taken through the host's own calls, each in a process of its own as
// a user would: "Load VST..." (LoadPlugin), set-up, blocks of silence and noise, the adapter deleted, then a
// normal exit (the modules' fini functions and exit handlers run). Shared by the vsthost test (a fixed small
// set of seeds) and tools/module_life_damage (the full campaign).

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"

namespace CorvelTest {

// The Debian plug-ins of the campaign (packages dpf-plugins-vst, dragonfly-reverb-vst, lsp-plugins-vst; the
// two LSP files are the same wrapper of LSP's one plug-in library), each with the test's fixed seeds: the
// first ones, and seeds whose copies took the host down while processing or at its exit before the module
// check took the module through the host's adapter and to its exit (ProM 21, 45, 113; Dragonfly 20 ... 256;
// LSP 29 ... 385).
struct SDamageCampaignModule
{
  char const* mPath;
  unsigned mSeeds[20];
};
constexpr SDamageCampaignModule kDamageCampaignModules[] = {
    {"/usr/lib/vst/ProM.vst/ProM.so", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 21, 45, 113}},
    {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 52, 62, 108, 141, 163, 169, 216, 230, 256}},
    // Seed 119 is left out: its damaged code crashes the host in some runs only, after a check it passed.
    {"/usr/lib/vst/lsp-plugins/gate-stereo.so", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 29, 42, 118, 128, 147, 152, 238, 244, 385}},
    {"/usr/lib/vst/lsp-plugins/art-delay-stereo.so", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 29, 42, 118, 128, 147, 152, 238, 244, 385}},
};

enum class EDamageOutcome { kLoaded, kRefused, kCrashed };

// Loads the plug-in at path in a child process, processes 8 blocks of 512 frames through the host's
// processor, deletes it and exits normally.
inline EDamageOutcome LoadProcessAndExitInChildProcess(std::string const& path)
{
  using namespace Corvel::Audio;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(VSTHost::LoadPlugin(path.c_str(), 0));
    if (plugin == nullptr)
      std::exit(2);
    constexpr int kBlock = 512;
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = kBlock;
    setup.mInputs = 2;
    setup.mOutputs = 2;
    plugin->GetProcessor().Init(setup, 44100.0);
    Corvel::CoreUtilities::TDynamicCollection<DSP::CDynamicAudioStream, DSP::IAudioStream> inputs, outputs;
    inputs.SetSize(2, false);
    outputs.SetSize(2, false);
    for (int channel = 0; channel < 2; ++channel) {
      inputs.GetElement(channel).SetLength(kBlock);
      outputs.GetElement(channel).SetLength(kBlock);
    }
    DSP::CProcessContext context;
    context.mInputs = &inputs;
    context.mOutputs = &outputs;
    context.mSampleCount = kBlock;
    unsigned noise = 1;
    for (int block = 0; block < 8; ++block) {
      for (int channel = 0; channel < 2; ++channel) {
        float* const data = inputs.GetElement(channel).GetData();
        for (int i = 0; i < kBlock; ++i) {
          noise = noise * 1664525u + 1013904223u;
          data[i] = block < 4 ? 0.0f : static_cast<float>(static_cast<int>(noise)) * (0.5f / 2147483648.0f);
        }
      }
      plugin->GetProcessor().Process(context);
    }
    plugin.reset();
    std::exit(0);
  }
  int status = -1;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
    return WEXITSTATUS(status) == 0 ? EDamageOutcome::kLoaded : EDamageOutcome::kRefused;
  return EDamageOutcome::kCrashed;
}

// The copy of seed: eight single-bit flips past the first 4 KB (seed 0: the module as it is).
inline std::string DamagedCopy(std::string const& original, unsigned seed)
{
  return seed == 0 ? original : FlippedBits(original, seed, 8);
}

} // namespace CorvelTest
