/*
 * Checks the commands that tie widgets to named objects of a skin model, and those that create
 * child widgets inside a parent. A connection function reads a name from the attributes and
 * returns a pair: connect looks the name up and reports success, reset detaches the widget again.
 * The fixture collects the pairs in mCommands; a test runs Link, checks the targets, then runs
 * Disconnect. The open commands need no model and are tested with doubles that record which attach
 * call they received.
 */
#include "Corvel/DataModel/Bindings/Elements/ElementCommands.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/DataModel/Controls/CActionControl.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/Controls/CParamViewer.h"
#include "Corvel/DataModel/Controls/CStringControl.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"

namespace ElementCommandsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel::Bindings;
namespace Objects = Corvel::DataModel::Objects;
namespace Controls = Corvel::DataModel::Controls;
using Corvel::DataModel::Bindings::Testing::CModelFixture;

// The skin widget's right-click action setter.
class CSkinWidgetDouble
{
public:
  // Passed to the connection function as a member pointer. The call count shows whether the setter
  // ran at all, which the pointer alone can't tell when it stays null.
  void SetRightClickAction(Objects::IConstAction* action)
  {
    mAction = action;
    ++mCalls;
  }
  Objects::IConstAction* mAction = nullptr;
  int mCalls = 0;
};

// Records where it was created.
class CChildDouble : public GUI::IChildCreate
{
public:
  bool AttachToLightWidget(GUI::ILightWidget* parent) override { return Record("light widget", parent); }
  bool AttachToWidget(GUI::IWidget* parent) override { return Record("widget", parent); }
  bool AttachToWindow(GUI::IWindow* parent) override { return Record("window", parent); }
  std::string mKind;
  void const* mParent = nullptr;

private:
  // Shared by the three attach calls, so mKind tells which of them the command chose. Returning
  // true makes the command report success.
  bool Record(char const* kind, void const* parent)
  {
    mKind = kind;
    mParent = parent;
    return true;
  }
};

// A child that can be made to fail: all attach calls return mResult. mAbove stays null until
// PlaceAbove is called.
class CNativeWidgetDouble : public LightWidgetTestSupport::CTestHost, public virtual GUI::ICreatableWidget
{
public:
  bool AttachToLightWidget(GUI::ILightWidget*) override { return mResult; }
  bool AttachToWidget(GUI::IWidget*) override { return mResult; }
  bool AttachToWindow(GUI::IWindow*) override { return mResult; }
  void PlaceAbove(GUI::IWidget& sibling) override { mAbove = &sibling; }
  bool mResult = true;
  GUI::IWidget* mAbove = nullptr;
};

// A model with the parameter "gain" (0..10), the string "name" and the action "reset".
class ElementCommandsTest : public ::testing::Test, public CModelFixture
{
protected:
  // The viewer and the parameter control start on mOther, which no test names in its attributes,
  // so a changed or an untouched target can be recognised. The members are initialised in
  // declaration order, so mOther has to be declared before the widgets.
  ElementCommandsTest()
      : mGain(new Objects::CCaptureParam()),
        mOther(new Objects::CCaptureParam()),
        mName(new Objects::CCaptureString()),
        mAction(new Objects::CAction()),
        mViewer(mOther),
        mControl(mOther),
        mStringControl(nullptr),
        mActionControl(nullptr)
  {
    // Differs from the maximum of 1.0 in the viewer configuration test, which detects the replaced
    // info by this number.
    mGain->GetParamInfo().SetMax(10.0);
    mModel.AddParam("gain", mGain, nullptr, 1);
    mModel.AddParam("other", mOther, nullptr, 1);
    mModel.AddString("name", mName, nullptr, 1);
    mModel.AddAction("reset", mAction, nullptr, 1);
  }
  ~ElementCommandsTest() override
  {
    // The pairs own nothing themselves, so their commands are deleted here. Either pointer can be
    // null, which delete accepts.
    for (SConnectCommands const& commands : mCommands)
    {
      delete commands.connect;
      delete commands.reset;
    }
    // The widgets let go of the model's objects before they are destroyed.
    mViewer.Connect(&mModel.GetNotFoundParam());
    mControl.Connect(&mModel.GetNotFoundParam());
    mStringControl.Connect(&mModel.GetNotFoundString());
    mActionControl.Connect(&mModel.GetNotFoundAction());
    // The widget members still exist at this point and are destroyed only after this body, so they
    // must have been moved to the fallbacks by now.
    mModel.Clear();
  }

  // Runs the connect commands as the link phase does; the results in order.
  std::vector<bool> Link()
  {
    std::vector<bool> results;
    for (SConnectCommands const& commands : mCommands)
    {
      // A pair without a connect command adds no result, so the returned list can be shorter than
      // mCommands.
      if (commands.connect != nullptr)
        results.push_back(commands.connect->Execute());
    }
    return results;
  }
  // Runs each reset whether or not its connect succeeded.
  void Disconnect()
  {
    for (SConnectCommands const& commands : mCommands)
    {
      if (commands.reset != nullptr)
        commands.reset->Execute();
    }
  }

