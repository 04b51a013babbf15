// NSSavePanel and NSOpenPanel: answered by scripts, and driven through their chooser with injected input.

#include "Platform/AppKit/FilePanels.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Foundation.h"

namespace FilePanelsTestUnit {
namespace {

using Platform::AppKit::SFilePanelInfo;

// Panel base coordinates (origin bottom-left, 480x400): a list row and the OK and Cancel buttons.
const NSPoint kRowOne{50, 400 - (56 + 1 * 18 + 9)};
// Rows are 18 high and start 56 below the panel's top; 9 more reaches a row's middle. Row 0 is
// "../", so this is row index 2: 400 - (56 + 36 + 9) = 299 from the bottom.
const NSPoint kRowTwo{50, 400 - (56 + 2 * 18 + 9)};
const NSPoint kOK{420, 25};
const NSPoint kCancel{320, 25};

class FilePanelsTest : public ::testing::Test
{
protected:
  // Headless mode, the queued scripts and the recorded panel info outlive a panel, so they are put
  // into a known state before each test.
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char folder[] = "/tmp/corvel_panels_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    mFolder = folder;
    // The clicks by row count on this content: one folder, one file of the allowed type and one
    // that is not. Another folder or another ".preset" file could shift the rows.
    for (char const* name : {"/a.preset", "/b.txt"})
      std::fclose(std::fopen((mFolder + name).c_str(), "w"));
    ASSERT_EQ(0, mkdir((mFolder + "/sub").c_str(), 0700));
  }
  void TearDown() override
  {
    // A script that a failed test left in the queue would otherwise answer a panel of a later
    // test.
    Platform::AppKit::ClearModalScripts();
    for (char const* name : {"/a.preset", "/b.txt"})
      std::remove((mFolder + name).c_str());
    // rmdir removes nothing but empty folders, so the files and "sub" have to go before the folder
    // itself.
    rmdir((mFolder + "/sub").c_str());
    rmdir(mFolder.c_str());
  }

  // Takes base coordinates of the panel. Being static, it can be called from the captureless
  // lambdas that serve as scripts.
  static void Click(id window, NSPoint p)
  {
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, p, 1, 0);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, p, 1, 0);
  }

  std::string mFolder;
};

TEST_F(FilePanelsTest, ScriptAnswersAndThePanelRecordsWhatItWasGiven)
{
  id panel = NSSavePanelNew();
  id title = NSStringNew("Save Preset");
  ObjCSend<void, id>(panel, "setTitle:", title);
  // The test gives up its reference at once, so the panel has to hold the title itself until it is
  // recorded at the run. The same goes for the types below.
  objc_release(title);
  id preset = NSStringNew("preset");
  id types = NSArrayNew({preset});
  objc_release(preset);
  ObjCSend<void, id>(panel, "setAllowedFileTypes:", types);
  objc_release(types);
  ObjCSend<void, BOOL>(panel, "setTreatsFilePackagesAsDirectories:", YES);

  // The answer has to be queued before the run, which does not return until the panel is answered.
  // The path lies outside the test's folder and need not exist; its type is allowed, so it comes
  // back unchanged.
  Platform::AppKit::PushFilePanelAnswer("/x/y.preset");
  id folder = NSStringNew(mFolder.c_str());
  // The extra parentheses keep the commas of the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ(NSOKButton, (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr)));
  EXPECT_STREQ("/x/y.preset", NSStringUTF8(ObjCSend<id>(panel, "filename")));
  SFilePanelInfo info;
  ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
  EXPECT_FALSE(info.mOpen);
  EXPECT_EQ("Save Preset", info.mTitle);
  EXPECT_EQ(mFolder, info.mDirectory);
  // The file argument of the run was null, which is recorded as no file.
  EXPECT_FALSE(info.mHasFile);
  EXPECT_FALSE(info.mAnyType);
  EXPECT_EQ(std::vector<std::string>{"preset"}, info.mTypes);
  EXPECT_TRUE(info.mTreatsPackagesAsDirectories);

  // A null answer stands for Cancel. The filename must then be null again, not the path left from
  // the run before.
  Platform::AppKit::PushFilePanelAnswer(nullptr);
  EXPECT_EQ(NSCancelButton, (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr)));
  EXPECT_EQ(nullptr, ObjCSend<id>(panel, "filename"));
  EXPECT_EQ(NSCancelButton, (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr)))
      << "headless without an answer the panel is cancelled";
  objc_release(folder);
  objc_release(panel);
}

