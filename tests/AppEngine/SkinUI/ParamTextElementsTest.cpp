// The parameter text elements and the invisible parameter button loaded from CVML by a skin factory with
// the built-in element table: links, value formats, text sizing, state colours, the edit box's placement
// and commit, the tooltip, and the button's sizing, loop and published objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTooltip.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/ObjCRuntime/ObjCRuntime.h"

namespace ParamTextElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUIInvisibleParamButton;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUIParamTextWidget;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::GUIWidgets::CGUISysParamTooltip;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureParam;
using Graphics::CColor;

// Loads small skin texts through a real factory and checks the widgets, layout cells and
// parameters that come out. The fixture owns the log, timers, parser, host window and factory, and
// each test feeds it one or more elements wrapped in a skin with two parameters. Results are then
// reached by walking the light widget tree, the layout cells, the host's child objects or the
// native view tree. Changes are driven by setting a parameter, by calling the edit box's
// notification handlers, or by a fake left click whose answers are constants. Table-driven tests
// reload the skin for each case, so every case starts from the default parameter values.
class CClickEvent : public GUI::IMouseEvent
{
public:
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  // The point lies inside the 10 by 10 button that the stepping test clicks.
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(1, 1); }
  bool IsModifierKeyDown(int) const override { return false; }
  // The answer is the same for press and release, since one kind of event object serves both
  // calls.
  bool IsButtonDown(int button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }
};

class ParamTextElements : public ::testing::Test
{
protected:
  // The parser and the host receive pointers to the log, the timers and the invoker, so those
  // members have to be constructed first.
  ParamTextElements() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    // The host's native view is created inside this window's content view, which is where
    // FindEditBox later starts its search for native controls.
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr));
  }
  ~ParamTextElements() override
  {
    // Teardown runs against the order of construction: the factory holds pointers to the parser
    // and the host, so it goes first, then the skin is unloaded while its host still exists, and
    // the window is released last because the host's view was created in it.
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
  }

  // Loads the content inside a SKIN that defines level (-24..12, default -6) and steps (integer 0..3).
  bool Load(std::string const& content)
  {
    std::string const text = "<SKIN><PARAM id='level' min='-24' max='12' default='-6'/>"
                             "<PARAM id='steps' type='integer' min='0' max='3' default='0'/>" +
                             content + "</SKIN>";
    // A false result does not mean that nothing was built. An element with an unknown parameter
    // makes the load fail, yet its widget can still be found afterwards.
    return mFactory->LoadSkinText(text.c_str(), nullptr);
  }
  // Unloads the skin and loads another.
  bool Reload(std::string const& content)
  {
    // The old skin is unloaded before the factory state is reset, and the log is emptied so that
    // messages of the previous skin are not counted for the next one. Table tests call this
    // without a Load before it, so it must also work when no skin has been loaded yet. Widget
    // pointers taken before this call must not be used after it.
    mHost.mSkin.Unload();
    mFactory->ResetState();
    mLog.Clear();
    return Load(content);
  }

  // Returns the descendants of the factory's current root light widget, each parent ahead of its
  // own children. The root itself is not in the list, and without a root the list is empty.
  std::vector<GUI::ILightWidget*> Widgets()
  {
    std::vector<GUI::ILightWidget*> widgets;
    GUI::ILightWidget* const root = mFactory->GetHandler().GetState().mLevel.mLightWidget;
    if (root != nullptr)
      Collect(*root, widgets);
    return widgets;
  }
  // Finds the widget of type T at a zero-based position counted among the T widgets alone, or null
  // when there are too few. With index 1, the first match compares 0 with 1 and raises the count,
  // and the second compares 1 with 1 and is returned.
  template <class T>
  T* Widget(size_t index = 0)
  {
    size_t found = 0;
    for (GUI::ILightWidget* widget : Widgets())
      if (T* const typed = dynamic_cast<T*>(widget))
        if (found++ == index)
          return typed;
    return nullptr;
  }
  // The layout cell of the last element: the last cell added to the skin's root widget cell.
  Layout::CBaseGroupLayoutCell* LastCell()
  {
    // Two steps lead to the cell: the first root cell is the host's group, its insert position is
    // the skin's root cell, and the insert position of that one is the cell added last. A missing
    // group or a failed cast at any step gives null, so callers assert on the result.
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    Layout::IGroupLayoutCell* const host = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    Layout::IGroupLayoutCell* const root =
        host != nullptr ? dynamic_cast<Layout::IGroupLayoutCell*>(host->GetInsertAfter()) : nullptr;
    return root != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(root->GetInsertAfter()) : nullptr;
  }
  // The first native edit box shown in the window.
  GUI::Widgets::CTextEditBoxBase* FindEditBox() { return FindEditBox(ObjCSend<id>(mWindow, "contentView")); }

  // Looks the name up in the current model at each call, so no parameter pointer has to be carried
  // across a Reload.
  ICaptureParam* Param(char const* name)
  {
    return FindModelObject<ICaptureParam>(mHost.mSkin.GetModel().GetObjects(), name, false);
  }
  // Asks for the bare name without casting, so an object of any type counts.
  bool Has(char const* name) { return mHost.mSkin.GetModel().GetObjects().FindObject(name) != nullptr; }

  // Declaration order matters here: members are built from top to bottom and destroyed in reverse,
  // and the parser, host and factory use pointers to members above them.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  // Owned by the fixture, which releases it at the end of the destructor.
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;

