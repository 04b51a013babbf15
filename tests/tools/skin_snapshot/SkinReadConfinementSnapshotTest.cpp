// Every file a skin names is read only where the skin may read: an INCLUDE, a literal CVML_WIDGET src, an
// IMAGE, a LOAD_FONT, a SCRIPT src and a LoadObject file naming a file outside, by "..", by an absolute path
// or through a linked folder that leads outside, are refused with a line; a linked folder that stays
// inside is read, and so are a file the user chose in the skin's dialog and one the user picked in a
// FILE_SELECT_MENU. A folder the menu lists is not readable for it, nor a file a timer selects there.
// A link to outside swapped in after the check is never read through (nor written through by a script's file
// object), and a sub-skin source the user chose outside opens no folder to that sub-skin's includes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Corvel/GUI/CResourcesManager.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace SkinReadConfinementSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;

char const* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SkinReadConfinement : public TemporaryFolderTest
{
};

// Whether anything opened or read the watched files since the watch began (or since the last call).
class COpenWatch
{
public:
  explicit COpenWatch(std::vector<std::string> const& files) : mQueue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
  {
    for (std::string const& file : files)
      mWatched = mWatched && mQueue >= 0 && inotify_add_watch(mQueue, file.c_str(), IN_OPEN | IN_ACCESS) >= 0;
  }
  ~COpenWatch()
  {
    if (mQueue >= 0)
      close(mQueue);
  }
  COpenWatch(COpenWatch const&) = delete;
  COpenWatch& operator=(COpenWatch const&) = delete;
  bool Watching() const { return mQueue >= 0 && mWatched; }
  bool Opened()
  {
    alignas(inotify_event) char events[4096];
    bool opened = false;
    while (read(mQueue, events, sizeof events) > 0)
      opened = true;
    return opened;
  }

private:
  int mQueue;
  bool mWatched = true;
};

