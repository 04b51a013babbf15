/*
 * Makes a uniquely named folder under /tmp the home override, on the first call only, if mkdtemp
 * succeeds.
 */
#include "Support/AUPlugTestSupport.h"

#include <cstdlib>
#include <mutex>

#include "Corvel/System/UserFolders.h"

namespace AUPlugTest {

void UseScratchHome()
{
  static std::once_flag once;
  std::call_once(once, [] {
    char pattern[] = "/tmp/auplugin-home-XXXXXX";
    if (char* folder = mkdtemp(pattern))
      Corvel::System::SetUserHomeFolderOverride(folder);
  });
}

} // namespace AUPlugTest
