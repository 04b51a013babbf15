// The layout, window and widget elements through the handler's element table: LOAD_FONT with the process
// fonts, the group cells, tables and their rows, the nine-image box, WIDGET and WINDOW.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageGroupBox.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CTableLayoutCell.h"

namespace LayoutElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
typedef Layout::CTableLayoutCell::CRow CRow;

// Joins the gtest fixture with the skin loading support, and gives each test its own temporary
// folder. The folder and all paths handed out by File() are removed when the fixture is destroyed,
// so a test must get its file names from File() for the cleanup to reach them.
class LayoutElements : public ::testing::Test, public CRealElementsSkin
{
protected:
  LayoutElements()
  {
    // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array and not a
    // pointer to a literal. On failure it returns null and mFolder stays empty, which the
    // destructor checks.
    char folder[] = "/tmp/layout-elements-XXXXXX";
    if (mkdtemp(folder) != nullptr)
      mFolder = folder;
    mParser.AddReadFolder(mFolder.c_str());  // the skin texts read their files there
  }
  ~LayoutElements() override
  {
    // Files go first because rmdir removes only an empty directory. A registered path that was
    // never written just makes std::remove fail, and that result is ignored.
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
    if (!mFolder.empty())
      rmdir(mFolder.c_str());
  }
  // Registers the path for removal but doesn't create the file; the caller writes it. The path is
  // returned by value, so it stays valid when a later call makes mFiles grow.
  std::string File(std::string const& name)
  {
    mFiles.push_back(mFolder + "/" + name);
    return mFiles.back();
  }

  std::string mFolder;
  std::vector<std::string> mFiles;
};

// How many faces of the process's application fonts come from file (fontconfig's names resolved, those of held
// descriptors too).
int ApplicationFacesOf(std::string const& file)
{
  // A null config means fontconfig's current one. The set belongs to that config, so it isn't
  // freed here, and it can be null when no application font was added.
  FcFontSet* const set = FcConfigGetFonts(nullptr, FcSetApplication);
  int faces = 0;
  for (int i = 0; set != nullptr && i < set->nfont; ++i)
  {
    // The string returned through path belongs to the pattern and must not be freed. A face
    // without a file name is skipped.
    FcChar8* path = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
      continue;
    // Resolving follows symbolic links, so a face registered through a descriptor path compares
    // equal to the real file. Only this side is resolved: file has to be passed as an absolute
    // path without links. The result is null if the path no longer resolves, and otherwise a
    // malloc'ed buffer, hence the free below.
    char* const resolved = realpath(reinterpret_cast<char const*>(path), nullptr);
    faces += resolved != nullptr && file == resolved;
    free(resolved);
  }
  return faces;
}

// "x,y wxh" of a piece of the box.
std::string Piece(DataModel::GUIWidgets::CImageGroupBoxGraphics const& drawer, int index)
{
  Core::C2DPoint const position = drawer.GetPiecePosition(index);
  Core::C2DVector const size = drawer.GetPieceSize(index);
  return std::to_string(position.GetX()) + "," + std::to_string(position.GetY()) + " " + std::to_string(size.mDx) +
         "x" + std::to_string(size.mDy);
}

// The expected numbers are 0 for a row, 1 for a column and 2 for a layer stack. CELL picks the
// same types by attribute, matched case-sensitively: 'Row' isn't recognised and gives a column, as
// does a CELL without the attribute.
TEST_F(LayoutElements, GroupCellLayoutTypes)
{
  struct SCase
  {
    char const* mElement;
    int mLayoutType;
  } const cases[] = {
      {"<COLUMN/>", 1},
      {"<ROW/>", 0},
      {"<LAYER_STACK/>", 2},
      {"<CELL layout_type='row'/>", 0},
      {"<CELL layout_type='layer_stack'/>", 2},
      {"<CELL layout_type='column'/>", 1},
      {"<CELL layout_type='Row'/>", 1},
      {"<CELL/>", 1},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<SKIN>") + c.mElement + "</SKIN>")) << c.mElement;
    Layout::CGroupLayoutCell* const cell = LastTopLevelCell<Layout::CGroupLayoutCell>();
    ASSERT_NE(nullptr, cell) << c.mElement;
    EXPECT_EQ(c.mLayoutType, cell->GetLayoutType()) << c.mElement;
  }
}

