// plugin_data_paths: prints the data paths of a plug-in module, one per line in the order of the data
// path interface ("<name>: <path>"). As in the plug-in itself, the user's preferences and documents
// folders of the module are created on the way (nothing is created in the bundle).
//
//   plugin_data_paths [--home <folder>] <module path> [<manufacturer> <product family> <variant>]
//
// --home takes that folder as the user's home folder instead of the one the platform gives.

#include <cstdio>
#include <cstring>

#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"
#include "Corvel/System/UserFolders.h"

namespace {

class PackageInfo : public Corvel::Audio::Plugin::IPackageInfo
{
public:
  PackageInfo(char const* manufacturer, char const* family, char const* variant)
      : mManufacturer(manufacturer), mFamily(family), mVariant(variant)
  {
  }
  char const* GetManufacturer() const override { return mManufacturer; }
  char const* GetProductName() const override { return mFamily; }
  char const* GetVariant() const override { return mVariant; }

private:
  char const* mManufacturer;
  char const* mFamily;
  char const* mVariant;
};

} // namespace

int main(int argc, char** argv)
{
  char const* program = argv[0];
  if (argc >= 3 && std::strcmp(argv[1], "--home") == 0)
  {
    Corvel::System::SetUserHomeFolderOverride(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if ((argc != 2 && argc != 5) || std::strcmp(argv[1], "--help") == 0)
  {
    std::fprintf(stderr, "usage: %s [--home <folder>] <module path> [<manufacturer> <product family> <variant>]\n",
                 program);
    return 2;
  }
  PackageInfo package(argc == 5 ? argv[2] : "", argc == 5 ? argv[3] : "", argc == 5 ? argv[4] : "");
  Corvel::Audio::Plugin::CAudioPluginDllFilePaths paths(argc == 5 ? &package : nullptr, argv[1]);

  struct Line
  {
    char const* name;
    char const* path;
  } const lines[] = {
      {"model file", paths.GetModelFilePath()},
      {"shared model file", paths.GetSharedModelFilePath()},
      {"global model file", paths.GetGlobalModelFilePath()},
      {"manual file", paths.GetManualFilePath()},
      {"about skin file", paths.GetAboutSkinFilePath()},
      {"default skin file", paths.GetDefaultSkinFilePath()},
      {"factory presets folder", paths.GetFactoryPresetsFolder()},
      {"factory skins folder", paths.GetFactorySkinsFolder()},
      {"legal folder", paths.GetLegalFolder()},
      {"global settings file", paths.GetGlobalSettingsFilePath()},
      {"settings folder", paths.GetSettingsFolder()},
      {"user folder", paths.GetUserFolder()},
      {"user presets folder", paths.GetUserPresetsFolder()},
      {"user skins folder", paths.GetUserSkinsFolder()},
  };
  for (Line const& line : lines)
    std::printf("%s: %s\n", line.name, line.path[0] != '\0' ? line.path : "(unavailable)");
  return 0;
}