TEST_F(SkinReadConfinement, FilesOutsideTheSkinsFoldersAreRefusedForEveryReader)
{
  namespace fs = std::filesystem;
  MakeFolder("skins/main/inner");
  MakeFolder("outside");
  MakeFolder("listed");
  std::string const png = CorvelTest::TestDataFolder() + "/AppEngine/skins/picture_background.png";
  for (char const* folder : {"outside", "listed", "skins/main/inner"})
  {
    std::string const base = PathOf(folder);
    std::ofstream(base + "/other.xml") << "<SKIN width='10' height='10' background_color='#2A402A'/>";
    std::ofstream(base + "/inc.xml") << "<DUMMY/>";
    std::ofstream(base + "/code.as") << "double answer() { return 0.75; }\n";
    std::ofstream(base + "/object.xml") << "<Export content='0.75'/>";
    fs::copy(png, base + "/pic.png");
    fs::copy(kFontFile, base + "/font.ttf");
  }
  MakeLink(PathOf("outside"), "skins/main/away");  // a linked folder leading outside
  MakeLink("inner", "skins/main/near");             // one that stays inside
  // The objects every skin has; "choose" asks for a file and writes it to the string its reader reads.
  auto const objects = [](char const* chosenString) {
    return "<PARAM id='gain' max='1' default='0.25' exposed='true'/><PARAM id='go' max='1'/><PARAM id='read' max='1'/>"
           "<STRING id='path'/><ACTION type='DisplayFileOpenDialog' id='choose' file_path_string_id='" +
           std::string(chosenString) + "'/><ACTION_TRIGGER action_id='choose' event_id='go.value_changed'/>";
  };
  // What shows that the file was read: the value 0.75 in "gain" once "read" is set, or the sub-skin's colour.
  enum EShown
  {
    kNothing,
    kGain,
    kPicture
  };
  struct SReader
  {
    char const* mName;
    char const* mFile;
    std::string (*mElement)(std::string const& path);
    char const* mChosenString;  // the string a chosen file goes to, null for readers of the load only
    EShown mShown;
  } const readers[] = {
      {"INCLUDE", "inc.xml", [](std::string const& path) { return "<INCLUDE file='" + path + "'/>"; }, nullptr,
       kNothing},
      {"CVML_WIDGET", "other.xml",
       [](std::string const& path) {
         return "<CVML_WIDGET id='panel' width='10' height='10'" + (path.empty() ? "" : " src='" + path + "'") + "/>";
       },
       "panel.src", kPicture},
      {"IMAGE", "pic.png", [](std::string const& path) { return "<IMAGE image='" + path + "'/>"; }, nullptr, kNothing},
      {"LOAD_FONT", "font.ttf", [](std::string const& path) { return "<LOAD_FONT file='" + path + "'/>"; }, nullptr,
       kNothing},
      {"SCRIPT", "code.as",
       [](std::string const& path) {
         return "<SCRIPT src='" + path + "'/><ACTION type='Script' id='load' script='gain = answer();'/>"
                "<ACTION_TRIGGER action_id='load' event_id='read.value_changed'/>";
       },
       nullptr, kGain},
      {"LoadObject", "object.xml",
       [](std::string const& path) {
         return "<ACTION type='LoadObject' id='load' object_id='gain' " +
                (path.empty() ? std::string("file_path_string_id='path'") : "file_path='$_DIR_$" + path + "'") +
                "/><ACTION_TRIGGER action_id='load' event_id='read.value_changed'/>";
       },
       "path", kGain},
  };
  // A menu "f" over the top of the skin that lists "listed" and writes the file it selects to chosenString;
  // its entries in byte order.
  auto const listing = [this](char const* chosenString) {
    return "<INVISIBLE_ACTION_BUTTON action_id='f.Popup' width='40' height='10'/><FILE_SELECT_MENU id='f' "
           "directories='" +
           PathOf("listed") + "' file_path_string_id='" + chosenString + "'/>";
  };
  std::vector<std::string> const listed = {"code.as", "font.ttf", "inc.xml", "object.xml", "other.xml", "pic.png"};
  enum EChoice
  {
    kNamed,   // the skin names the file
    kDialog,  // the user chooses it in the skin's dialog, after the load
    kMenu,    // the user picks it in the menu
    kTimer    // a timer selects it in the menu
  };
  struct SPlace
  {
    char const* mName;
    std::string mFolder;  // joined with the reader's file
    bool mRead;
    EChoice mChoice = kNamed;
    bool mListed = false;  // the skin has the menu
  } const places[] = {
      {"../../outside", "../../outside/", false},
      {"absolute", PathOf("outside") + "/", false},
      {"linked folder leading outside", "away/", false},
      {"linked folder inside", "near/", true},
      {"inside", "inner/", true},
      {"chosen in the skin's dialog", PathOf("outside") + "/", true, kDialog},
      {"a folder a FILE_SELECT_MENU lists", "../../listed/", false, kNamed, true},
      {"picked in a FILE_SELECT_MENU", PathOf("listed") + "/", true, kMenu, true},
      {"selected in a FILE_SELECT_MENU by a timer", PathOf("listed") + "/", false, kTimer, true},
  };
  for (SReader const& reader : readers)
  {
    for (SPlace const& place : places)
    {
      if (place.mChoice != kNamed && reader.mChosenString == nullptr)
        continue;
      std::string const where = std::string(reader.mName) + ", " + place.mName;
      std::string const path = place.mFolder + reader.mFile;
      // An object file's absolute path comes through its string ("$_DIR_$" ends in "/").
      std::string const named = place.mChoice != kNamed ? "" : path;
      int const entry =
          static_cast<int>(std::find(listed.begin(), listed.end(), std::string(reader.mFile)) - listed.begin());
      std::string const timer = "<PARAM id='at' min='-1' max='9' default='-1'/><TIMER id='t' refresh_time_ms='50'/>"
                                "<ACTION type='Script' id='pick' requires='at' script='at = " +
                                std::to_string(entry) +
                                ";'/><ACTION_TRIGGER action_id='pick' event_id='t.elapsed'/>"
                                "<PARAM_LINK from='at' to='f.selected_file_index'/>";
      bool const throughString = std::string(reader.mName) == "LoadObject" && !named.empty() && named[0] == '/';
      std::string const element = reader.mElement(throughString ? "" : named);
      char const* const chosenString = reader.mChosenString != nullptr ? reader.mChosenString : "path";
      std::ofstream(PathOf("skins/main/skin.xml"))
          << "<SKIN width='40' height='20'>" << objects(chosenString) << (place.mListed ? listing(chosenString) : "")
          << (place.mChoice == kTimer ? timer : "") << element << "</SKIN>";
      CSkinSnapshot snapshot;
      snapshot.Load(PathOf("skins/main/skin.xml").c_str(), 0, 0,
                    {"gain", "go", "read", "path", "panel.src", "f.selected_file_index"});
      std::string report = snapshot.GetReport();
      std::string error;
      if (throughString)
      {
        EXPECT_TRUE(snapshot.Set("path", named.c_str(), error)) << where << ": " << error;
      }
      if (place.mChoice == kMenu)
      {
        std::istringstream events("move 30 5\nclick 30 5\nmenu " + std::to_string(entry) + "\n");
        std::ostringstream out;
        EXPECT_TRUE(snapshot.ReplayEvents(events, out, error)) << where << ": " << error;
        report += out.str();
      }
      if (place.mChoice == kTimer)
        snapshot.Pump(CSkinSnapshot::kPumpMs);
      if (place.mChoice != kNamed && place.mChoice != kDialog)
      {
        std::string const selected = snapshot.Print("f.selected_file_index");
        EXPECT_EQ(0u, selected.find("f.selected_file_index " + std::to_string(entry) + " "))
            << where << ": " << selected;
      }
      if (place.mChoice == kDialog)
      {
        // The panel is answered with the file, then boxes are answered again.
        Platform::AppKit::ClearModalScripts();
        Platform::AppKit::PushFilePanelAnswer(path.c_str());
        EXPECT_TRUE(snapshot.Set("go", "1", error)) << where << ": " << error;
        std::istringstream none;
        std::ostringstream out;
        EXPECT_TRUE(snapshot.ReplayEvents(none, out, error)) << where << ": " << error;
      }
      if (reader.mShown == kGain)
      {
        snapshot.Set("read", "1", error);
        snapshot.Pump(CSkinSnapshot::kPumpMs);
        EXPECT_EQ(place.mRead, snapshot.Print("gain").find("0.75") != std::string::npos)
            << where << ": " << snapshot.Print("gain");
      }
      if (reader.mShown == kPicture)
      {
        // A skin whose load failed paints nothing.
        SSnapshotImage image;
        int shown = 0;
        if (snapshot.Paint(image))
          for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
              shown += image.RGB(x, y) == 0x2A402A ? 1 : 0;
        EXPECT_EQ(place.mRead, shown > 0) << where;
      }
      for (std::string const& line : snapshot.TakeAlerts())
        report += line + "\n";
      // A sub-skin source set through a string, and an object file, are refused in the lines of their own.
      bool refused = false;
      for (char const* line : {"lies outside the skin's folders; not read", "Sub-skin source refused", "Load File Error"})
        refused = refused || report.find(line) != std::string::npos;
      EXPECT_EQ(!place.mRead, refused) << where << ": " << report;
    }
  }
}