private:
  static void Collect(GUI::ILightWidget& widget, std::vector<GUI::ILightWidget*>& widgets)
  {
    // The iterator that GetChildren returns belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(widget.GetChildren());
    for (children->First(); !children->IsDone(); children->Next())
      if (GUI::ILightWidget* const child = children->GetCurrent())
      {
        // The child is added before its own children are visited. This keeps a parent ahead of its
        // descendants, which the index in Widget relies on.
        widgets.push_back(child);
        Collect(*child, widgets);
      }
  }
  static GUI::Widgets::CTextEditBoxBase* FindEditBox(id view)
  {
    void* box = nullptr;
    // Views whose class has no such instance variable yield a null result and are passed over. A
    // found variable holds a C++ pointer as void*, so the cast below is valid only if it was
    // stored as a CTextEditBoxBase pointer.
    if (object_getInstanceVariable(view, "m_GUISysTextEditBoxBaseMember", &box) != nullptr && box != nullptr)
      return static_cast<GUI::Widgets::CTextEditBoxBase*>(box);
    // Searches depth first, so a box deep inside an earlier subview is found before one in a later
    // sibling.
    for (id child : NSViewSubviews(view))
      if (GUI::Widgets::CTextEditBoxBase* const found = FindEditBox(child))
        return found;
    return nullptr;
  }
};

TEST_F(ParamTextElements, AParamTextWithoutSizeNeverWrapsFollowsItsTextAndRequestsNoSize)
{
  ASSERT_TRUE(Load("<PARAM_TEXT param_id='level' word_break='true' multiline='true' value_format='.1'/>"));
  CGUIParamTextWidget* const text = Widget<CGUIParamTextWidget>();
  ASSERT_NE(nullptr, text);
  // The blank at the end belongs to the formatted value and must stay in the expected string.
  EXPECT_STREQ("-6.0 ", text->GetTextViewer().GetValue());
  // The element asks for word_break, but without a width there is nothing to wrap at, so the flag
  // has to be off.
  EXPECT_EQ(0, text->GetTextDrawer().GetTextFormat().mFlags & Graphics::CTextFormat::eWordBreak);
  EXPECT_FALSE(text->IsMouseSensitive());

  GUI::CLightWidgetLayoutCell* const cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(LastCell());
  ASSERT_NE(nullptr, cell);
  EXPECT_FALSE(cell->GetAutoWidth());
  EXPECT_FALSE(cell->GetAutoHeight());

  // Both dimensions follow the text.
  int const narrow = text->GetTextDrawer().GetSize().mWidth;
  EXPECT_GT(narrow, 0);
  // The new text has one character more than "-6.0 ", so a drawer that follows its text must
  // become wider.
  Param("level")->SetValue(-23.5);
  EXPECT_STREQ("-23.5 ", text->GetTextViewer().GetValue());
  EXPECT_GT(text->GetTextDrawer().GetSize().mWidth, narrow);
}

