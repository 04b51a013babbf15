#pragma once
// Test support for the VST3 host: paths and class identifiers of the test modules, access to their
// records.

#include <string>

#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Platform/VST3/FUnknown.h"
#include "tests/Audio/VST3Host/Plugins/TestVST3State.h"

namespace VST3Test {

// The classes of every test module, in factory order (the controllers are not audio module classes).
const Steinberg::FUID kGainCID(0x7E570001, 0x11112222, 0x33334444, 0x55556666);
const Steinberg::FUID kSingleCID(0x7E570003, 0x11112222, 0x33334444, 0x55556666);
const Steinberg::FUID kOrphanCID(0x7E570004, 0x11112222, 0x33334444, 0x55556666);
constexpr Steinberg::uint32 kProgramParam = 100;

inline std::string VST3Folder()
{
  return CORVEL_TEST_VST3_FOLDER;
}

// "<folder>/<name>.vst3"
inline std::string VST3Path(char const* name)
{
  return VST3Folder() + "/" + name + ".vst3";
}

// The module's symbol; the load's reference is kept, so that the module stays mapped even when the host
// refuses it later (a refused module nothing else holds is unloaded).
inline void* GetModuleSymbol(std::string const& path, char const* name)
{
  Corvel::System::CBundle* bundle = Corvel::System::LoadBundle(path.c_str());
  if (bundle == nullptr)
    return nullptr;
  return Corvel::System::GetBundleSymbol(bundle, name);
}

// Resets the record of the module in bundle path (live-object counts stay) and returns it.
inline TestVST3State* ResetVST3State(std::string const& path)
{
  TestVST3ResetProc reset = reinterpret_cast<TestVST3ResetProc>(GetModuleSymbol(path, "TestVST3Reset"));
  TestVST3GetStateProc get = reinterpret_cast<TestVST3GetStateProc>(GetModuleSymbol(path, "TestVST3GetState"));
  if (reset == nullptr || get == nullptr)
    return nullptr;
  reset();
  return get();
}

// The module's last framed view asks for a new size; the frame's answer.
inline int RequestResize(std::string const& path, int width, int height)
{
  TestVST3RequestResizeProc request =
      reinterpret_cast<TestVST3RequestResizeProc>(GetModuleSymbol(path, "TestVST3RequestResize"));
  return request != nullptr ? request(width, height) : -100;
}

} // namespace VST3Test
