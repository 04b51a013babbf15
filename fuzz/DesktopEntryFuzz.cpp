// A desktop entry that a skin names as its application: the bytes are written as "fuzz.desktop" in a scratch
// applications folder, and what a skin may open with it is asked (an address, a text file, the
// application alone). No program is started: PATH holds nothing, so the desktop's default is never found.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corvel/System/ShellOpen.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  static std::string const folder = [] {
    char pattern[] = "/tmp/desktop-entry-fuzz-XXXXXX";
    std::string const made = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((made + "/applications").c_str(), 0755);
    mkdir((made + "/empty").c_str(), 0755);
    if (FILE* notes = std::fopen((made + "/notes.txt").c_str(), "wb"))
    {
      std::fputs("text\n", notes);
      std::fclose(notes);
    }
    setenv("XDG_DATA_HOME", made.c_str(), 1);
    setenv("XDG_DATA_DIRS", (made + "/empty").c_str(), 1);
    setenv("PATH", (made + "/empty").c_str(), 1);
    return made;
  }();
  FILE* file = std::fopen((folder + "/applications/fuzz.desktop").c_str(), "wb");
  if (!file)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  Corvel::System::OpenRefusal("https://quorvane.example/help", "fuzz");
  Corvel::System::OpenRefusal((folder + "/notes.txt").c_str(), "fuzz");
  Corvel::System::OpenRefusal(nullptr, "fuzz");
  Corvel::System::IsOpenableApplication("fuzz");
  return 0;
}
