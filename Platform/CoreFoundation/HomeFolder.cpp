/*
 * Finds the home directory from the environment first and the password database second, handing
 * back only absolute paths or an empty text.
 */
#include "Platform/CoreFoundation/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Platform {

std::string GetHomeFolder()
{
  char const* const variable = std::getenv("HOME");
  // A relative HOME such as "work" gives an empty text at once, without asking the database.
  if (variable != nullptr && variable[0] != '\0')
    return variable[0] == '/' ? std::string(variable) : std::string();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry;
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      result->pw_dir == nullptr || result->pw_dir[0] != '/')
    return std::string();
  return result->pw_dir;
}

} // namespace Platform