TEST_F(ParamTextElements, AParamTextWithAWidthWrapsThereAndKeepsItsWidth)
{
  ASSERT_TRUE(Load("<PARAM_TEXT param_id='level' width='80' word_break='true' multiline='true' "
                   "content='a rather long text around {value} that has to wrap'/>"));
  CGUIParamTextWidget* const text = Widget<CGUIParamTextWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_NE(0, text->GetTextDrawer().GetTextFormat().mFlags & Graphics::CTextFormat::eWordBreak);
  Core::C2DSize const size = text->GetTextDrawer().GetSize();
  EXPECT_EQ(80, size.mWidth);
  // Serves as the height of a single line. A drawer higher than this shows that the text really
  // wrapped.
  Core::C2DSize const line = text->GetTextDrawer().MeasureText(0, nullptr);
  EXPECT_GT(size.mHeight, line.mHeight);

  GUI::CLightWidgetLayoutCell* const cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(LastCell());
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(80, cell->GetRequestedSize().mWidth);
  // The height was not given in the element, so the cell has to request the one that resulted from
  // wrapping at 80.
  EXPECT_EQ(size.mHeight, cell->GetRequestedSize().mHeight);

  // A longer text keeps the width.
  Param("level")->SetValue(-23.75);
  EXPECT_EQ(80, text->GetTextDrawer().GetSize().mWidth);
}

TEST_F(ParamTextElements, AParamTextWithBothSizesTakesThem)
{
  ASSERT_TRUE(Load("<PARAM_TEXT param_id='level' width='50' height='30' mouse_sensitive='true'/>"));
  CGUIParamTextWidget* const text = Widget<CGUIParamTextWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(Core::C2DSize(50, 30), text->GetTextDrawer().GetSize());
  // The attribute turns on what is off by default, as the test without a size shows.
  EXPECT_TRUE(text->IsMouseSensitive());
  GUI::CLightWidgetLayoutCell* const cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(LastCell());
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(Core::C2DSize(50, 30), cell->GetRequestedSize());
}

TEST_F(ParamTextElements, AnInvalidValueFormatIsAWarningAndKeepsTheDefault)
{
  // The second element has no format at all and serves as the reference, so the default format
  // need not be spelled out here.
  ASSERT_TRUE(Load("<PARAM_TEXT param_id='level' value_format='x'/><PARAM_TEXT param_id='level'/>"));
  CGUIParamTextWidget* const text = Widget<CGUIParamTextWidget>(0);
  CGUIParamTextWidget* const plain = Widget<CGUIParamTextWidget>(1);
  ASSERT_NE(nullptr, text);
  ASSERT_NE(nullptr, plain);
  std::vector<std::string> const warnings = mLog.Texts(Core::IMessageLog::kWarning);
  // Exactly one warning is expected: the bad format is reported once, and the plain element adds
  // none. The load itself still succeeds.
  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ("PARAM_TEXT, 'x' : Invalid value format. Using default.", warnings[0]);
  EXPECT_STREQ(plain->GetTextViewer().GetValue(), text->GetTextViewer().GetValue());
}

TEST_F(ParamTextElements, AnUnknownParameterIsReportedAndTheTextKeepsTheFallback)
{
  EXPECT_FALSE(Load("<PARAM_TEXT param_id='nothing'/>"));
  CGUIParamTextWidget* const text = Widget<CGUIParamTextWidget>();
  ASSERT_NE(nullptr, text);
  // Compares addresses: the viewer must point at the model's own fallback object, not merely show
  // a similar value.
  EXPECT_EQ(&mHost.mSkin.GetModel().GetNotFoundParam(), text->GetTextViewer().GetConstParam());
  // At disconnection the viewer goes back to the fallback parameter.
  ASSERT_TRUE(Reload("<PARAM_TEXT param_id='level'/>"));
  CGUIParamTextWidget* const linked = Widget<CGUIParamTextWidget>();
  ASSERT_NE(nullptr, linked);
  EXPECT_EQ(Param("level"), linked->GetTextViewer().GetConstParam());
  // Disconnecting leaves the widget alive, so its viewer can still be examined afterwards.
  mHost.mSkin.Disconnect();
  EXPECT_EQ(&mHost.mSkin.GetModel().GetNotFoundParam(), linked->GetTextViewer().GetConstParam());
}

