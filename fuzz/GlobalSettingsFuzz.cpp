// The plug-in's global settings ("global.pref"): the document Load parses (root "GlobalSettings") read
// into settings sized for three input and two output parameters, then checked: every value kept lies in
// its range, a relative skin path stays inside the data folder, and the settings written back (as Save
// writes them) read the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/PathConfinement.h"
#include "FuzzSupport.h"

using Corvel::Audio::Plugin::CAudioPluginDefaultSettings;
using Corvel::Audio::Plugin::CMIDICCSetting;
using Corvel::Audio::Plugin::IMIDICCSetting;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::IConstParamInfo;
using Corvel::Serialization::CXmlDataObject;

namespace {

// Infos describes the parameters, and Settings receives one CC setting for each of them.
typedef Corvel::CoreUtilities::TDynamicCollection<CParamInfo, IConstParamInfo> Infos;
typedef Corvel::CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> Settings;

// Prints the broken rule and aborts, so a failed check ends the run as a crash does.
void Require(bool condition, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "global_settings: %s\n", what);
  std::abort();
}

// A data folder of its own (empty, removed at exit), so relative skin paths resolve against a real folder.
std::string const& DataFolder()
{
  // The initializer runs on the first call only, so all inputs of a process share one folder.
  static std::string folder = [] {
    // A writable array, because mkdtemp replaces the X characters in place and returns a pointer
    // to this same array.
    char pattern[] = "/tmp/corvel-fuzz-data-XXXXXX";
    char const* made = mkdtemp(pattern);
    Require(made != nullptr, "no temporary data folder");
    std::atexit([] { rmdir(DataFolder().c_str()); });
    return std::string(made);
  }();
  return folder;
}

// Answers each path request with an empty string, except the one for the default skin.
class CDataPath : public Corvel::Audio::Plugin::IAudioPluginDataPath
{
public:
  char const* GetModelFilePath() const override { return ""; }
  char const* GetSharedModelFilePath() const override { return ""; }
  char const* GetGlobalModelFilePath() const override { return ""; }
  char const* GetManualFilePath() const override { return ""; }
  char const* GetAboutSkinFilePath() const override { return ""; }
  // Absolute, so a skin path taken from it meets the later check for a leading slash.
  char const* GetDefaultSkinFilePath() const override { return "/tmp/corvel-fuzz-none/Skins/Default.cvml"; }
  char const* GetFactoryPresetsFolder() const override { return ""; }
  char const* GetFactorySkinsFolder() const override { return ""; }
  char const* GetLegalFolder() const override { return ""; }
  // Empty: Load and Save do nothing here.
  char const* GetGlobalSettingsFilePath() const override { return ""; }
  char const* GetSettingsFolder() const override { return ""; }
  char const* GetUserFolder() const override { return ""; }
  char const* GetUserPresetsFolder() const override { return ""; }
  char const* GetUserSkinsFolder() const override { return ""; }
};

// Gives each parameter a range of its own: for count 3 they are 0 to 1, -1 to 2 and -2 to 3. The
// caller owns the collection and has to keep it while settings use it.
std::unique_ptr<Infos> MakeInfos(int count)
{
  std::unique_ptr<Infos> infos(new Infos(count));
  for (int i = 0; i < count; ++i)
  {
    infos->GetElement(i).SetMin(-i);
    infos->GetElement(i).SetMax(i + 1);
  }
  return infos;
}

// Applies to inputs and outputs alike. Both ends of each range are allowed, so channels 0 and 16
// and numbers 0 and 127 pass.
void CheckSettings(Corvel::Containers::IConstVector<IMIDICCSetting> const& settings)
{
  for (int i = 0; i < settings.GetCount(); ++i)
  {
    IMIDICCSetting const& setting = settings.GetItem(i);
    Require(setting.GetChannel() >= 0 && setting.GetChannel() <= 16, "CC channel out of range");
    Require(setting.GetNumber() >= 0 && setting.GetNumber() <= 127, "CC number out of range");
    // The name lookups serve as validity tests: a null name means that the curve or type is not a
    // known one.
    Require(CMIDICCSetting::GetCurveName(setting.GetCurve()) != nullptr, "unknown CC curve kept");
    Require(CMIDICCSetting::GetTypeName(setting.GetType()) != nullptr, "unknown CC type kept");
  }
}

