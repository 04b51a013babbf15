// A slot opens whichever component of a bundle it names, from the module the first open loaded, so the
// module check takes every component the bundle's Info.plist registers through the slot's life: a bundle
// whose second component faults while processing is refused, with the step and the component named.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Serialization/CXmlDataObject.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/DamageCampaign.h"

namespace AUBundleCheckTestUnit {
namespace {

using CorvelTest::EDamageOutcome;

class AUBundleCheckTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/au-bundle-check-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }
  std::string mFolder;
};

// The "Two Units" fixture's Info.plist text without its "Crashing" component (empty if it has none).
std::string WithoutTheCrashingComponent(std::string plist)
{
  const size_t crashing = plist.find("<string>Quorvane Test: Crashing</string>");
  if (crashing == std::string::npos)
    return std::string();
  const size_t begin = plist.rfind("<dict>", crashing);
  return plist.erase(begin, plist.find("</dict>", crashing) + 7 - begin);
}

// A bundle "<Name>.component" in folder, its module the fixture's, whose Info.plist lists each component
// (sub-type, name) as an effect of the maker "Qvtu"; the module path.
std::string WriteBundle(std::string const& folder, std::string const& name,
                        std::vector<std::pair<std::string, std::string>> const& components)
{
  const std::string bundle = folder + "/" + name + ".component";
  const std::string module = bundle + "/Contents/MacOS/" + name + ".so";
  if (std::system(("mkdir -p '" + bundle + "/Contents/MacOS'").c_str()) != 0)
    return std::string();
  CorvelTest::WriteModuleBytes(
      module, CorvelTest::ReadModuleBytes(std::string(CORVEL_TEST_AU_FIXTURES) +
                                          "/Faulty/TwoUnits.component/Contents/MacOS/TwoUnits.so"));
  std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "<key>AudioComponents</key>\n<array>\n";
  for (auto const& component : components)
    plist += "<dict><key>type</key><string>aufx</string><key>subtype</key><string>" + component.first +
             "</string><key>manufacturer</key><string>Qvtu</string><key>name</key><string>" + component.second +
             "</string></dict>\n";
  plist += "</array>\n</dict>\n</plist>\n";
  CorvelTest::WriteModuleBytes(bundle + "/Contents/Info.plist", plist);
  return module;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

char const* OutcomeText(EDamageOutcome outcome)
{
  return outcome == EDamageOutcome::kLoaded ? "loaded" : outcome == EDamageOutcome::kRefused ? "refused" : "crashed";
}

// The fixture bundle "Two Units" ("Sound", then "Crashing", which faults on its first block) in a components
// folder of its own, each step in a process of its own that ends normally: "Load AU..." of either component,
// and the restore of a slot naming "Crashing" (saved before the bundle had it, say). Each is refused with the
// reason, and the host goes on.
TEST_F(AUBundleCheckTest, ABundleWhoseSecondComponentFaultsWhileProcessingIsRefusedWhicheverASlotNames)
{
  CorvelTest::CAUDamageFolder unit(std::string(CORVEL_TEST_AU_FIXTURES) + "/Faulty/TwoUnits.component", mFolder);
  ASSERT_FALSE(unit.GetOriginal().empty()) << unit.GetModule();
  unit.CaptureChildOutput();
  {
    Corvel::Serialization::CXmlDataObject slot("slot");
    slot.WriteString("type", "au");
    slot.WriteString("pluginName", "Crashing");
    slot.WriteInt("pluginID.type", static_cast<int>(MakeFourCharCode("aufx")));
    slot.WriteInt("pluginID.subType", static_cast<int>(MakeFourCharCode("Crsh")));
    slot.WriteInt("pluginID.manufacturer", static_cast<int>(MakeFourCharCode("Qvtu")));
    slot.WriteBool("savedState", false);
    ASSERT_TRUE(slot.SaveFile(unit.GetSavedSlot().c_str()));
  }
  const std::string reason =
      "the module crashed (Segmentation fault) while processing (component \"Quorvane Test: Crashing\"): " +
      unit.GetModule();
  struct SCase
  {
    char const* mName;
    int mComponent;  // the component "Load AU..." picks; -1: the restore
    std::string mLine;
  } const cases[] = {
      {"Load AU... of Crashing", 1, "Could not load \"Crashing\": " + reason},
      {"Load AU... of Sound", 0, "Could not load \"Sound\": " + reason},
      {"restore of Crashing", -1, "Could not load the Audio Unit \"Crashing\": " + reason},
  };
  for (SCase const& row : cases) {
    const EDamageOutcome outcome =
        row.mComponent >= 0 ? unit.LoadInChildProcess(false, static_cast<size_t>(row.mComponent))
                            : unit.RestoreInChildProcess();
    const std::string output = unit.GetChildOutput();
    EXPECT_EQ(EDamageOutcome::kRefused, outcome) << row.mName << ": " << OutcomeText(outcome) << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(row.mLine)) << row.mName << ":\n" << output;
  }
}