// spacing sets both directions and v_spacing overrides the vertical one. An explicit 0 counts as a
// value, giving 4 and 0, while -1 counts as not given, giving 4 and 4. h_spacing alone leaves the
// vertical spacing at 0. In the same way a width of -1 keeps the width automatic.
TEST_F(LayoutElements, TableSpacingsAndSize)
{
  struct SCase
  {
    char const* mAttributes;
    int mHSpacing;
    int mVSpacing;
    bool mAutoWidth;
    bool mAutoHeight;
  } const cases[] = {
      {"spacing='4' v_spacing='0'", 4, 0, true, true},
      {"spacing='4' v_spacing='-1'", 4, 4, true, true},
      {"h_spacing='2'", 2, 0, true, true},
      {"width='50'", 0, 0, false, true},
      {"width='-1' height='20'", 0, 0, true, false},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<SKIN><TABLE ") + c.mAttributes + "/></SKIN>")) << c.mAttributes;
    Layout::CTableLayoutCell* const table = LastTopLevelCell<Layout::CTableLayoutCell>();
    ASSERT_NE(nullptr, table) << c.mAttributes;
    EXPECT_EQ(c.mHSpacing, table->GetHSpacing()) << c.mAttributes;
    EXPECT_EQ(c.mVSpacing, table->GetVSpacing()) << c.mAttributes;
    EXPECT_EQ(c.mAutoWidth, table->GetAutoWidth()) << c.mAttributes;
    EXPECT_EQ(c.mAutoHeight, table->GetAutoHeight()) << c.mAttributes;
  }
}

// A trailing percent sign makes the row relative and a plain number makes it fixed. A leading
// percent sign is not accepted as a height, so '%30' ends up like an empty or absent one: neither
// relative nor fixed. The load still succeeds in that case.
TEST_F(LayoutElements, TableRowHeights)
{
  struct SCase
  {
    char const* mHeight;
    bool mRelative;
    bool mFixed;
  } const cases[] = {
      {"height='30%'", true, false}, {"height='30'", false, true}, {"height='%30'", false, false},
      {"height=''", false, false},   {"", false, false},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<SKIN><TABLE><TABLE_ROW ") + c.mHeight + "/></TABLE></SKIN>")) << c.mHeight;
    Layout::CTableLayoutCell* const table = LastTopLevelCell<Layout::CTableLayoutCell>();
    ASSERT_NE(nullptr, table) << c.mHeight;
    CRow* const row = dynamic_cast<CRow*>(table->GetCurrentRow());
    ASSERT_NE(nullptr, row) << c.mHeight;
    EXPECT_EQ(c.mRelative, row->IsRelative()) << c.mHeight;
    EXPECT_EQ(c.mFixed, row->IsFixed()) << c.mHeight;
  }
}

TEST_F(LayoutElements, TableRowsShareTheTableHeight)
{
  // 30% of 100 pixels, then a fixed 40.
  ASSERT_TRUE(Load("<SKIN><TABLE height='100'><TABLE_ROW height='30%'><WIDGET width='10' height='5'/></TABLE_ROW>"
                   "<TABLE_ROW height='40'><WIDGET width='10' height='5'/></TABLE_ROW></TABLE></SKIN>"))
      << ::testing::PrintToString(Errors());
  Layout::CTableLayoutCell* const table = LastTopLevelCell<Layout::CTableLayoutCell>();
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(2, table->GetRowCount());
  // The content size is computed before the layout, and the row heights are read only after both.
  // The widgets are just 5 high, so the expected 30 and 40 can come only from the row attributes;
  // the 30 pixels left of the table's 100 are not shared out.
  table->ComputeContentSize(true);
  table->Layout(Core::C2DPoint(0, 0));
  ASSERT_EQ(2, table->GetRowHeights().GetSize());
  EXPECT_EQ(30, table->GetRowHeights()[0]);
  EXPECT_EQ(40, table->GetRowHeights()[1]);
}

TEST_F(LayoutElements, TableRowOutsideATableFails)
{
  // The load reports failure, yet the elements after the bad one are still handled, which is why
  // the ROW can be looked up below.
  EXPECT_FALSE(Load("<SKIN><TABLE_ROW height='10'/><ROW/></SKIN>"));
  EXPECT_TRUE(Logged(0, "Cannot TABLE_ROW element outside a TABLE element."));
  // Its close popped only what its open pushed: the ROW is at the top level.
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(0, row->GetLayoutType());
}