TEST_F(FilePanelsTest, ChooserTakesATypedNameOrAClickedFile)
{
  struct SCase
  {
    char const* mName;
    // A plain function pointer, so a script can capture nothing; what it needs has to come from
    // statics, globals or the context pointer.
    void (*mScript)(id, void*);
    NSInteger mResult;
    std::string mChosen;  // relative to the folder
  } const cases[] = {
      {"typed name and Return",
       [](id window, void*) {
         // The delete character takes away the "q": "x.pq" becomes "x.p", and "reset" completes
         // "x.preset".
         for (char const* key : {"x", ".", "p", "q", "\x7f", "r", "e", "s", "e", "t", "\r"})
           Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
       },
       NSOKButton, "/x.preset"},
      {"typed name, the caret moved by the arrows and Home and End",
       [](id window, void*) {
         // Arrows, Home and End arrive as characters of the private range that AppKit reserves for
         // function keys, here in UTF-8.
         char const* const left = "\xEF\x9C\x82";
         char const* const home = "\xEF\x9C\xA9";
         char const* const end = "\xEF\x9C\xAB";
         // "abäc" with two steps left puts the caret before "ä", so delete takes the "b". Home and
         // "z" give "zaäc", End and ".preset" finish the name. The two-byte "ä" has to count as
         // one step, or the delete would hit the wrong place. The function-key mask goes to the
         // keys starting with \xEF, which "ä" (\xC3) does not.
         for (char const* key : {"a", "b", "\xC3\xA4", "c", left, left, "\x7f", home, "z", end, ".preset", "\r"})
           Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0,
                                          key[0] == '\xEF' ? NSFunctionKeyMask : NSEventModifierFlags{0});
       },
       NSOKButton, "/za\xC3\xA4" "c.preset"},
      {"clicked file and OK",
       [](id window, void*) {
         Click(window, kRowTwo);  // "../", "sub/", then "a.preset" ("b.txt" is not of an allowed type)
         Click(window, kOK);
       },
       NSOKButton, "/a.preset"},
      {"Cancel", [](id window, void*) { Click(window, kCancel); }, NSCancelButton, ""},
      {"Escape", [](id window, void*) { Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\x1b", 0, 0); },
       NSCancelButton, ""},
  };
  for (SCase const& c : cases)
  {
    id panel = NSOpenPanelNew();
    id preset = NSStringNew("preset");
    id types = NSArrayNew({preset});
    id folder = NSStringNew(mFolder.c_str());
    // Queued before the run, since the call below blocks until the script's input has closed the
    // panel.
    Platform::AppKit::PushModalScript(c.mScript, nullptr);
    EXPECT_EQ(c.mResult, (ObjCSend<NSInteger, id, id, id>(panel, "runModalForDirectory:file:types:", folder,
                                                          nullptr, types)))
        << c.mName;
    // After a cancel there is no path to compare, so the two cancelled cases check the result
    // alone.
    if (c.mResult == NSOKButton)
    {
      EXPECT_EQ(mFolder + c.mChosen, NSStringUTF8(ObjCSend<id>(panel, "filename"))) << c.mName;
    }
    objc_release(folder);
    objc_release(types);
    objc_release(preset);
    objc_release(panel);
  }
}