// The registry read "Two Units" while it listed both components; the bundle was then changed to list only
// "Sound" before a slot loaded "Crashing" (the check takes the components listed as the module loads). The
// slot's load, in a process of its own that ends normally, is refused with the reason.
TEST_F(AUBundleCheckTest, AComponentItsModuleWasNotCheckedWithIsRefused)
{
  using namespace Corvel::Audio;
  const std::string components = mFolder + "/Components";
  const std::string bundle = components + "/TwoUnits.component";
  const std::string plistPath = bundle + "/Contents/Info.plist";
  ASSERT_EQ(0, std::system(("mkdir -p '" + components + "' && cp -R '" + CORVEL_TEST_AU_FIXTURES +
                            "/Faulty/TwoUnits.component' '" + components + "'")
                               .c_str()));
  const std::string soundOnly = WithoutTheCrashingComponent(CorvelTest::ReadModuleBytes(plistPath));
  ASSERT_FALSE(soundOnly.empty());
  const std::string output = mFolder + "/child-output.txt";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    if (std::freopen(output.c_str(), "w", stderr) == nullptr)
      std::_Exit(4);
    setenv("HOME", mFolder.c_str(), 1);
    setenv(kComponentsPathVariable, components.c_str(), 1);
    ResetComponentRegistry();
    const std::vector<AUHost::ComponentInfo> entries = AUHost::GetBundleComponents(bundle.c_str());
    if (entries.size() != 2)
      std::_Exit(5);
    CorvelTest::WriteModuleBytes(plistPath, soundOnly);
    auto value = std::make_unique<AUHost::CAUPluginPropertyValue>();
    value->Init(CorvelTest::DamageCampaignSettings());
    std::string refusal;
    if (!value->LoadPlugin(entries[1].componentType, entries[1].componentSubType, entries[1].componentManufacturer,
                           entries[1].name.GetText(), &refusal)) {
      std::fprintf(stderr, "Could not load \"%s\": %s\n", entries[1].name.GetText(), refusal.c_str());
      std::exit(2);
    }
    PluginHost::LiveAsASlot(*value->GetAdapter(), PluginHost::SSlotLife());
    value.reset();
    std::exit(0);
  }
  const EDamageOutcome outcome = CorvelTest::WaitForDamageChild(child);
  const std::string text = CorvelTest::ReadModuleBytes(output);
  EXPECT_EQ(EDamageOutcome::kRefused, outcome) << OutcomeText(outcome) << "\n" << text;
  EXPECT_NE(std::string::npos,
            text.find("Could not load \"Crashing\": the component is not in the Info.plist its module was checked "
                      "with: " + plistPath))
      << text;
}

// A component whose open (the unit's factory call) reads through a pointer from a stack slot it never
// wrote: the check fills the stack below the open with no address first, so it faults there, and the bundle
// is refused with the step and the component named.
TEST_F(AUBundleCheckTest, AComponentWhoseOpenReadsAPointerItNeverWroteIsRefusedWhileBeingOpened)
{
  const std::string module =
      std::string(CORVEL_TEST_AU_FIXTURES) + "/Faulty/StackRead.component/Contents/MacOS/StackRead.so";
  std::string reason;
  EXPECT_FALSE(Platform::CheckModule(module, reason));
  EXPECT_EQ("the module crashed (Segmentation fault) while being opened (component \"Quorvane Test: Stack Read\"): " +
                module,
            reason);
}

