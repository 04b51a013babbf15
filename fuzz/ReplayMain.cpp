// Replays inputs through a fuzz target without libFuzzer: fuzz_replay <target> <file or folder>...; each file
// is fed in turn to the target's entry. The sanitizers of the build report any fault; a run that ends
// normally has replayed every input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReplayEntries.h"

namespace {

ReplayEntry const* FindEntry(std::string const& name)
{
  for (std::size_t i = 0; i < kReplayEntryCount; ++i)
    if (name == kReplayEntries[i].name)
      return &kReplayEntries[i];
  return nullptr;
}

bool Replay(ReplayEntry const& entry, std::filesystem::path const& path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A copy of exactly the file's size, so that reads past the end are caught as with libFuzzer.
  std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  std::uint8_t const* data = input.empty() ? nullptr : input.data();
  entry.run(data, input.size());
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  ReplayEntry const* entry = argc > 1 ? FindEntry(argv[1]) : nullptr;
  if (entry == nullptr)
  {
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
    for (std::size_t i = 0; i < kReplayEntryCount; ++i)
      std::fprintf(stderr, " %s", kReplayEntries[i].name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  int replayed = 0;
  bool ok = true;
  for (int i = 2; i < argc; ++i)
  {
    std::filesystem::path const argument(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argument))
    {
      for (auto const& entry : std::filesystem::directory_iterator(argument))
        if (entry.is_regular_file())
          files.push_back(entry.path());
    }
    else
    {
      files.push_back(argument);
    }
    std::sort(files.begin(), files.end());
    for (auto const& file : files)
    {
      ok = Replay(*entry, file) && ok;
      ++replayed;
    }
  }
  std::printf("replay: %d inputs\n", replayed);
  if (replayed == 0)
  {
    std::fprintf(stderr, "replay: no input given\n");
    return 1;
  }
  return ok ? 0 : 1;
}
