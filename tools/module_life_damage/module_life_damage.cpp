// module_life_damage [SEEDS] [MODULE...]: the damage campaign of the module check. For each module (default
// Debian's ProM, Dragonfly Room and two LSP plug-ins) SEEDS damaged copies (eight bit flips each, seeds
// 1..SEEDS, 400 by default, or FIRST-LAST), each replacing a copy in a home folder's ~/.vst, are loaded through
// "Load VST..." and by the restore of a slot saved with the undamaged module, each taken through the slot's
// life and ended with a normal exit in a process of its own; prints per module and step how many loaded,
// were refused and crashed, and the crashing seeds. A MODULE "au" (the build's mono deliverable) or an Audio
// Unit bundle ("<Name>.component") has its module damaged in a copy of the bundle, and each copy goes through
// "Load AU..." and the restore of a slot saved with the undamaged module, counted apart. With
// MODULE_DAMAGE_KEEP set the copies are kept; MODULE_DAMAGE_CHECK names another module check program (an
// earlier build's, for counts before a change).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/DamageCampaign.h"

namespace {

struct SCounts
{
  int mLoaded = 0, mRefused = 0, mCrashed = 0;
  std::string mCrashing;
  void Add(CorvelTest::EDamageOutcome outcome, unsigned seed)
  {
    if (outcome == CorvelTest::EDamageOutcome::kCrashed) {
      ++mCrashed;
      mCrashing += " " + std::to_string(seed);
    } else {
      ++(outcome == CorvelTest::EDamageOutcome::kLoaded ? mLoaded : mRefused);
    }
  }
  void Print(std::string const& name, char const* step, unsigned first, unsigned seeds) const
  {
    std::printf("%s (%s): seeds %u-%u, %d loaded, %d refused, %d crashed%s%s\n", name.c_str(), step, first, seeds,
                mLoaded, mRefused, mCrashed, mCrashed > 0 ? ":" : "", mCrashing.c_str());
  }
};

void CampaignOfAudioUnit(std::string const& bundle, std::string const& folder, unsigned first, unsigned seeds)
{
  const CorvelTest::CAUDamageFolder unit(bundle, folder + "/au");
  if (unit.GetOriginal().empty() || unit.LoadInChildProcess(true) != CorvelTest::EDamageOutcome::kLoaded) {
    std::printf("%s: the undamaged unit does not load\n", bundle.c_str());
    return;
  }
  SCounts load, restore;
  for (unsigned seed = first; seed <= seeds; ++seed) {
    CorvelTest::WriteModuleBytes(unit.GetModule(), CorvelTest::DamagedCopy(unit.GetOriginal(), seed));
    load.Add(unit.LoadInChildProcess(), seed);
    restore.Add(unit.RestoreInChildProcess(), seed);
  }
  load.Print(bundle, "Load AU", first, seeds);
  restore.Print(bundle, "restore", first, seeds);
  std::fflush(stdout);
  if (std::getenv("MODULE_DAMAGE_KEEP") == nullptr)
    std::system(("rm -rf '" + folder + "/au'").c_str());
}

void CampaignOfVSTPlugIn(std::string const& module, std::string const& folder, unsigned first, unsigned seeds)
{
  const CorvelTest::CVSTDamageFolder plugin(module, folder + "/vst");
  if (plugin.GetOriginal().empty() || plugin.LoadInChildProcess(true) != CorvelTest::EDamageOutcome::kLoaded) {
    std::printf("%s: the undamaged plug-in does not load\n", module.c_str());
    return;
  }
  SCounts load, restore;
  for (unsigned seed = first; seed <= seeds; ++seed) {
    CorvelTest::WriteModuleBytes(plugin.GetModule(), CorvelTest::DamagedCopy(plugin.GetOriginal(), seed));
    load.Add(plugin.LoadInChildProcess(), seed);
    restore.Add(plugin.RestoreInChildProcess(), seed);
    if (std::getenv("MODULE_DAMAGE_KEEP") != nullptr)
      CorvelTest::WriteModuleBytes(plugin.GetModule() + "." + std::to_string(seed),
                                   CorvelTest::DamagedCopy(plugin.GetOriginal(), seed));
  }
  load.Print(module, "Load VST", first, seeds);
  restore.Print(module, "restore", first, seeds);
  std::fflush(stdout);
  if (std::getenv("MODULE_DAMAGE_KEEP") == nullptr)
    std::system(("rm -rf '" + folder + "/vst'").c_str());
}

} // namespace

int main(int argc, char** argv)
{
  if (char const* program = std::getenv("MODULE_DAMAGE_CHECK"))
    Platform::SetModuleCheckProgram(program);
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
    const std::string suffix = ".component";
    if (module == "au" || (module.size() > suffix.size() && module.compare(module.size() - suffix.size(), suffix.size(), suffix) == 0)) {
      CampaignOfAudioUnit(module == "au" ? std::string(CORVEL_TEST_DELIVERABLES) + "/" + CorvelTest::kAUDamageCampaign.mBundleName
                                         : module,
                          folder, first, seeds);
      continue;
    }
    CampaignOfVSTPlugIn(module, folder, first, seeds);
  }
  if (std::getenv("MODULE_DAMAGE_KEEP") != nullptr)
    std::printf("copies kept in %s\n", folder);
  else
    rmdir(folder);
  return 0;
}
