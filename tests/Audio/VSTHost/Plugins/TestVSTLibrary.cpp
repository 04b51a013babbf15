// The library a test plug-in brings beside it (TEST_VST_LIBRARY, found through $ORIGIN in its run path):
// the plug-in's name, kept in an object with a constructor and a destructor, as a library's state is.

#include <string>

namespace {

std::string const gName = "Test Effect With Library";

} // namespace

extern "C" __attribute__((visibility("default"))) char const* TestVSTLibraryName()
{
  return gName.c_str();
}
