/*
 * Builds small folder trees on disk, scans them and checks the presets found, the folder tree and
 * the list of group starts. A scan numbers sub-folder presets before those of the folder itself.
 * The order among entries of one folder is up to the platform, so the tests ask a directory walker
 * for it or check just what holds in either order. Folder items are positions in the preset list,
 * while a preset's own index adds the offset passed to the scan.
 */
#include "Corvel/Audio/Plugin/PresetFolders.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/System/CDirectoryWalker.h"
#include "PluginTestSupport.h"

using namespace Corvel::Audio::Plugin;
using PluginTest::TempFolder;

namespace {

// The order in which the platform lists the named entries of a folder.
std::vector<std::string> ListingOrder(std::string const& folder, std::vector<std::string> const& names)
{
  std::vector<std::string> order;
  Corvel::System::CDirectoryWalker walker(folder.c_str());
  // The walker decides the order and the names just filter, so entries that were not asked for are
  // left out.
  for (walker.First(); !walker.IsDone(); walker.Next())
    for (std::string const& name : names)
      if (name == walker.GetValue())
        order.push_back(name);
  return order;
}

std::vector<int> Items(Corvel::Containers::IFolder<int> const& folder)
{
  std::vector<int> items;
  for (int i = 0; i < folder.GetItems().GetCount(); ++i)
    items.push_back(folder.GetItems().GetItem(i));
  return items;
}

TEST(PresetFoldersTest, SubFolderPresetsComeFirstAndStartListMarksEachGroup)
{
  TempFolder temp;
  temp.Write("A/a1.preset");
  temp.Write("A/a2.preset");
  temp.MakeFolder("B");
  temp.Write("r1.preset");
  temp.Write("r2.preset");
  temp.Write("r3.preset");
  // This file and the next one must not be found: one has another extension, the other has the
  // right one in capitals. That leaves two presets in A and three in the root.
  temp.Write("notes.txt");
  temp.Write("upper.PRESET");

  CPresetFolder root;
  CPresetFiles presets;
  CFolderStartList starts;
  const int found = ScanPresetFolder(temp.Path().c_str(), root, presets, nullptr, 5, &starts);

  EXPECT_EQ(5, found);
  ASSERT_EQ(5, presets.GetCount());
  ASSERT_EQ(2, root.GetSubFolders().GetCount());
  // Decides which sub-folder is expected first; the expectations below are written for both cases.
  const bool aFirst = ListingOrder(temp.Path(), {"A", "B"}).front() == "A";
  Corvel::Containers::IFolder<int> const& a = root.GetSubFolders().GetItem(aFirst ? 0 : 1);
  Corvel::Containers::IFolder<int> const& b = root.GetSubFolders().GetItem(aFirst ? 1 : 0);
  EXPECT_STREQ("A", a.GetName());
  EXPECT_STREQ("B", b.GetName());
  EXPECT_EQ(2, a.GetItems().GetCount());
  EXPECT_EQ(0, b.GetItems().GetCount());
  EXPECT_EQ(0, b.GetSubFolders().GetCount());

  // A's presets are user indices 5 and 6, the root files 7 to 9; items hold positions without the offset.
  for (int position : Items(a))
  {
    // A's presets hold positions 0 and 1 whichever sub-folder is listed first, because B is empty
    // and uses up none.
    EXPECT_LT(position, 2);
    EXPECT_EQ(position + 5, presets.GetElement(position).GetIndex());
    EXPECT_EQ('a', presets.GetElement(position).GetName()[0]);
  }
  EXPECT_EQ((std::vector<int>{2, 3, 4}), Items(root));
  for (int position : Items(root))
    EXPECT_EQ('r', presets.GetElement(position).GetName()[0]);
  // The last position is 4, and with the offset of 5 its index is 9.
  EXPECT_EQ(9, presets.GetElement(4).GetIndex());

  ASSERT_EQ(3, starts.GetSize());
  // One start for each sub-folder and a last one for the root. An empty folder has the same start
  // as the group after it: with A first, B starts at 7 like the root; with B first, both B and A
  // start at 5.
  const std::vector<int> expected = aFirst ? std::vector<int>{5, 7, 7} : std::vector<int>{5, 5, 7};
  EXPECT_EQ(expected, (std::vector<int>{starts[0], starts[1], starts[2]}));
}

TEST(PresetFoldersTest, HiddenEntriesCountAndNamesCutAtTheLastDot)
{
  TempFolder temp;
  // The whole name is extension, so cutting at the last dot leaves an empty preset name, yet the
  // file still counts.
  temp.Write(".preset");
  temp.Write(".hidden/Deep.Pad.v2.preset");
  temp.MakeFolder("Empty/Empty Too");

  CPresetFolder root;
  CPresetFiles presets;
  EXPECT_EQ(2, ScanPresetFolder(temp.Path().c_str(), root, presets, nullptr, 0, nullptr));
  ASSERT_EQ(2, presets.GetCount());
  EXPECT_STREQ("Deep.Pad.v2", presets.GetElement(0).GetName()); // sub-folders first
  EXPECT_STREQ("", presets.GetElement(1).GetName());
  // The hidden folder and Empty are both kept, although Empty holds no presets at any depth. Its
  // own sub-folder is not counted at this level.
  EXPECT_EQ(2, root.GetSubFolders().GetCount());
}

TEST(PresetFoldersTest, FolderThatCannotBeOpenedYieldsNothing)
{
  TempFolder temp;
  CPresetFolder root;
  CPresetFiles presets;
  CFolderStartList starts;
  // The missing folder and the empty path below both give 0 and add no group start, unlike an
  // empty folder that can be opened, which gets one.
  EXPECT_EQ(0, ScanPresetFolder((temp / "missing").c_str(), root, presets, nullptr, 3, &starts));
  EXPECT_EQ(0, ScanPresetFolder("", root, presets, nullptr, 3, &starts));
  EXPECT_EQ(0, presets.GetCount());
  EXPECT_EQ(0, starts.GetSize());
  EXPECT_EQ(0, root.GetSubFolders().GetCount());
}

} // namespace