  // Kept for set-up and for comparing addresses; the objects were handed to the model and the
  // fixture doesn't delete them.
  Objects::CCaptureParam* mGain;
  Objects::CCaptureParam* mOther;
  Objects::CCaptureString* mName;
  Objects::CAction* mAction;
  Controls::CParamViewer mViewer;
  Controls::CParamControl mControl;
  Controls::CStringControl mStringControl;
  Controls::CActionControl mActionControl;
  std::vector<SConnectCommands> mCommands;
};

TEST_F(ElementCommandsTest, WidgetsConnectWhenLinkedAndHoldTheFallbacksAfterDisconnection)
{
  // One attribute set serves all four connections, as each kind reads its own attribute name.
  Containers::CNamedAttributes attributes;
  attributes.SetValue("param_id", "gain");
  attributes.SetValue("string_id", "name");
  attributes.SetValue("action_id", "reset");
  mCommands.push_back(CreateParamViewerConnection(mModel, mViewer, attributes));
  mCommands.push_back(CreateParamControlConnection(mModel, mControl, attributes));
  mCommands.push_back(CreateStringControlConnection(mModel, mStringControl, attributes));
  mCommands.push_back(CreateActionConnection(mModel, mActionControl, attributes));
  // Nothing is looked up before the link phase.
  EXPECT_EQ(mOther, mViewer.GetConstParam());

  EXPECT_EQ(std::vector<bool>({true, true, true, true}), Link());
  EXPECT_EQ(mGain, mViewer.GetConstParam());
  EXPECT_EQ(mGain, mControl.GetParam());
  EXPECT_EQ(mName, mStringControl.GetTarget());
  EXPECT_EQ(mAction, mActionControl.GetAction());

  Disconnect();
  // The fallbacks are compared by address: after a reset the widgets hold the model's own
  // not-found objects, not null.
  EXPECT_EQ(&mModel.GetNotFoundParam(), mViewer.GetConstParam());
  EXPECT_EQ(&mModel.GetNotFoundParam(), mControl.GetParam());
  EXPECT_EQ(&mModel.GetNotFoundString(), mStringControl.GetTarget());
  EXPECT_EQ(&mModel.GetNotFoundAction(), mActionControl.GetAction());
}

TEST_F(ElementCommandsTest, FailedLookupLeavesTheWidgetAndIsReported)
{
  Containers::CNamedAttributes attributes;
  // Two different failures: "missing" doesn't exist at all, while "name" exists but is a string
  // and not an action.
  attributes.SetValue("param_id", "missing");
  attributes.SetValue("action", "name");     // "action" wins over "action_id"
  attributes.SetValue("action_id", "reset");
  mCommands.push_back(CreateParamViewerConnection(mModel, mViewer, attributes));
  mCommands.push_back(CreateActionConnection(mModel, mActionControl, attributes));
  EXPECT_EQ(std::vector<bool>({false, false}), Link());
  // A failed connect doesn't install the fallback. The viewer keeps its earlier parameter and the
  // action control stays null, as constructed.
  EXPECT_EQ(mOther, mViewer.GetConstParam());
  EXPECT_EQ(nullptr, mActionControl.GetAction());
  std::string errors;
  // All messages are joined into one text, so the checks don't depend on their number or order.
  for (int i = 0; i < mLog.GetMessages().GetSize(); ++i)
    errors += std::string(mLog.GetMessages()[i].mText.GetText()) + "\n";
  EXPECT_NE(std::string::npos, errors.find("missing: Unknown identifier (object does not exist)."));
  EXPECT_NE(std::string::npos, errors.find("name: Unknown action identifier (wrong object type)."));

  // Reset works after a failed connect too, and only now do the fallbacks arrive.
  Disconnect();
  EXPECT_EQ(&mModel.GetNotFoundParam(), mViewer.GetConstParam());
  EXPECT_EQ(&mModel.GetNotFoundAction(), mActionControl.GetAction());
}

TEST_F(ElementCommandsTest, ViewerConfigurationTakesTheNamedParameterInfo)
{
  Containers::CNamedAttributes attributes;
  // The prefix "x_" passed below is put in front of "param_info_id". The value "gain.info" reaches
  // the info of the parameter that was added as "gain".
  attributes.SetValue("x_param_info_id", "gain.info");
  // Its maximum is 1.0, so reading 10.0 after linking shows that the gain's info has replaced it.
  Objects::CParamInfo own(Objects::kParamTypeReal, "own", "", "", nullptr, nullptr, 0.0, 1.0, 0.0);
  Controls::CParamViewerConfig config(own);
  mCommands.push_back(CreateParamInfoConnection(mModel, config, "x_", attributes));
  EXPECT_EQ(std::vector<bool>({true}), Link());
  EXPECT_EQ(10.0, config.GetParamInfo().GetMax());
  Disconnect();
  EXPECT_EQ(&mModel.GetNotFoundParam().GetInfo(), &config.GetParamInfo());
}