// Each file a skin names (and each a script includes or opens) swaps places with a link to a file outside, as
// fast as it can, while the skin loads again and again: a load reads the file it checked or refuses it, and
// never opens the file outside.
TEST_F(SkinReadConfinement, ALinkToOutsideSwappedInAfterTheCheckIsNeverReadThrough)
{
  namespace fs = std::filesystem;
  MakeFolder("skins/main/sub");
  MakeFolder("skins/main/scripts");
  MakeFolder("skins/main/store");
  MakeFolder("outside");
  std::string const png = CorvelTest::TestDataFolder() + "/AppEngine/skins/picture_background.png";
  std::ofstream(PathOf("skins/main/sub/inc.xml")) << "<DUMMY/>";
  // AngelScript's own #include, and the scripts' file objects reading and writing. A load includes the file
  // under 20 names (through links "hN" to their own folder) and opens it 20 times, each checked and opened anew.
  std::ofstream(PathOf("skins/main/scripts/lib.as")) << "// lib\n";
  std::ofstream(PathOf("skins/main/store/data.txt")) << "0.75\n";
  std::string includes, includesFolder;
  for (int i = 0; i < 20; ++i)
  {
    std::string const name = i == 0 ? "lib.as" : "h" + std::to_string(i) + "/lib.as";
    includes += "#include \"" + name + "\"\n";
    includesFolder += "#include \"scripts/" + name + "\"\n";
    if (i > 0)
      for (char const* folder : {"skins/main", "skins/main/scripts", "outside"})
        MakeLink(".", std::string(folder) + "/h" + std::to_string(i));
  }
  std::ofstream(PathOf("skins/main/includes.as")) << includes;
  std::ofstream(PathOf("skins/main/includes_folder.as")) << includesFolder;
  std::ofstream(PathOf("skins/main/files.as"))
      << "double use(const string &in path, const string &in mode)\n"
         "{\n"
         "  int opened = 0;\n"
         "  for (int i = 0; i < 20; ++i)\n"
         "  {\n"
         "    file f;\n"
         "    if (f.open(path, mode) < 0) continue;\n"
         "    ++opened;\n"
         "    if (mode != \"r\") f.writeString(\"0.75\");\n"
         "  }\n"
         "  return opened > 0 ? 0.75 : 0;\n"
         "}\n";
  for (char const* folder : {"outside", "skins/main"})
  {
    std::string const base = PathOf(folder);
    std::ofstream(base + "/other.xml") << "<SKIN width='10' height='10' background_color='#2A402A'/>";
    std::ofstream(base + "/inc.xml") << "<DUMMY/>";
    std::ofstream(base + "/code.as") << "double answer() { return 0.75; }\n";
    std::ofstream(base + "/object.xml") << "<Export content='0.75'/>";
    std::ofstream(base + "/lib.as") << "// lib\n";
    std::ofstream(base + "/data.txt") << "0.75\n";
    fs::copy(png, base + "/pic.png");
    fs::copy(kFontFile, base + "/font.ttf");
  }
  auto const fileUse = [](char const* path, char const* mode) {
    return "<SCRIPT src='files.as'/><ACTION type='Script' id='use' script='gain = use(\"" + std::string(path) +
           "\", \"" + mode + "\");'/><ACTION_TRIGGER action_id='use' event_id='read.value_changed'/>";
  };
  struct SReader
  {
    char const* mName;
    char const* mSwapped;  // in the skin's folder: swaps places with a link to mTarget in "outside"
    char const* mTarget;
    char const* mFile;     // the file read, in the skin's folder; the one of its name in "outside" is watched
    std::string mElement;
    bool mTriggered;  // read when "read" is set after the load
  } const readers[] = {
      {"INCLUDE", "inc.xml", "inc.xml", "inc.xml", "<INCLUDE file='inc.xml'/>", false},
      {"INCLUDE in a folder", "sub", "", "sub/inc.xml", "<INCLUDE file='sub/inc.xml'/>", false},
      {"CVML_WIDGET", "other.xml", "other.xml", "other.xml",
       "<CVML_WIDGET id='panel' width='10' height='10' src='other.xml'/>", false},
      {"IMAGE", "pic.png", "pic.png", "pic.png", "<IMAGE image='pic.png'/>", false},
      {"LOAD_FONT", "font.ttf", "font.ttf", "font.ttf", "<LOAD_FONT file='font.ttf'/>", false},
      {"SCRIPT", "code.as", "code.as", "code.as", "<SCRIPT src='code.as'/>", false},
      {"LoadObject", "object.xml", "object.xml", "object.xml",
       "<ACTION type='LoadObject' id='load' object_id='gain' file_path='$_DIR_$object.xml'/>"
       "<ACTION_TRIGGER action_id='load' event_id='read.value_changed'/>",
       true},
      {"AngelScript #include", "lib.as", "lib.as", "lib.as", "<SCRIPT src='includes.as'/>", false},
      {"AngelScript #include in a folder", "scripts", "", "scripts/lib.as", "<SCRIPT src='includes_folder.as'/>",
       false},
      {"script file read", "data.txt", "data.txt", "data.txt", fileUse("data.txt", "r"), true},
      {"script file read in a folder", "store", "", "store/data.txt", fileUse("store/data.txt", "r"), true},
      {"script file write", "data.txt", "data.txt", "data.txt", fileUse("data.txt", "w"), true},
      {"script file write in a folder", "store", "", "store/data.txt", fileUse("store/data.txt", "a"), true},
  };
  // The test command runs a few dozen loads per reader for at most 2 s; tools/skin_read_swaps.sh asks for more.
  char const* const asked = std::getenv("CORVEL_SKIN_READ_SWAP_LOADS");
  int const loadsAsked = asked != nullptr ? std::max(1, std::atoi(asked)) : 40;
  auto const wallLimit = std::chrono::milliseconds(asked != nullptr ? 3600000 : 2000);
  for (SReader const& reader : readers)
  {
    std::string const file = PathOf("skins/main/") + reader.mSwapped;
    std::string const link = file + ".link";
    fs::create_symlink(PathOf("outside/") + reader.mTarget, link);
    std::ofstream(PathOf("skins/main/skin.xml"))
        << "<SKIN width='40' height='20'><PARAM id='gain' max='1' default='0.25' exposed='true'/>"
           "<PARAM id='read' max='1'/>"
        << reader.mElement << "</SKIN>";
    std::string const name = reader.mFile;
    COpenWatch watch({PathOf("outside/") + name.substr(name.find_last_of('/') + 1)});
    COpenWatch inside({PathOf("skins/main/") + reader.mFile});  // the file's own inode, under whichever name
    ASSERT_TRUE(watch.Watching() && inside.Watching()) << reader.mName;
    // One load before the swaps reads the file inside.
    auto const load = [&]() {
      Corvel::GUI::CResourcesManager::GetInstance().Purge(true);
      CSkinSnapshot snapshot;
      snapshot.Load(PathOf("skins/main/skin.xml").c_str(), 0, 0, {"gain", "read", "panel.src"});
      std::string error;
      if (reader.mTriggered)
      {
        snapshot.Set("read", "1", error);
        snapshot.Pump(CSkinSnapshot::kPumpMs);
      }
    };
    load();
    EXPECT_TRUE(inside.Opened()) << reader.mName << ": the file inside is read";
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&]() {
      while (!stop)
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
          ++swaps;
    });
    int loads = 0;
    int outsideLoads = 0;  // loads that opened the file outside
    auto const end = std::chrono::steady_clock::now() + wallLimit;
    for (; loads < loadsAsked && std::chrono::steady_clock::now() < end; ++loads)
    {
      load();
      outsideLoads += watch.Opened() ? 1 : 0;
    }
    stop = true;
    swapper.join();
    std::cout << reader.mName << ": " << loads << " loads, " << swaps << " swaps, " << outsideLoads
              << " opened the file outside\n";
    EXPECT_EQ(0, outsideLoads) << reader.mName << ": the file outside was opened in " << outsideLoads << " of "
                               << loads << " loads";
    EXPECT_GT(swaps.load(), 0) << reader.mName;
    // Put back in place for the next reader.
    struct stat status;
    if (lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
      renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    unlink(link.c_str());
  }
}