TEST_F(ParamTextElements, TextControlStateColoursFallBackInTheirChain)
{
  struct SCase
  {
    char const* mName;
    char const* mAttributes;
    // The index is the state number passed to GetStateTextColor, so the order of the five colours
    // must match it.
    CColor mColors[5];  // by state: disabled, normal, focus, hover, pushed
  };
  CColor const k(0x11, 0x22, 0x33);  // text_color
  CColor const d(0xD0, 0, 0);
  CColor const h(0, 0xB0, 0);
  CColor const f(0, 0, 0xF0);
  CColor const p(0x40, 0x40, 0x40);
  // The rows spell out the chain: pushed falls back to focus, focus to hover, and hover to normal,
  // while disabled goes straight to normal. With only hover set, focus and pushed both become h;
  // once focus is set too, pushed becomes f while hover keeps h. A colour set for pushed alone
  // changes no other state.
  SCase const cases[] = {
      {"none", "", {k, k, k, k, k}},
      {"only hover", " text_color_hover='#00B000'", {k, k, h, h, h}},
      {"hover and focus", " text_color_hover='#00B000' text_color_focus='#0000F0'", {k, k, f, h, f}},
      {"only pushed", " text_color_pushed='#404040'", {k, k, k, k, p}},
      {"all", " text_color_disabled='#D00000' text_color_hover='#00B000' text_color_focus='#0000F0' "
              "text_color_pushed='#404040'",
       {d, k, f, h, p}},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ASSERT_TRUE(Reload(std::string("<PARAM_TEXT_CONTROL param_id='level' text_color='#112233'") + c.mAttributes +
                       "/>"));
    CGUIParamTextControl* const control = Widget<CGUIParamTextControl>();
    ASSERT_NE(nullptr, control);
    for (int state = 0; state < 5; ++state)
      EXPECT_EQ(c.mColors[state], control->GetTextControlGraphics().GetStateTextColor(state)) << "state " << state;
  }
}

TEST_F(ParamTextElements, ATextControlInheritsTheNormalColourAndLinksBothParts)
{
  // The colour is set on the ROW and not on the control, so it must be inherited. The last element
  // links to an object that the control publishes under its id, and since an unknown parameter
  // makes a load fail, success shows that the name was resolved.
  ASSERT_TRUE(Load("<ROW text_color='#445566'><PARAM_TEXT_CONTROL id='t' param_id='level' pixel_range='300' "
                   "orientation='horizontal' reset_modifier_key='ctrl' fine_ratio='5'/></ROW>"
                   "<PARAM_TEXT param_id='t.value'/>"));
  CGUIParamTextControl* const control = Widget<CGUIParamTextControl>();
  ASSERT_NE(nullptr, control);
  EXPECT_EQ(CColor(0x44, 0x55, 0x66), control->GetTextControlGraphics().GetStateTextColor(1));
  // State 4 is pushed. It has no colour of its own here and reaches the inherited normal colour
  // through the fallback chain.
  EXPECT_EQ(CColor(0x44, 0x55, 0x66), control->GetTextControlGraphics().GetStateTextColor(4));
  // The control part, which changes the value, and the viewer part, which shows it, hold separate
  // links, so both are checked.
  EXPECT_EQ(Param("level"), control->GetControl().GetParam());
  EXPECT_EQ(Param("level"), control->GetTextViewer().GetConstParam());
  EXPECT_EQ(300.0, control->GetMousePart().GetPixelRange());
  EXPECT_TRUE(control->GetMousePart().IsHorizontal());
  // The modifier 'ctrl' is stored as 2, while a control without the attribute has 0.
  EXPECT_EQ(2, control->GetMousePart().GetResetModifierKey());
  EXPECT_EQ(5, control->GetControl().GetFineRatio());
  EXPECT_TRUE(control->IsMouseSensitive());
  EXPECT_TRUE(Has("t.value"));
}