// A save panel with allowed types ends the chosen name in one of them, typed or answered by a script; a dot
// in the name does not make it a type. Open panels and panels of any type take the name as it is.
TEST_F(FilePanelsTest, ASavePanelEndsTheNameInAnAllowedType)
{
  // With "preset" and "xml" allowed, "Mix v1.2" ends in "2", which is neither, so the first type
  // is added: "Mix v1.2.preset". "Mix v1.2.xml" already ends in the second type and stays. In
  // "/sub.d/Mix" the dot belongs to the folder and does not count.
  struct SCase
  {
    char const* mName;
    bool mOpen;
    bool mTyped;        // typed into the name field and Return; else a script's answer
    bool mWithTypes;    // "preset" and "xml" allowed
    char const* mText;  // typed, or answered (after the folder)
    char const* mChosen;
  } const cases[] = {
      {"typed with a dot", false, true, true, "Mix v1.2", "/Mix v1.2.preset"},
      {"typed with an allowed type", false, true, true, "Mix v1.2.xml", "/Mix v1.2.xml"},
      {"typed without a dot", false, true, true, "Mix", "/Mix.preset"},
      {"answered with a dot", false, false, true, "/Mix v1.2", "/Mix v1.2.preset"},
      {"answered in a folder with a dot", false, false, true, "/sub.d/Mix", "/sub.d/Mix.preset"},
      {"any type", false, true, false, "Mix v1.2", "/Mix v1.2"},
      {"an open panel", true, false, true, "/Mix v1.2", "/Mix v1.2"},
  };
  for (SCase const& c : cases)
  {
    id panel = c.mOpen ? NSOpenPanelNew() : NSSavePanelNew();
    id preset = NSStringNew("preset");
    id xml = NSStringNew("xml");
    // A null list is how the "any type" case tells the panel to leave names alone.
    id types = c.mWithTypes ? NSArrayNew({preset, xml}) : nullptr;
    id folder = NSStringNew(mFolder.c_str());
    // Static so that the captureless lambda can read it without a capture. It is set anew before
    // each run, as the script reads it while the panel is open.
    static std::string text;
    text = c.mText;
    if (c.mTyped)
      Platform::AppKit::PushModalScript(
          [](id window, void*) {
            // The whole text goes in as the characters of one key event, unlike the key by key
            // typing of the chooser test.
            Platform::AppKit::PostKeyEvent(window, NSKeyDown, text.c_str(), 0, 0);
            Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\r", 0, 0);
          },
          nullptr);
    else
      Platform::AppKit::PushFilePanelAnswer((mFolder + text).c_str());
    // An open panel takes its types as an argument of the run, a save panel from a setter. The
    // comma expression makes sure the setter comes before the run.
    const NSInteger answer =
        c.mOpen ? ObjCSend<NSInteger, id, id, id>(panel, "runModalForDirectory:file:types:", folder, nullptr, types)
                : (ObjCSend<void, id>(panel, "setAllowedFileTypes:", types),
                   ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr));
    EXPECT_EQ(NSOKButton, answer) << c.mName;
    EXPECT_EQ(mFolder + c.mChosen, NSStringUTF8(ObjCSend<id>(panel, "filename"))) << c.mName;
    objc_release(folder);
    // Null in the "any type" case, which objc_release ignores.
    objc_release(types);
    objc_release(xml);
    objc_release(preset);
    objc_release(panel);
  }
}

// Saving through the panel, typed: a name that exists asks whether to replace it (Cancel keeps the panel
// for another name); a hidden name is refused and the panel stays; keys typed in one batch after the panel
// answered (Escape, then Return) change nothing.
struct SSaveCase
{
  char const* mName;
  std::vector<char const*> mKeys;  // typed into the panel, in one go
  // The index is passed on to the box as it is: for the replace box 0 replaces and 1 goes back to
  // the panel.
  int mButton;                     // the button that answers a box it asks (-1: no box)
  NSInteger mResult;
  char const* mChosen;  // after the folder, when saved
  char const* mBox;     // the box's headline ("" for none)
};
// Both scripts read the current case from here, as they are queued with a null context. It has to
// be set before the panel runs.
SSaveCase const* gSaveCase = nullptr;
std::vector<std::string> gBoxes;

// Records the headline before clicking, because the click ends the box.
void AnswerBox(id window, void*)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    gBoxes.push_back(info.mMessageText);
  Platform::AppKit::ClickAlertButton(window, gSaveCase->mButton);
}