// A sub-skin source the user chose in the skin's dialog is read, but its folder is not opened to that
// sub-skin's own includes unless the skin may read there already.
TEST_F(SkinReadConfinement, AChosenSubSkinSourceOpensNoFolderToItsIncludes)
{
  MakeFolder("skins/main/inner");
  MakeFolder("outside");
  for (char const* folder : {"outside", "skins/main/inner"})
  {
    std::string const base = PathOf(folder);
    std::ofstream(base + "/panel.xml")
        << "<SKIN width='10' height='10' background_color='#2A402A'><INCLUDE file='beside.xml'/></SKIN>";
    std::ofstream(base + "/beside.xml") << "<DUMMY/>";
  }
  struct SCase
  {
    char const* mFolder;
    bool mIncludeRead;
  } const cases[] = {
      {"outside", false},
      {"skins/main/inner", true},
  };
  for (SCase const& c : cases)
  {
    std::string const chosen = PathOf(c.mFolder) + "/panel.xml";
    std::string const beside = PathOf(c.mFolder) + "/beside.xml";
    std::ofstream(PathOf("skins/main/skin.xml"))
        << "<SKIN width='40' height='20'><PARAM id='go' max='1'/><STRING id='path'/>"
           "<ACTION type='DisplayFileOpenDialog' id='choose' file_path_string_id='panel.src'/>"
           "<ACTION_TRIGGER action_id='choose' event_id='go.value_changed'/>"
           "<CVML_WIDGET id='panel' width='10' height='10'/></SKIN>";
    CSkinSnapshot snapshot;
    snapshot.Load(PathOf("skins/main/skin.xml").c_str(), 0, 0, {"go", "panel.src"});
    COpenWatch source({chosen});
    COpenWatch include({beside});
    ASSERT_TRUE(source.Watching() && include.Watching());
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::PushFilePanelAnswer(chosen.c_str());
    std::string error;
    EXPECT_TRUE(snapshot.Set("go", "1", error)) << c.mFolder << ": " << error;
    std::istringstream none;
    std::ostringstream out;
    EXPECT_TRUE(snapshot.ReplayEvents(none, out, error)) << c.mFolder << ": " << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);  // the report's box comes after the gesture
    std::string report = snapshot.GetReport() + out.str();
    for (std::string const& line : snapshot.TakeAlerts())
      report += line + "\n";
    EXPECT_TRUE(source.Opened()) << c.mFolder << ": the chosen source is read";
    EXPECT_EQ(c.mIncludeRead, include.Opened()) << c.mFolder;
    EXPECT_EQ(!c.mIncludeRead, report.find("beside.xml: lies outside the skin's folders; not read") != std::string::npos)
        << c.mFolder << ": " << report;
  }
}

} // namespace
} // namespace SkinReadConfinementSnapshotTestUnit