TEST_F(ParamTextElements, ATextControlKeepsItsDefaultsWithoutAttributes)
{
  // Both values are unusable, a negative range and an unknown orientation. They must be ignored
  // without making the load fail.
  ASSERT_TRUE(Load("<PARAM_TEXT_CONTROL param_id='level' pixel_range='-1' orientation='sideways'/>"));
  CGUIParamTextControl* const control = Widget<CGUIParamTextControl>();
  ASSERT_NE(nullptr, control);
  // A control built directly supplies the expected pixel range, so the test keeps working if that
  // default changes.
  CGUIParamTextControl reference(&mHost.mSkin.GetModel().GetNotFoundParam(), true);
  EXPECT_EQ(reference.GetMousePart().GetPixelRange(), control->GetMousePart().GetPixelRange());
  EXPECT_FALSE(control->GetMousePart().IsHorizontal());
  EXPECT_EQ(0, control->GetMousePart().GetResetModifierKey());
}

TEST_F(ParamTextElements, AParamEditBoxIs100By20AndCommitsOnlyAtTheEndOfEditing)
{
  ASSERT_TRUE(Load("<PARAM_TEXT_EDIT_BOX param_id='level' value_format='.1'/>"));
  // The edit box is a native widget, so its cell is a CWidgetLayoutCell and not the light widget
  // cell that the text elements get.
  GUI::CWidgetLayoutCell* const cell = dynamic_cast<GUI::CWidgetLayoutCell*>(LastCell());
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(Core::C2DSize(100, 20), cell->GetRequestedSize());

  CGUISysParamTextEditBox* const box = dynamic_cast<CGUISysParamTextEditBox*>(FindEditBox());
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(Core::C2DSize(100, 20), box->GetSize());
  // With this off, typing alone must not reach the parameter; the steps below depend on it.
  EXPECT_FALSE(box->GetChangeOnType());
  EXPECT_EQ(Param("level"), box->GetControl().GetParam());
  EXPECT_STREQ("-6.0 ", box->GetControl().GetValue());

  id const field = static_cast<id>(box->GetNativeHandle());
  // The handlers are called directly in the order of a real edit: begin, change, end. The text is
  // put into the native field in between, because that is where the box reads it from.
  box->OnTextDidBeginEditing(nullptr);
  id const typed = NSStringNew("3");
  ObjCSend<void, id>(field, "setStringValue:", typed);
  objc_release(typed);
  box->OnTextDidChange(nullptr);
  // The field already holds "3", but the parameter must keep its default until editing ends.
  EXPECT_EQ(-6.0, Param("level")->GetValue());
  box->OnTextDidEndEditing(nullptr);
  EXPECT_EQ(3.0, Param("level")->GetValue());
}

TEST_F(ParamTextElements, AParamTooltipShowsTheFormattedValueOnTheEnclosingWidget)
{
  ASSERT_TRUE(Load("<PARAM_TEXT_CONTROL param_id='level'><PARAM_TOOLTIP param_id='level' value_format='.1' "
                   "tip_style='balloon'/></PARAM_TEXT_CONTROL>"
                   "<PARAM_TOOLTIP param_id='steps'/>"));
  std::vector<CGUISysParamTooltip*> tooltips;
  // Tooltips are found among the host's child objects and not in the widget tree. The list is
  // expected in element order, so the nested tooltip comes first.
  for (GUI::IChildCreate* child : mHost.mSkin.GetChildObjects())
    if (CGUISysParamTooltip* const tooltip = dynamic_cast<CGUISysParamTooltip*>(child))
      tooltips.push_back(tooltip);
  ASSERT_EQ(2u, tooltips.size());
  EXPECT_TRUE(tooltips[0]->IsBalloon());
  // Without a tip_style the tooltip is a plain one.
  EXPECT_FALSE(tooltips[1]->IsBalloon());
  EXPECT_EQ(Param("level"), tooltips[0]->GetViewer().GetConstParam());
  EXPECT_EQ(Param("steps"), tooltips[1]->GetViewer().GetConstParam());
  EXPECT_STREQ("-6.0 ", tooltips[0]->GetViewer().GetValue());
  // The tooltip is not an element of the layout: the text control is still the last cell's widget and
  // the tooltip's close pops nothing.
  EXPECT_EQ(1u, Widgets().size());
}

