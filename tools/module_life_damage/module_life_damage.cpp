// module_life_damage [SEEDS] [MODULE...]: the damage campaign of the module check. For each module (default
// Debian's ProM, Dragonfly Room and two LSP plug-ins) SEEDS damaged copies (eight bit flips each, seeds
// 1..SEEDS, 400 by default, or FIRST-LAST) are loaded through the host's "Load VST..." call, processed and ended with a
// normal exit, each in a process of its own; prints per module how many loaded, were refused and crashed,
// and the crashing seeds. With MODULE_DAMAGE_KEEP set the copies are kept.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Audio/VSTHost/DamageCampaign.h"

int main(int argc, char** argv)
{
  unsigned first = 1, seeds = 400;
  if (argc > 1) {
    char* end = nullptr;
    seeds = static_cast<unsigned>(std::strtoul(argv[1], &end, 10));
    if (end != nullptr && *end == '-') {
      first = seeds;
      seeds = static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10));
    }
  }
  std::vector<std::string> modules;
  for (int i = 2; i < argc; ++i)
    modules.push_back(argv[i]);
  if (modules.empty())
    for (auto const& module : CorvelTest::kDamageCampaignModules)
      modules.push_back(module.mPath);
  char folder[] = "/tmp/module-damage-XXXXXX";
  if (mkdtemp(folder) == nullptr)
    return 1;
  for (std::string const& module : modules) {
    const std::string original = CorvelTest::ReadModuleBytes(module);
    if (original.empty()) {
      std::printf("%s: cannot be read\n", module.c_str());
      continue;
    }
    int loaded = 0, refused = 0, crashed = 0;
    std::string crashing;
    for (unsigned seed = first; seed <= seeds; ++seed) {
      const std::string path = std::string(folder) + "/damaged" + std::to_string(seed) + ".so";
      CorvelTest::WriteModuleBytes(path, CorvelTest::DamagedCopy(original, seed));
      switch (CorvelTest::LoadProcessAndExitInChildProcess(path)) {
      case CorvelTest::EDamageOutcome::kLoaded:
        ++loaded;
        break;
      case CorvelTest::EDamageOutcome::kRefused:
        ++refused;
        break;
      case CorvelTest::EDamageOutcome::kCrashed:
        ++crashed;
        crashing += " " + std::to_string(seed);
        break;
      }
      if (std::getenv("MODULE_DAMAGE_KEEP") == nullptr)
        unlink(path.c_str());
    }
    std::printf("%s: seeds %u-%u, %d loaded, %d refused, %d crashed%s%s\n", module.c_str(), first, seeds, loaded, refused,
                crashed, crashed > 0 ? ":" : "", crashing.c_str());
    std::fflush(stdout);
  }
  if (std::getenv("MODULE_DAMAGE_KEEP") != nullptr)
    std::printf("copies kept in %s\n", folder);
  else
    rmdir(folder);
  return 0;
}