// The host reads a bundle's Info.plist as it loads the module and the check takes the components from it:
// an Info.plist that lists only "Sound" put in place of the one listing "Sound" and "Crashing" after the
// host's read and before the check program's (by a check program that renames it over the bundle's, then
// runs the real one) does not leave "Crashing" unchecked: the check reads the Info.plist the host holds, and
// the bundle is refused naming it.
TEST_F(AUBundleCheckTest, AnInfoPlistSwappedAfterTheHostReadItIsNotTheOneTheCheckReads)
{
  using Platform::AUHost::CAUBundle;
  const std::string bundle = mFolder + "/TwoUnits.component";
  const std::string plistPath = bundle + "/Contents/Info.plist";
  ASSERT_EQ(0, std::system(("cp -R '" + std::string(CORVEL_TEST_AU_FIXTURES) + "/Faulty/TwoUnits.component' '" +
                            mFolder + "'")
                               .c_str()));
  const std::string soundOnly = WithoutTheCrashingComponent(CorvelTest::ReadModuleBytes(plistPath));
  ASSERT_FALSE(soundOnly.empty());
  CorvelTest::WriteModuleBytes(mFolder + "/SoundOnly.plist", soundOnly);
  const std::string program = mFolder + "/swapping-check";
  CorvelTest::WriteModuleBytes(program, "#!/bin/sh\nmv -f '" + mFolder + "/SoundOnly.plist' '" + plistPath +
                                            "'\nexec '" + Platform::GetModuleCheckProgram() + "' \"$@\"\n");
  ASSERT_EQ(0, chmod(program.c_str(), 0755));
  Platform::SetModuleCheckProgram(program);
  CAUBundle loaded;
  std::string error;
  const bool passed = loaded.Load(bundle, error);
  Platform::SetModuleCheckProgram("");
  EXPECT_EQ(std::string::npos, CorvelTest::ReadModuleBytes(plistPath).find("Crashing")) << "the program did not run";
  EXPECT_FALSE(passed) << loaded.GetComponents().size() << " components";
  EXPECT_EQ("the module crashed (Segmentation fault) while processing (component \"Quorvane Test: Crashing\"): " +
                bundle + "/Contents/MacOS/TwoUnits.so",
            error);
}

// A verdict is kept for the module and its Info.plist together: once the bundle passed while its Info.plist
// listed only "Sound", an Info.plist listing "Crashing" too put in its place is checked again before the
// host takes its components, and the bundle is refused naming it.
TEST_F(AUBundleCheckTest, AVerdictIsKeptForTheModuleAndItsInfoPlistTogether)
{
  const std::string bundle = mFolder + "/TwoUnits.component";
  const std::string plistPath = bundle + "/Contents/Info.plist";
  ASSERT_EQ(0, std::system(("cp -R '" + std::string(CORVEL_TEST_AU_FIXTURES) + "/Faulty/TwoUnits.component' '" +
                            mFolder + "'")
                               .c_str()));
  const std::string both = CorvelTest::ReadModuleBytes(plistPath);
  const std::string soundOnly = WithoutTheCrashingComponent(both);
  ASSERT_FALSE(soundOnly.empty());
  CorvelTest::WriteModuleBytes(plistPath, soundOnly);
  const std::string module = bundle + "/Contents/MacOS/TwoUnits.so";
  std::string error;
  ASSERT_TRUE(Platform::CheckModule(module, error)) << error;
  CorvelTest::WriteModuleBytes(mFolder + "/Both.plist", both);
  ASSERT_EQ(0, std::rename((mFolder + "/Both.plist").c_str(), plistPath.c_str()));
  Platform::AUHost::CAUBundle loaded;
  EXPECT_FALSE(loaded.Load(bundle, error)) << loaded.GetComponents().size() << " components";
  EXPECT_EQ("the module crashed (Segmentation fault) while processing (component \"Quorvane Test: Crashing\"): " +
                module,
            error);
}