TEST_F(ElementCommandsTest, SkinRootRightClickAction)
{
  CSkinWidgetDouble absent;
  // Starts with a non-null action so that the clearing becomes visible: a missing attribute yields
  // no commands and sets null at once.
  absent.mAction = mAction;
  SConnectCommands const none =
      CreateRightClickActionConnection(mModel, absent, &CSkinWidgetDouble::SetRightClickAction,
                                       Containers::CNamedAttributes());
  EXPECT_EQ(nullptr, none.connect);
  EXPECT_EQ(nullptr, none.reset);
  EXPECT_EQ(nullptr, absent.mAction);

  Containers::CNamedAttributes empty;
  empty.SetValue("right_click_action", "");
  CSkinWidgetDouble emptyWidget;
  mCommands.push_back(
      CreateRightClickActionConnection(mModel, emptyWidget, &CSkinWidgetDouble::SetRightClickAction, empty));
  // An empty name has nothing to look up, so there is no connect command and the fallback action
  // is set immediately.
  EXPECT_EQ(nullptr, mCommands.back().connect);
  EXPECT_EQ(&mModel.GetNotFoundAction(), emptyWidget.mAction);

  Containers::CNamedAttributes named;
  named.SetValue("right_click_action", "reset");
  CSkinWidgetDouble namedWidget;
  mCommands.push_back(
      CreateRightClickActionConnection(mModel, namedWidget, &CSkinWidgetDouble::SetRightClickAction, named));
  // With a real name the setter isn't called until the link phase.
  EXPECT_EQ(0, namedWidget.mCalls);
  // Two pairs are stored but only one result comes back, because the pair for the empty name has
  // no connect.
  EXPECT_EQ(std::vector<bool>({true}), Link());
  EXPECT_EQ(mAction, namedWidget.mAction);

  // Has to run while the local widget doubles still exist; the fixture's destructor later deletes
  // the commands without executing them. Here reset leaves null rather than the fallback action,
  // for the empty name as well.
  Disconnect();
  EXPECT_EQ(nullptr, emptyWidget.mAction);
  EXPECT_EQ(nullptr, namedWidget.mAction);
}

TEST(OpenCommandTest, InnermostParentLightWidgetBeforeWidgetBeforeWindow)
{
  LightWidgetTestSupport::CTestWidget light(Core::C2DRectangle(0, 0, 10, 10));
  LightWidgetTestSupport::CTestHost native;
  CChildDouble tooltip;
  // The first row offers both parents and expects the light widget to win; the second leaves only
  // the native widget.
  struct SRow
  {
    char const* name;
    GUI::ILightWidget* light;
    GUI::IWidget* widget;
    char const* kind;
  } const rows[] = {
      {"light widget inside a native widget", &light, &native, "light widget"},
      {"native widget", nullptr, &native, "widget"},
  };
  for (SRow const& row : rows)
  {
    std::unique_ptr<Core::TIReturnCommand<bool>> command(CreateOpenCommand(tooltip, row.light, row.widget, nullptr));
    ASSERT_NE(nullptr, command) << row.name;
    EXPECT_TRUE(command->Execute()) << row.name;
    EXPECT_EQ(row.kind, tooltip.mKind) << row.name;
  }
  // With no parent of any kind there is nothing to open in, and no command is created.
  EXPECT_EQ(nullptr, CreateOpenCommand(tooltip, nullptr, nullptr, nullptr));
}

TEST(OpenCommandTest, NativeWidgetIsPlacedAboveTheCurrentOne)
{
  LightWidgetTestSupport::CTestHost parent;
  LightWidgetTestSupport::CTestHost current;
  CNativeWidgetDouble widget;
  std::unique_ptr<Core::TIReturnCommand<bool>> command(
      CreateOpenWidgetCommand(widget, nullptr, &parent, nullptr, &current));
  // The new widget is attached first and then placed above the current one, which mAbove records.
  EXPECT_TRUE(command->Execute());
  EXPECT_EQ(&current, widget.mAbove);

  // Creation fails and there is no current widget: the command returns false and PlaceAbove isn't
  // called.
  CNativeWidgetDouble failing;
  failing.mResult = false;
  std::unique_ptr<Core::TIReturnCommand<bool>> first(
      CreateOpenWidgetCommand(failing, nullptr, &parent, nullptr, nullptr));
  EXPECT_FALSE(first->Execute());
  EXPECT_EQ(nullptr, failing.mAbove);
}

} // namespace
} // namespace ElementCommandsTestUnit