TEST_F(FilePanelsTest, ATypedSaveAsksBeforeReplacingRefusesHiddenNamesAndTakesNoKeysAfterItsAnswer)
{
  char const* const exists = "\u201Ca.preset\u201D already exists. Do you want to replace it?";
  // "a" becomes "a.preset" before the check for an existing file, which is why the box names that
  // file. Where the panel stays open after a box, the keys end with Escape; without it the run
  // would not end. The hidden name is reported as typed, ".n", without the added type.
  SSaveCase const cases[] = {
      {"an existing name, not replaced", {"a", "\r", "\x1b"}, 1, NSCancelButton, "", exists},
      {"an existing name, replaced", {"a", "\r"}, 0, NSOKButton, "/a.preset", exists},
      {"a new name", {"n", "\r"}, -1, NSOKButton, "/n.preset", ""},
      {"Escape then Return in one batch", {"n", "\x1b", "\r"}, -1, NSCancelButton, "", ""},
      {"a hidden name", {".n", "\r", "\x1b"}, 0, NSCancelButton, "", "The name \u201C.n\u201D cannot be used."},
  };
  for (SSaveCase const& c : cases)
  {
    gSaveCase = &c;
    gBoxes.clear();
    id panel = NSSavePanelNew();
    id preset = NSStringNew("preset");
    id types = NSArrayNew({preset});
    id folder = NSStringNew(mFolder.c_str());
    ObjCSend<void, id>(panel, "setAllowedFileTypes:", types);
    Platform::AppKit::PushModalScript(
        [](id window, void*) {
          for (char const* key : gSaveCase->mKeys)
            Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
        },
        nullptr);
    // Scripts are taken in order: the first types into the panel, this one answers the box that
    // opens on top of it.
    if (c.mButton >= 0)
      Platform::AppKit::PushModalScript(AnswerBox, nullptr);
    EXPECT_EQ(c.mResult, (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr)))
        << c.mName;
    // If the expected box never came, AnswerBox would still be queued and would meet the next
    // case's panel.
    Platform::AppKit::ClearModalScripts();
    if (c.mResult == NSOKButton)
    {
      EXPECT_EQ(mFolder + c.mChosen, NSStringUTF8(ObjCSend<id>(panel, "filename"))) << c.mName;
    }
    // Comparing whole lists also catches a second box, or a box where none is expected.
    EXPECT_EQ(c.mBox[0] != 0 ? std::vector<std::string>{c.mBox} : std::vector<std::string>{}, gBoxes) << c.mName;
    objc_release(folder);
    objc_release(types);
    objc_release(preset);
    objc_release(panel);
  }
}

// A folder panel answers the folder highlighted with one click; with none highlighted, the open folder.
TEST_F(FilePanelsTest, FolderPanelAnswersTheHighlightedFolder)
{
  // Row 1 is "sub/", right below "../". With nothing highlighted the answer is the open folder
  // itself, without a trailing slash.
  const struct
  {
    void (*mScript)(id, void*);
    std::string mChosen;
  } cases[] = {
      {[](id window, void*) {
         Click(window, kRowOne);  // "sub/"
         Click(window, kOK);
       },
       "/sub"},
      {[](id window, void*) { Click(window, kOK); }, ""},
  };
  for (auto const& c : cases)
  {
    id panel = NSOpenPanelNew();
    ObjCSend<void, BOOL>(panel, "setCanChooseDirectories:", YES);
    ObjCSend<void, BOOL>(panel, "setCanChooseFiles:", NO);
    id folder = NSStringNew(mFolder.c_str());
    Platform::AppKit::PushModalScript(c.mScript, nullptr);
    EXPECT_EQ(NSOKButton, (ObjCSend<NSInteger, id, id, id>(panel, "runModalForDirectory:file:types:", folder, nullptr,
                                                           nullptr)));
    EXPECT_EQ(mFolder + c.mChosen, NSStringUTF8(ObjCSend<id>(panel, "filename")));
    objc_release(folder);
    objc_release(panel);
  }
}

} // namespace
} // namespace FilePanelsTestUnit