// Compares field by field and exactly, with no tolerance for the minimum and maximum, so the
// printed text has to preserve them in full.
bool SameSettings(Settings const& a, Settings const& b)
{
  // Compared first, so that every index below is valid in both collections.
  if (a.GetCount() != b.GetCount())
    return false;
  for (int i = 0; i < a.GetCount(); ++i)
  {
    IMIDICCSetting const& x = a.GetItem(i);
    IMIDICCSetting const& y = b.GetItem(i);
    if (x.GetChannel() != y.GetChannel() || x.GetNumber() != y.GetNumber() ||
        x.IsMidiEnabled() != y.IsMidiEnabled() || x.IsAutomationEnabled() != y.IsAutomationEnabled() ||
        x.GetCurve() != y.GetCurve() || x.GetType() != y.GetType() || x.GetMin() != y.GetMin() ||
        x.GetMax() != y.GetMax())
      return false;
  }
  return true;
}

void Collect(CAudioPluginDefaultSettings const& settings, Settings& inputs, Settings& outputs)
{
  // The sizes match MakeInfos(3) and MakeInfos(2) in the entry function; change them together.
  inputs.SetSize(3, true);
  outputs.SetSize(2, true);
  settings.GetInputCCSettings(inputs);
  settings.GetOutputCCSettings(outputs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("GlobalSettings");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;

  // The paths and infos are declared before the settings objects that are given them, and so
  // outlive them.
  const CDataPath paths;
  const std::unique_ptr<Infos> inputInfos = MakeInfos(3);
  const std::unique_ptr<Infos> outputInfos = MakeInfos(2);
  CAudioPluginDefaultSettings settings(paths, DataFolder().c_str());
  // Comes before DeSerialize here and for reread below, so both reads start from the same
  // parameters.
  settings.SetParamInfos(*inputInfos, *outputInfos);
  // The result is not tested: a document may be refused, but the checks below must hold even then.
  settings.DeSerialize(xml);

  const double rate = settings.GetOutputRefreshRate();
  // A NaN fails this as well, since any comparison with it is false.
  Require(rate > 0.0 && rate <= CAudioPluginDefaultSettings::kMaxRefreshRate, "refresh rate out of range");
  const int channel = settings.GetProgramChangeChannel();
  // The lower bound is -1, one less than for a CC channel.
  Require(channel >= -1 && channel <= 16, "program change channel out of range");
  Settings inputs, outputs;
  Collect(settings, inputs, outputs);
  CheckSettings(inputs);
  CheckSettings(outputs);
  char* skin = nullptr;
  settings.GetSkinFile(skin);
  // A null path becomes an empty string and then fails the check for an absolute path. The copy
  // also lets the array be freed at once.
  const std::string skinFile(skin != nullptr ? skin : "");
  delete[] skin;
  Require(!skinFile.empty() && skinFile[0] == '/', "skin path not absolute");

  // Written as Save writes it, and read back.
  CXmlDataObject stored("GlobalSettings", CXmlDataObject::kAttributesMode);
  // From here on a refusal is an error, because the document comes from the settings themselves
  // and not from the input.
  Require(settings.Serialize(stored), "the settings do not write");
  char* printed = nullptr;
  Require(stored.Print(printed), "the written settings do not print");
  CXmlDataObject reparsed("GlobalSettings");
  const bool parsed = reparsed.Parse(printed, std::strlen(printed));
  delete[] printed;
  Require(parsed, "the written settings do not parse");
  // A fresh object, so a value missing from the written document shows up as a difference instead
  // of surviving from the first read.
  CAudioPluginDefaultSettings reread(paths, DataFolder().c_str());
  reread.SetParamInfos(*inputInfos, *outputInfos);
  Require(reread.DeSerialize(reparsed), "the written settings do not read");
  Settings rereadInputs, rereadOutputs;
  Collect(reread, rereadInputs, rereadOutputs);
  Require(SameSettings(inputs, rereadInputs) && SameSettings(outputs, rereadOutputs),
          "the written CC settings read differently");
  // Exact equality is meant for the rate too: a value rounded while printing would fail.
  Require(reread.GetOutputRefreshRate() == rate && reread.GetProgramChangeChannel() == channel,
          "the written settings read differently");
  return 0;
}
