// module_damage [--flips N | --bytes N | --tags] [--library FILE] [--seeds FIRST-LAST] [--keep] PLUGIN
//
// Damaged copies of the VST 2 plug-in PLUGIN (a plain .so or a bundle folder), each loaded through the
// host's own call (LoadPlugin) and taken through the slot's life in a process of its own that then ends
// with a normal exit, as the host ends with a slot's module still loaded (its fini functions and exit
// handlers run): the child of the damage campaigns (tests/Audio/VSTHost/DamageCampaign.h, whose full
// campaign over the fixed modules is tools/module_life_damage). Damage, one copy per seed
// (the same copy every run): N single-bit flips (--flips, 8 by default) or N bytes set to random values
// (--bytes) after the first 4 KB; or, with --tags, one copy per dynamic entry with its tag made unknown.
// --library FILE damages FILE of the plug-in's folder (a library it brings) instead of the plug-in. --keep
// leaves the last copy in place and prints its folder.
// Prints each copy that crashed (with --tags: each copy), then the counts: refused (the host's call gave no plug-in), loaded and
// crashed (a signal ended the process).

#include <elf.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/Audio/VSTHost/DamageCampaign.h"

namespace {

int Usage()
{
  std::fprintf(stderr, "usage: module_damage [--flips N | --bytes N | --tags] [--library FILE] "
                       "[--seeds FIRST-LAST] [--keep] PLUGIN\n");
  return 2;
}

std::string Quoted(std::string const& text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

} // namespace

int main(int argc, char** argv)
{
  enum class EDamage { kFlips, kBytes, kTags } damage = EDamage::kFlips;
  int count = 8;
  unsigned first = 1, last = 100;
  std::string library, plugin;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--flips" || arg == "--bytes") && i + 1 < argc) {
      damage = arg == "--flips" ? EDamage::kFlips : EDamage::kBytes;
      count = std::atoi(argv[++i]);
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg == "--tags") {
      damage = EDamage::kTags;
    } else if (arg == "--library" && i + 1 < argc) {
      library = argv[++i];
    } else if (arg == "--seeds" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u-%u", &first, &last) != 2)
        return Usage();
    } else if (plugin.empty() && arg[0] != '-') {
      plugin = arg;
    } else {
      return Usage();
    }
  }
  if (plugin.empty() || count <= 0)
    return Usage();
  while (plugin.size() > 1 && plugin.back() == '/')
    plugin.pop_back();
  struct stat info;
  if (stat(plugin.c_str(), &info) != 0)
    return Usage();
  const bool bundle = S_ISDIR(info.st_mode);
  const std::string name = plugin.substr(plugin.rfind('/') + 1);
  // The file damaged, relative to the copy: the library beside the plug-in's module, or the module.
  std::string modulePath;
  if (bundle) {
    const std::string stem = name.substr(0, name.rfind('.'));
    modulePath = "/Contents/MacOS/" + stem + ".so";
  }
  const std::string folderOfModule = bundle ? modulePath.substr(0, modulePath.rfind('/') + 1) : std::string("/");
  const std::string target = library.empty() ? (bundle ? modulePath : std::string()) : folderOfModule + library;

  char pattern[] = "/tmp/module-damage-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return 1;
  const std::string folder = pattern;
  const std::string copy = folder + "/" + name;
  // The plain plug-in's library lies beside it: copy the plug-in's whole folder.
  const std::string source = bundle ? plugin : plugin.substr(0, plugin.rfind('/'));
  const std::string copied = bundle ? copy : folder + "/plugin";
  const std::string damaged = bundle ? copy + target : copied + "/" + (library.empty() ? name : library);
  const std::string loaded = bundle ? copy : copied + "/" + name;
  if (std::system(("cp -R " + Quoted(source) + " " + Quoted(copied)).c_str()) != 0)
    return 1;
  const std::string original = CorvelTest::ReadModuleBytes(damaged);

  std::vector<Elf64_Sxword> tags;
  if (damage == EDamage::kTags) {
    for (Elf64_Phdr const& segment : CorvelTest::ProgramHeaders(original))
      if (segment.p_type == PT_DYNAMIC)
        for (size_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= original.size(); at += sizeof(Elf64_Dyn)) {
          Elf64_Dyn entry;
          std::memcpy(&entry, original.data() + at, sizeof entry);
          if (entry.d_tag == DT_NULL)
            break;
          tags.push_back(entry.d_tag);
        }
    first = 1;
    last = unsigned(tags.size());
  }
  int refused = 0, loadedCount = 0, crashed = 0;
  for (unsigned seed = first; seed <= last; ++seed) {
    std::string bytes;
    if (damage == EDamage::kFlips)
      bytes = CorvelTest::FlippedBits(original, seed, count);
    else if (damage == EDamage::kBytes)
      bytes = CorvelTest::ChangedBytes(original, seed, count);
    else
      bytes = CorvelTest::WithDynamicTagUnknown(original, tags[seed - 1]);
    CorvelTest::WriteModuleBytes(damaged, bytes);
    const char* outcome = "refused";
    switch (CorvelTest::LoadProcessAndExitInChildProcess(loaded)) {
    case CorvelTest::EDamageOutcome::kCrashed:
      ++crashed;
      outcome = "crashed";
      if (damage != EDamage::kTags)
        std::printf("seed %u: crashed\n", seed);
      break;
    case CorvelTest::EDamageOutcome::kLoaded:
      ++loadedCount;
      outcome = "loaded";
      break;
    case CorvelTest::EDamageOutcome::kRefused:
      ++refused;
      break;
    }
    if (damage == EDamage::kTags)
      std::printf("dynamic entry %u (tag 0x%llx): %s\n", seed, static_cast<unsigned long long>(tags[seed - 1]),
                  outcome);
  }
  if (keep) {
    std::printf("the last copy: %s\n", loaded.c_str());
  } else {
    std::system(("rm -rf " + Quoted(folder)).c_str());
  }
  std::printf("%u copies: %d refused, %d loaded, %d crashed\n", last - first + 1, refused, loadedCount, crashed);
  return crashed == 0 ? 0 : 1;
}