// A bundle of 48 components with long names, each the fixture gain unit: the check takes each through the
// slot's life, and its report (over 4 KB) ends with the verdict.
TEST_F(AUBundleCheckTest, ABundleOfManyComponentsPassesTheCheck)
{
  std::vector<std::pair<std::string, std::string>> components;
  for (int i = 0; i < 48; ++i) {
    char subType[8];
    std::snprintf(subType, sizeof subType, "M%03d", i);
    components.emplace_back(subType, "Quorvane Test: " + std::string(100, 'a' + i % 26));
  }
  const std::string module = WriteBundle(mFolder, "Many", components);
  ASSERT_FALSE(module.empty());
  std::string reason;
  EXPECT_TRUE(Platform::CheckModule(module, reason)) << reason;
}

// Each component of a bundle has the time limit from the start of its own life, and a bundle at most
// kModuleCheckMostComponentLives limits in all. The limit is three times that of a check, in this run, of a
// bundle of one quick component (and 1.5 s at least), the editor allowance a thousandth of it. Rows: three
// components that each take 0.6 times the limit to open pass; a hanging one after a slow one is refused
// naming it, within its own limit; eight slow ones are refused at the bound in all.
TEST_F(AUBundleCheckTest, EachComponentHasTheTimeLimitOfItsOwnAndABundleABoundInAll)
{
  const std::string reference = WriteBundle(mFolder, "Reference", {{"TwSd", "Quorvane Test: Sound"}});
  ASSERT_FALSE(reference.empty());
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  ASSERT_TRUE(Platform::CheckModule(reference, reason)) << reason;
  const double limit = std::max(1.5, 3.0 * SecondsSince(start));
  Platform::SetModuleCheckTimeLimit(limit);
  Platform::SetModuleCheckEditorAllowance(limit / 1000.0);
  setenv("TEST_AU_OPEN_MS", std::to_string(static_cast<long>(600.0 * limit)).c_str(), 1);
  std::vector<std::pair<std::string, std::string>> eightSlow;
  for (int i = 0; i < 8; ++i)
    eightSlow.emplace_back("Slw" + std::to_string(i), "Quorvane Test: Slow " + std::to_string(i));
  char hangReason[160], boundReason[160];
  std::snprintf(hangReason, sizeof hangReason,
                "the module did not answer within %g s while being opened (component \"Quorvane Test: Hang\")",
                limit);
  std::snprintf(boundReason, sizeof boundReason, "the module's components did not all answer within %g s, ",
                Platform::kModuleCheckMostComponentLives * (limit + limit / 1000.0));
  struct SCase
  {
    char const* mName;
    std::vector<std::pair<std::string, std::string>> mComponents;
    bool mPasses;
    std::string mReason;
  } const cases[] = {
      {"ThreeSlow",
       {{"Slw0", "Quorvane Test: Slow 0"}, {"Slw1", "Quorvane Test: Slow 1"}, {"Slw2", "Quorvane Test: Slow 2"}},
       true,
       ""},
      {"SlowThenHang", {{"Slw0", "Quorvane Test: Slow 0"}, {"Hang", "Quorvane Test: Hang"}}, false, hangReason},
      {"EightSlow", eightSlow, false, boundReason},
  };
  for (SCase const& row : cases) {
    const std::string module = WriteBundle(mFolder, row.mName, row.mComponents);
    const auto rowStart = std::chrono::steady_clock::now();
    EXPECT_EQ(row.mPasses, Platform::CheckModule(module, reason)) << row.mName << ": " << reason;
    const double seconds = SecondsSince(rowStart);
    EXPECT_EQ(0u, reason.find(row.mReason)) << row.mName << ": " << reason;
    std::printf("[ figures  ] %s: %.2f s (limit %.2f s, %.2f limits)\n", row.mName, seconds, limit, seconds / limit);
  }
  unsetenv("TEST_AU_OPEN_MS");
  Platform::SetModuleCheckTimeLimit(0.0);
  Platform::SetModuleCheckEditorAllowance(0.0);
}

} // namespace
} // namespace AUBundleCheckTestUnit
