#pragma once
// Test support for the VST 2 host: paths of the test plug-ins and access to their records.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "tests/Audio/VSTHost/Plugins/TestVSTState.h"

namespace CorvelTest {

inline std::string VSTFolder()
{
  return CORVEL_TEST_VST_FOLDER;
}

// "<folder>/<name>.vst"
inline std::string VSTPath(char const* name)
{
  return VSTFolder() + "/" + name + ".vst";
}

// The record of the plug-in in bundle path (the bundle stays loaded, so the record lives on).
inline TestVSTState* GetVSTState(std::string const& path)
{
  Corvel::System::CBundle* bundle = Corvel::System::LoadBundle(path.c_str());
  if (bundle == nullptr)
    return nullptr;
  TestVSTGetStateProc get =
      reinterpret_cast<TestVSTGetStateProc>(Corvel::System::GetBundleSymbol(bundle, "TestVSTGetState"));
  Corvel::System::ReleaseBundle(bundle);
  return get != nullptr ? get() : nullptr;
}

// Resets the plug-in in bundle path to its defaults and returns its record.
inline TestVSTState* ResetVSTState(std::string const& path)
{
  Corvel::System::CBundle* bundle = Corvel::System::LoadBundle(path.c_str());
  if (bundle == nullptr)
    return nullptr;
  TestVSTResetProc reset = reinterpret_cast<TestVSTResetProc>(Corvel::System::GetBundleSymbol(bundle, "TestVSTReset"));
  Corvel::System::ReleaseBundle(bundle);
  if (reset != nullptr)
    reset();
  return GetVSTState(path);
}

// The module file of a test plug-in's bundle ("Faulty/Crashing": .../Faulty/Crashing.vst/Contents/MacOS/Crashing.so).
inline std::string VSTModulePath(char const* bundle)
{
  const std::string name(bundle);
  return VSTPath(bundle) + "/Contents/MacOS/" + name.substr(name.find('/') + 1) + ".so";
}

inline std::string ReadWholeFile(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(std::string const& path, std::string const& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace CorvelTest