// A requested width of -1 in the table means there is nothing to compare, as the width is
// automatic. Only the exact value 'true' turns on hits; 'yes' leaves them off.
TEST_F(LayoutElements, WidgetSizeAndMouseSensitivity)
{
  struct SCase
  {
    char const* mAttributes;
    bool mAutoWidth;
    bool mAutoHeight;
    int mRequestedWidth;
    bool mHit;
  } const cases[] = {
      {"", true, true, -1, false},
      {"width='100'", false, true, 100, false},
      {"width='20' height='10'", false, false, 20, false},
      {"width='20' height='10' mouse_sensitive='true'", false, false, 20, true},
      {"width='20' height='10' mouse_sensitive='yes'", false, false, 20, false},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<SKIN><WIDGET ") + c.mAttributes + "/></SKIN>")) << c.mAttributes;
    Layout::CBaseGroupLayoutCell* const cell = LastTopLevelCell<Layout::CBaseGroupLayoutCell>();
    ASSERT_NE(nullptr, cell) << c.mAttributes;
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth()) << c.mAttributes;
    EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight()) << c.mAttributes;
    if (c.mRequestedWidth >= 0)
    {
      EXPECT_EQ(c.mRequestedWidth, cell->GetRequestedSize().mWidth) << c.mAttributes;
    }
    GUI::ILightWidget* const widget = LastTopLevelWidget();
    ASSERT_NE(nullptr, widget) << c.mAttributes;
    Graphics::C2DEmptyGraphics* const drawer = dynamic_cast<Graphics::C2DEmptyGraphics*>(widget->GetGraphics());
    ASSERT_NE(nullptr, drawer) << c.mAttributes;
    // The drawer is transparent in every case, including the mouse-sensitive one, so being hit
    // doesn't depend on drawing anything.
    EXPECT_TRUE(drawer->IsTransparent()) << c.mAttributes;
    EXPECT_EQ(c.mHit, drawer->HitTest(Core::C2DPoint(5, 5))) << c.mAttributes;
  }
}

TEST_F(LayoutElements, ImageGroupBoxLoadsTheNinePieces)
{
  // Suffixes in reading order, left to right and top to bottom. They go between the base name and
  // the extension: box.png in the element leads to box_top_left.png and so on.
  char const* const suffixes[] = {"_top_left", "_top",         "_top_right", "_left",        "_center",
                                  "_right",    "_bottom_left", "_bottom",    "_bottom_right"};
  for (char const* suffix : suffixes)
    ASSERT_TRUE(WriteOpaquePng(File(std::string("box") + suffix + ".png")));
  ASSERT_TRUE(Load("<SKIN><IMAGE_GROUP_BOX image='" + mFolder + "/box.png' width='100' height='60' stretch='true'/>"
                   "</SKIN>"))
      << ::testing::PrintToString(Errors());
  DataModel::GUIWidgets::CGUIImageGroupBox* const box =
      dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(LastTopLevelWidget());
  ASSERT_NE(nullptr, box);
  DataModel::GUIWidgets::CImageGroupBoxGraphics& drawer = box->GetImageGroupBoxGraphics();
  EXPECT_EQ(2, drawer.GetFillMode());
  // Pieces of 4 x 3 around a 100 x 60 box.
  drawer.SetSize(Core::C2DSize(100, 60));
  // Corners keep their 4 x 3 size and the rest is stretched between them: 100 - 4 - 4 = 92 wide
  // and 60 - 3 - 3 = 54 high. The indexes follow reading order too, so 1 is the top edge, 3 the
  // left edge, 4 the center and 8 the bottom right corner, at 100 - 4 = 96 and 60 - 3 = 57.
  EXPECT_EQ("4,0 92x3", Piece(drawer, 1));
  EXPECT_EQ("0,3 4x54", Piece(drawer, 3));
  EXPECT_EQ("4,3 92x54", Piece(drawer, 4));
  EXPECT_EQ("96,57 4x3", Piece(drawer, 8));
  EXPECT_FALSE(drawer.IsTransparent());
}

TEST_F(LayoutElements, WindowContentTakesTheWindowId)
{
  // The window's id becomes the prefix of its content's parameters, so the link reads
  // w.content.width rather than w.width.
  ASSERT_TRUE(Load("<SKIN><WINDOW id='w' width='40' height='30'/><PARAM id='sink'/>"
                   "<PARAM_LINK from='w.content.width' to='sink'/></SKIN>"))
      << ::testing::PrintToString(Errors());
  EXPECT_TRUE(Has("w.content.width"));
  ASSERT_EQ(1u, mHost.mSkin.GetChildObjects().size());
  EXPECT_NE(nullptr, dynamic_cast<GUI::CGenericWindow*>(mHost.mSkin.GetChildObjects()[0]));
  // Every level of the window is closed: the ROW after it is at the top level.
  ASSERT_TRUE(Load("<SKIN><WINDOW><WIDGET/></WINDOW><ROW/></SKIN>")) << ::testing::PrintToString(Errors());
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(0, row->GetLayoutType());
}

