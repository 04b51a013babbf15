// The file and folder dialogs on the platform's open and save panels, answered by test scripts.

#include "Corvel/GUI/OSX/CFileDialog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/GUI/OSX/CFolderSelectDialog.h"
#include "Platform/AppKit/FilePanels.h"

namespace Corvel {
namespace GUI {
namespace Dialogs {
namespace CFileDialogTestUnit {
namespace {

using Platform::AppKit::SFilePanelInfo;

class FileDialogTest : public ::testing::Test
{
protected:
  // The headless flag, the script queue and the last panel info are shared by the whole process,
  // so each test starts by resetting them.
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
  }
  void TearDown() override
  {
    // An answer still queued means that a dialog never opened its panel. The queue is emptied
    // afterwards so that the failure does not spread to the next test.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "every answer was used";
    Platform::AppKit::ClearModalScripts();
  }

  // Shows the dialog answered with answer (null: cancel); the chosen path, or "<cancelled>".
  static std::string Run(CFileDialog& dialog, char const* answer)
  {
    // Queued before Show, which blocks until the panel has been answered.
    Platform::AppKit::PushFilePanelAnswer(answer);
    // Starts as a non-null value that is no real path, so the check below notices if a cancelled
    // Show fails to set it to null.
    char* path = reinterpret_cast<char*>(1);
    const bool chosen = dialog.Show(nullptr, path);
    // Show hands over an array that the caller must release with delete[].
    std::unique_ptr<char[]> owned(path);
    EXPECT_EQ(chosen, path != nullptr);
    return chosen ? std::string(path) : std::string("<cancelled>");
  }