TEST_F(ParamTextElements, InvisibleParamButtonSizing)
{
  struct SCase
  {
    char const* mName;
    char const* mAttributes;
    Core::C2DSize mSize;
    bool mAutoWidth;
    bool mAutoHeight;
  };
  // Each dimension is decided by itself: a missing attribute leaves it automatic with size 0, and
  // a given one turns automatic off even if its value is unusable. So width='-5' gives width 0
  // with automatic width off, while the height, which is not given, stays automatic.
  SCase const cases[] = {
      {"no size", "", {0, 0}, true, true},
      {"negative width", " width='-5'", {0, 0}, false, true},
      {"both", " width='30' height='12'", {30, 12}, false, false},
      {"only height", " height='12'", {0, 12}, true, false},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ASSERT_TRUE(Reload(std::string("<INVISIBLE_PARAM_BUTTON param_id='steps'") + c.mAttributes + "/>"));
    CGUIInvisibleParamButton* const button = Widget<CGUIInvisibleParamButton>();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(c.mSize, button->GetGraphics()->GetSize());
    EXPECT_TRUE(button->IsMouseSensitive());
    GUI::CLightWidgetLayoutCell* const cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(LastCell());
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth());
    EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight());
  }
}

TEST_F(ParamTextElements, AnInvisibleParamButtonStepsThroughAnIntegerParameter)
{
  struct SCase
  {
    char const* mName;
    char const* mLoop;
    double mValues[4];
  };
  // Starting from 0 with a maximum of 3, three clicks give 1, 2 and 3, and the fourth shows the
  // difference: looping goes back to 0, otherwise the value stays at 3. The value 'False' still
  // loops, because only the lower-case spelling is recognised.
  SCase const cases[] = {
      {"loop by default", "", {1, 2, 3, 0}},
      {"loop in other case", " loop='False'", {1, 2, 3, 0}},
      {"no loop", " loop='false'", {1, 2, 3, 3}},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ASSERT_TRUE(Reload(std::string("<INVISIBLE_PARAM_BUTTON param_id='steps' width='10' height='10'") + c.mLoop +
                       "/>"));
    CGUIInvisibleParamButton* const button = Widget<CGUIInvisibleParamButton>();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(Param("steps"), button->GetControl().GetParam());
    for (double expected : c.mValues)
    {
      // A press and its release make up one click, and the value is read after both.
      button->GetMouseTarget()->OnLeftButtonDown(CClickEvent());
      button->GetMouseTarget()->OnLeftButtonUp(CClickEvent());
      EXPECT_EQ(expected, Param("steps")->GetValue());
    }
  }
}

TEST_F(ParamTextElements, AnInvisibleParamButtonWithAnIdPublishesLoopAndPushed)
{
  // The two texts link to the objects published by the button with the id, so a successful load
  // already shows that both names exist.
  ASSERT_TRUE(Load("<INVISIBLE_PARAM_BUTTON id='b' param_id='steps' loop='false'/>"
                   "<INVISIBLE_PARAM_BUTTON param_id='steps'/>"
                   "<PARAM_TEXT param_id='b.loop'/><PARAM_TEXT param_id='b.pushed'/>"));
  // Index 0 picks the first button, the one with the id 'b'.
  CGUIInvisibleParamButton* const button = Widget<CGUIInvisibleParamButton>();
  ASSERT_NE(nullptr, button);
  ICaptureParam* const loop = Param("b.loop");
  ASSERT_NE(nullptr, loop);
  EXPECT_STREQ("Loop", loop->GetInfo().GetName());
  EXPECT_EQ(0.0, loop->GetValue());
  // Writing to the published object must change the button itself, not a copy of its setting.
  loop->SetValue(1.0);
  EXPECT_TRUE(button->GetLoop());
  // Requested through the const interface, so the test does not require the pushed state to be
  // writable.
  IConstCaptureParam* const pushed =
      FindModelObject<IConstCaptureParam>(mHost.mSkin.GetModel().GetObjects(), "b.pushed", false);
  ASSERT_NE(nullptr, pushed);
  EXPECT_STREQ("Pushed", pushed->GetInfo().GetName());
}

} // namespace
} // namespace ParamTextElementsTestUnit