TEST_F(LayoutElements, ASkinOfEveryLayoutElementIsLaidOut)
{
  char const* const names[] = {"r", "c1", "c2", "s"};
  std::string links = "<PARAM id='sink' max='1000'/>";
  // Links both sizes of the four named cells, eight links in all, to the one sink. The test reads
  // the source side of each link, not the sink.
  for (char const* name : names)
    for (char const* size : {"width", "height"})
      links += std::string("<PARAM_LINK from='") + name + "." + size + "' to='sink'/>";
  ASSERT_TRUE(Load("<SKIN>"
                   "<ROW id='r'><COLUMN id='c1'><WIDGET width='30' height='20'/></COLUMN>"
                   "<COLUMN id='c2'><WIDGET width='50' height='10'/><WIDGET width='20' height='15'/></COLUMN></ROW>"
                   "<TABLE><TABLE_ROW height='40'><WIDGET width='10' height='5'/></TABLE_ROW></TABLE>"
                   "<LAYER_STACK id='s'><WIDGET width='40' height='10'/><WIDGET width='20' height='30'/></LAYER_STACK>"
                   "<IMAGE_GROUP_BOX width='60' height='40'/><WIDGET id='hot' mouse_sensitive='true'/>"
                   "<WINDOW id='w' width='50' height='40'/>" +
                   links + "</SKIN>"))
      << ::testing::PrintToString(Errors());
  // A column adds heights and takes the widest child: c2 is max(50, 20) = 50 by 10 + 15 = 25. The
  // row adds widths and takes the tallest: 30 + 50 = 80 by max(20, 25) = 25. The layer stack takes
  // the maximum both ways: max(40, 20) = 40 by max(10, 30) = 30.
  struct SCase
  {
    char const* mName;
    double mValue;
  } const cases[] = {{"c1.width", 30},  {"c1.height", 20}, {"c2.width", 50}, {"c2.height", 25},
                     {"r.width", 80},   {"r.height", 25},  {"s.width", 40},  {"s.height", 30}};
  for (SCase const& c : cases)
  {
    DataModel::Objects::ICaptureParam* const param = Find<DataModel::Objects::ICaptureParam>(c.mName);
    ASSERT_NE(nullptr, param) << c.mName;
    EXPECT_EQ(c.mValue, param->GetValue()) << c.mName;
  }
  // Of all these elements only the WINDOW becomes a child object of the skin.
  ASSERT_EQ(1u, mHost.mSkin.GetChildObjects().size());
}

// A name that leads to no file gives the same message as a missing attribute.
TEST_F(LayoutElements, LoadFontWithoutAFile)
{
  for (char const* element : {"<LOAD_FONT/>", "<LOAD_FONT file='no-such-font.ttf'/>"})
  {
    EXPECT_FALSE(Load(std::string("<SKIN>") + element + "</SKIN>")) << element;
    EXPECT_TRUE(Logged(0, "Cannot load font. \"file\" attribute missing.")) << element;
  }
}

TEST_F(LayoutElements, LoadFontThatIsNoFont)
{
  std::string const path = File("not-a-font.ttf");
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and
  // closed before the load opens the file.
  std::ofstream(path) << "no font here";
  EXPECT_FALSE(Load("<SKIN><LOAD_FONT file='" + path + "'/></SKIN>"));
  EXPECT_TRUE(Logged(0, "Could not load font " + path)) << ::testing::PrintToString(Errors());
}

TEST_F(LayoutElements, LoadedFontStaysUntilTheSkinIsReleased)
{
  std::string const installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream source(installed, std::ios::binary);
  if (!source)
    GTEST_SKIP() << "no DejaVu font installed";
  // The test loads a private copy, so faces found under this path can come only from this skin and
  // not from the installed font.
  std::string const path = File("SkinFont.ttf");
  {
    // The inner scope closes the copy, so that the font is complete on disk before it is loaded.
    std::ofstream copy(path, std::ios::binary);
    copy << source.rdbuf();
  }
  ASSERT_TRUE(Load("<SKIN><LOAD_FONT file='" + path + "'/></SKIN>")) << ::testing::PrintToString(Errors());
  // One font file may hold several faces, so the check asks for more than none. After Unload not
  // one of them may remain.
  EXPECT_GT(ApplicationFacesOf(path), 0);
  mHost.mSkin.Unload();
  EXPECT_EQ(0, ApplicationFacesOf(path));
}

} // namespace
} // namespace LayoutElementsTestUnit
