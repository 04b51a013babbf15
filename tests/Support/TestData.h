#pragma once
// The folder of the tests' data: CORVEL_TEST_DATA when it is set (CTest sets it), otherwise the source
// tree's tests/data, so that a test program run directly finds its data too.

#include <cstdlib>
#include <string>

#ifndef CORVEL_SOURCE_TEST_DATA
#define CORVEL_SOURCE_TEST_DATA "tests/data"  // programs outside the tests (fuzz targets) use no fixtures
#endif

namespace CorvelTest {

inline std::string TestDataFolder()
{
  char const* const data = std::getenv("CORVEL_TEST_DATA");
  return data != nullptr && data[0] != '\0' ? std::string(data) : std::string(CORVEL_SOURCE_TEST_DATA);
}

} // namespace CorvelTest
