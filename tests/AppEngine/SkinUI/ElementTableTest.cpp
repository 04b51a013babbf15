// The element table of the skin elements handler: the built-in rows and the action types registered at
// construction and renewed by each creation pass, custom widget elements registered after them, the
// pending open commands, and Reset after a build cut off inside a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace ElementTableTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;

class ElementTable : public ::testing::Test, public CRealElementsSkin
{
};

// Records whether it ran and whether it was deleted.
class CFlagCommand : public Core::ICommand
{
public:
  CFlagCommand(std::vector<std::string>& log, char const* name) : mLog(log), mName(name) {}
  ~CFlagCommand() override { mLog.push_back(mName + " deleted"); }
  void Execute() override { mLog.push_back(mName + " ran"); }

private:
  std::vector<std::string>& mLog;
  std::string mName;
};

TEST_F(ElementTable, LayoutRowsAndActionTypesAreRegistered)
{
  char const* const names[] = {"LOAD_FONT", "COLUMN", "ROW",   "CELL",   "LAYER_STACK",
                               "TABLE",     "TABLE_ROW", "IMAGE_GROUP_BOX", "WINDOW", "WIDGET"};
  char const* const skin = "<SKIN><LOAD_FONT/><COLUMN/><ROW/><CELL/><LAYER_STACK/><TABLE><TABLE_ROW/></TABLE>"
                           "<IMAGE_GROUP_BOX/><WINDOW/><WIDGET/></SKIN>";
  // The creation pass alone: the pre-parse pass skips the elements it does not record.
  ASSERT_TRUE(mFactory->PreParseSkinText(skin));
  mLog.mEntries.clear();
  mFactory->LoadSkinText(skin, nullptr);
  for (char const* name : names)
    EXPECT_FALSE(LoggedContaining(std::string("Skipping '") + name + "'")) << name;

  char const* const actions[] = {"DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayFolderSelectDialog",
                                 "DisplayMessageBox",     "OpenUrl",               "OpenDirectory",
                                 "DisplayObjectLoadDialog", "DisplayObjectSaveDialog", "CopyObject",
                                 "PasteObject",           "LoadObject",            "SaveObject"};
  for (char const* action : actions)
    EXPECT_NE(nullptr, Handler().GetModelFactory().FindCustomActionType(action)) << action;
}

TEST_F(ElementTable, LoadFontHasNoCloseHandler)
{
  // A close handler would pop the column's level: the row would land beside the column.
  Load("<SKIN><COLUMN><LOAD_FONT file='no-such-font.ttf'/><ROW/></COLUMN></SKIN>");
  Layout::CGroupLayoutCell* const column = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, column);
  EXPECT_EQ(1, column->GetLayoutType());
  Layout::CGroupLayoutCell* const row = dynamic_cast<Layout::CGroupLayoutCell*>(column->GetInsertAfter());
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(0, row->GetLayoutType());
}

TEST_F(ElementTable, RegisteringTwiceKeepsOneHandlerPerElement)
{
  Handler().RegisterElementHandlers();
  Handler().RegisterElementHandlers();
  // Handlers run twice would nest a second ROW in the first and pop two levels per close.
  ASSERT_TRUE(Load("<SKIN><ROW><COLUMN width='10' height='5'/><WIDGET width='7' height='5'/></ROW></SKIN>"))
      << ::testing::PrintToString(Errors());
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(0, row->GetLayoutType());
  Layout::CBaseGroupLayoutCell* const widget = dynamic_cast<Layout::CBaseGroupLayoutCell*>(row->GetInsertAfter());
  ASSERT_NE(nullptr, widget);
  EXPECT_EQ(7, widget->GetRequestedSize().mWidth);
}

TEST_F(ElementTable, CustomWidgetTypeReplacesTheBuiltInElement)
{
  SDotLog dots;
  CDotFactory* const factory = new CDotFactory(dots);
  mFactory->AddCustomWidgetFactory("WIDGET", factory, true);
  // An entry without a type object is skipped: ROW stays the built-in element.
  mFactory->AddCustomWidgetFactory("ROW", nullptr, false);
  ASSERT_TRUE(Load("<SKIN><ROW><WIDGET width='30' height='20'/></ROW></SKIN>")) << ::testing::PrintToString(Errors());
  ASSERT_NE(nullptr, factory->mLast);
  EXPECT_NE(nullptr, factory->mLast->mNotifier) << "the DOT is hosted in the skin";
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(0, row->GetLayoutType());
  // The DOT widgets record into dots.
  mHost.mSkin.Unload();
}

TEST_F(ElementTable, ResetDropsPendingOpenCommandsUnrun)
{
  std::vector<std::string> log;
  int a = 0;
  Handler().AddOpenCommand(reinterpret_cast<GUI::IObject*>(&a), new CFlagCommand(log, "a"));
  Handler().Reset();
  EXPECT_EQ(std::vector<std::string>{"a deleted"}, log);
  EXPECT_EQ(0, Handler().GetOpenCommandsCount());
}

TEST_F(ElementTable, RemoveOpenCommandRemovesTheFirstPairOfItsWidgetOnly)
{
  std::vector<std::string> log;
  int a = 0;
  int b = 0;
  int unknown = 0;
  GUI::IObject* const widgetA = reinterpret_cast<GUI::IObject*>(&a);
  GUI::IObject* const widgetB = reinterpret_cast<GUI::IObject*>(&b);
  Handler().AddOpenCommand(widgetA, new CFlagCommand(log, "a1"));
  Handler().AddOpenCommand(widgetB, new CFlagCommand(log, "b"));
  Handler().AddOpenCommand(widgetA, new CFlagCommand(log, "a2"));

  Handler().RemoveOpenCommand(reinterpret_cast<GUI::IObject*>(&unknown));
  EXPECT_EQ(3, Handler().GetOpenCommandsCount());
  EXPECT_TRUE(log.empty());

  Handler().RemoveOpenCommand(widgetA);
  EXPECT_EQ(2, Handler().GetOpenCommandsCount());
  EXPECT_EQ(std::vector<std::string>{"a1 deleted"}, log);
  Handler().Reset();
}

// A skin cut off inside a WINDOW runs no close handler: the window's controller stays on the open-list
// stack, and the model that owns it is released before the next build.
TEST_F(ElementTable, ResetForgetsTheOpenListsOfACutOffBuild)
{
  EXPECT_FALSE(Load("<SKIN><WINDOW id='w' width='40' height='30'><COLUMN>"));
  ASSERT_TRUE(Load("<SKIN><WINDOW id='w2' width='40' height='30'><WIDGET/></WINDOW><ROW/></SKIN>"))
      << ::testing::PrintToString(Errors());
  EXPECT_EQ(1u, mHost.mSkin.GetChildObjects().size());
}

} // namespace
} // namespace ElementTableTestUnit