  // Reports the most recent panel only, so it has to be read before the next dialog is shown.
  static SFilePanelInfo Info()
  {
    SFilePanelInfo info;
    EXPECT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
    return info;
  }
};

TEST_F(FileDialogTest, PatternListsGiveTheAllowedTypes)
{
  // mTypes is the full list expected after all calls. A lone asterisk empties it and ends the
  // reading of that string, so "*.a;*;*.b" leaves neither a nor b. A later call with real patterns
  // starts a new list, so "*" followed by "*.xml" leaves just xml.
  struct SCase
  {
    char const* mName;
    std::vector<char const*> mPatterns;  // one SetFilter call each
    bool mAny;
    std::vector<std::string> mTypes;
  } const cases[] = {
      {"one pattern", {"*.preset"}, false, {"preset"}},
      {"a lone asterisk allows any type", {"*.preset;*"}, true, {}},
      {"patterns after the asterisk are not read", {"*.a;*;*.b"}, true, {}},
      {"empty patterns are skipped", {";;*.preset"}, false, {"preset"}},
      {"types add up across calls", {"*.a", "*.b;*.c"}, false, {"a", "b", "c"}},
      {"a call after any type starts again", {"*", "*.xml"}, false, {"xml"}},
      {"no filter allows any type", {}, true, {}},
  };
  for (SCase const& c : cases)
    for (bool open : {true, false})
    {
      // Both arms are cast to the base class because the conditional operator finds no common type
      // for two different derived pointers.
      std::unique_ptr<CFileDialog> dialog(open ? static_cast<CFileDialog*>(new CFileOpenDialog)
                                               : static_cast<CFileDialog*>(new CFileSaveDialog));
      for (char const* patterns : c.mPatterns)
        dialog->SetFilter("Presets Files (*.preset)", patterns);
      // The panel is cancelled, which is enough: its settings are recorded whether or not a file
      // is chosen.
      Run(*dialog, nullptr);
      const SFilePanelInfo info = Info();
      EXPECT_EQ(open, info.mOpen) << c.mName;
      EXPECT_EQ(c.mAny, info.mAnyType) << c.mName << (open ? " (open)" : " (save)");
      EXPECT_EQ(c.mTypes, info.mTypes) << c.mName << (open ? " (open)" : " (save)");
    }
}

TEST_F(FileDialogTest, DefaultExtensionGoesToANameWithoutOne)
{
  // Only the part after the last slash decides: "/tmp/My.Presets/name" has a dot in its folder and
  // still becomes "name.preset", while "name.xml" keeps its own extension.
  struct SCase
  {
    char const* mAnswer;
    char const* mExpected;
  } const cases[] = {
      {"/tmp/Presets/name", "/tmp/Presets/name.preset"},
      {"/tmp/My.Presets/name", "/tmp/My.Presets/name.preset"},  // a dot in a folder does not count
      {"/tmp/Presets/name.xml", "/tmp/Presets/name.xml"},
      {"name", "name.preset"},
  };
  for (SCase const& c : cases)
  {
    CFileSaveDialog dialog;
    dialog.SetDefaultExtension("preset");
    EXPECT_EQ(c.mExpected, Run(dialog, c.mAnswer)) << c.mAnswer;
  }
  CFileSaveDialog plain;
  EXPECT_EQ("/tmp/name", Run(plain, "/tmp/name")) << "no default extension";
}

TEST_F(FileDialogTest, InitialLocation)
{
  // mFile is what the dialog is given and mFile2 the name the panel should show. A full path is
  // split after its last slash, so "/a/b/c.preset" gives "/a/b/" and "c.preset" and the separate
  // folder is ignored. A doubled slash is reduced, so "/x//y" becomes "/x/y".
  struct SCase
  {
    char const* mName;
    char const* mFolder;  // null: not set
    char const* mFile;
    bool mHasDirectory;
    std::string mDirectory;
    bool mHasFile;
    std::string mFile2;
  } const cases[] = {
      {"a full path opens its folder with its name", nullptr, "/a/b/c.preset", true, "/a/b/", true, "c.preset"},
      {"a full path wins over the folder", "/x", "/a/b/c.preset", true, "/a/b/", true, "c.preset"},
      {"a name opens in the folder", "/x//y", "c.preset", true, "/x/y", true, "c.preset"},
      {"nothing given", nullptr, nullptr, false, "", false, ""},
      {"folder only", "/x", nullptr, true, "/x", false, ""},
  };
  for (SCase const& c : cases)
    for (bool open : {true, false})
    {
      std::unique_ptr<CFileDialog> dialog(open ? static_cast<CFileDialog*>(new CFileOpenDialog)
                                               : static_cast<CFileDialog*>(new CFileSaveDialog));
      // Null is passed on as it is and has to count as not set.
      dialog->SetInitialFolder(c.mFolder);
      dialog->SetInitialFile(c.mFile);
      Run(*dialog, nullptr);
      const SFilePanelInfo info = Info();
      EXPECT_EQ(c.mHasDirectory, info.mHasDirectory) << c.mName;
      EXPECT_EQ(c.mDirectory, info.mDirectory) << c.mName;
      EXPECT_EQ(c.mHasFile, info.mHasFile) << c.mName;
      EXPECT_EQ(c.mFile2, info.mFile) << c.mName;
    }
}

TEST_F(FileDialogTest, TitlePackagesAndCancel)
{
  // One dialog is shown three times, so the settings made between showings must reach the next
  // panel.
  CFileOpenDialog dialog;
  EXPECT_EQ("<cancelled>", Run(dialog, nullptr));
  EXPECT_TRUE(Info().mTreatsPackagesAsDirectories) << "packages are folders unless asked";
  EXPECT_TRUE(Info().mCanChooseFiles);
  dialog.SetTitle("Load Preset");
  dialog.SetTreatPackagesAsFolders(false);
  dialog.SetPlatformOption(true);
  EXPECT_EQ("/p/x.vst3", Run(dialog, "/p/x.vst3"));
  EXPECT_EQ("Load Preset", Info().mTitle);
  EXPECT_FALSE(Info().mTreatsPackagesAsDirectories);
  // A null title removes the earlier one, and the next panel reports an empty string.
  dialog.SetTitle(nullptr);
  Run(dialog, nullptr);
  EXPECT_EQ("", Info().mTitle);
}

TEST_F(FileDialogTest, FolderSelection)
{
  CFolderSelectDialog dialog;
  // The doubled slash is reduced while the one at the end stays, giving "/a/b/".
  dialog.SetInitialFolder("/a//b/");
  char original[] = "kept";
  // Points at a local array, which must never be released. On cancel this dialog leaves the
  // pointer alone, whereas the file dialogs set it to null.
  char* path = original;
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  EXPECT_FALSE(dialog.Show(nullptr, path));
  EXPECT_EQ(original, path) << "a cancelled choice leaves the caller's path as it was";
  SFilePanelInfo info = Info();
  EXPECT_TRUE(info.mOpen);
  EXPECT_TRUE(info.mCanChooseDirectories);
  EXPECT_FALSE(info.mCanChooseFiles);
  EXPECT_TRUE(info.mAnyType);
  EXPECT_FALSE(info.mHasFile);
  EXPECT_EQ("/a/b/", info.mDirectory);

  Platform::AppKit::PushFilePanelAnswer("/chosen/folder");
  // An assertion rather than an expectation: if Show failed, path would still point at the local
  // array and owned would try to delete it.
  ASSERT_TRUE(dialog.Show(nullptr, path));
  std::unique_ptr<char[]> owned(path);
  EXPECT_STREQ("/chosen/folder", path);

  CFolderSelectDialog unset;
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  char* untouched = nullptr;
  EXPECT_FALSE(unset.Show(nullptr, untouched));
  EXPECT_FALSE(Info().mHasDirectory) << "no initial folder";
}

} // namespace
} // namespace CFileDialogTestUnit
} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
