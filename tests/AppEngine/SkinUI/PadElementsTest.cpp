// The pad and joystick elements loaded from CVML by a skin factory with the built-in element table: their
// parameter links, the unconnected warning, enabled axes, pixel ranges, thumb images, selection colour,
// reset keys and sizing.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamJoystick.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamMouseCoordinates.h"
#include "Corvel/DataModel/GUIWidgets/CGUIXYZoomSelector.h"
#include "Corvel/DataModel/GUIWidgets/CParamScratchPad.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace PadElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUIImageParamJoystick;
using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using DataModel::GUIWidgets::CGUIXYZoomSelector;
using DataModel::GUIWidgets::CParamScratchPad;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureParam;

// A left or right button event at a point, without modifier keys.
class CPointEvent : public GUI::IMouseEvent
{
public:
  // The point is held by value, so a test can build both the point and the event as temporaries
  // inside one call.
  explicit CPointEvent(Core::C2DPoint const& position) : mPosition(position) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return mPosition; }
  bool IsModifierKeyDown(int) const override { return false; }
  // The left button is the one reported as held, whichever handler the event is passed to.
  // IsModifierKeyDown answers false for every key, so no reset or fine-edit key can influence what
  // a test sees.
  bool IsButtonDown(int button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }

  Core::C2DPoint mPosition;
};

// The fixture keeps one window, host and factory for a whole test. A table test loads many skins
// through them, so it calls ResetState before a load and unloads the skin after it. The helpers
// look everything up afresh in the skin that is loaded at the time of the call.
class PadElements : public ::testing::Test
{
protected:
  // The parser and the host are given the addresses of the log, the timers and the invoker. Those
  // members are declared first, so they are already constructed at this point.
  PadElements() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    // Headless mode is switched on before the first window is made, so that it already applies
    // when NSWindowNew runs.
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    // The factory comes last because it is given the host, which by now has its native view and
    // its size.
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr));
  }
  // Teardown runs the constructor backwards: factory, skin, native view, window. The explicit
  // reset matters because members are destroyed only after this body, when the skin and the native
  // view would already be gone.
  ~PadElements() override
  {
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    // The window is a plain id that no smart pointer owns, so this release answers the NSWindowNew
    // of the constructor.
    objc_release(mWindow);
  }

  // Loads the content inside a SKIN that defines the parameters x, y and z (0..1, default 0.5).
  bool Load(std::string const& content)
  {
    // The adjacent literals are joined by the compiler before the + is applied, so content is
    // added to one literal. The three parameters stand ahead of the content that refers to them.
    std::string const text = "<SKIN><PARAM id='x' min='0' max='1' default='0.5'/>"
                             "<PARAM id='y' min='0' max='1' default='0.5'/>"
                             "<PARAM id='z' min='0' max='1' default='0.5'/>" +
                             content + "</SKIN>";
    // False does not mean that nothing was built. With x_param_id='nothing' the call fails, yet
    // the pad exists and its other axis is linked, so a test can still inspect the widgets.
    return mFactory->LoadSkinText(text.c_str(), nullptr);
  }

  // The skin's light widgets in document order, depth first.
  std::vector<GUI::ILightWidget*> Widgets()
  {
    std::vector<GUI::ILightWidget*> widgets;
    // The root light widget is only the starting point and is not put in the result: a skin with
    // one simple element gives a vector of size 1. Without a root the vector stays empty.
    GUI::ILightWidget* const root = mFactory->GetHandler().GetState().mLevel.mLightWidget;
    if (root != nullptr)
      Collect(*root, widgets);
    return widgets;
  }
  // Counts only the widgets that cast to T, in the order of Widgets(). In a skin with a scratch
  // pad followed by two zoom pads, index 1 for the zoom pad type gives the second zoom pad. With
  // too few matches the result is null, so callers assert before they use it.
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
    // The path goes down two levels. The first root cell is the host's, its insertion point is the
    // cell of the skin's root widget, and the insertion point of that one is the cell wanted here.
    // An empty list or a failed cast on the way gives null.
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    Layout::IGroupLayoutCell* const host = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    Layout::IGroupLayoutCell* const root =
        host != nullptr ? dynamic_cast<Layout::IGroupLayoutCell*>(host->GetInsertAfter()) : nullptr;
    return root != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(root->GetInsertAfter()) : nullptr;
  }

  // Gives the object's address in the skin's model. Tests compare it with what a control holds,
  // which proves that the control is linked to this very object and not to another one with equal
  // values.
  ICaptureParam* Param(char const* name)
  {
    return FindModelObject<ICaptureParam>(mHost.mSkin.GetModel().GetObjects(), name, false);
  }
  // Asks only whether the name exists, whatever the type of the object. That suits the checks on
  // published names, where absence is as important as presence.
  bool Has(char const* name) { return mHost.mSkin.GetModel().GetObjects().FindObject(name) != nullptr; }
  std::vector<std::string> Warnings() const { return mLog.Texts(Core::IMessageLog::kWarning); }

  // The declaration order counts: parser, host and factory use the members above them, and
  // destruction runs from the bottom up, so the log outlives all the objects that were given its
  // address.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;

private:
  // Adds a child before going down into it, which gives document order. GetChildren hands over an
  // iterator that the caller must delete, hence the unique_ptr. A null child is passed over
  // together with its branch.
  static void Collect(GUI::ILightWidget& widget, std::vector<GUI::ILightWidget*>& widgets)
  {
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(widget.GetChildren());
    for (children->First(); !children->IsDone(); children->Next())
      if (GUI::ILightWidget* const child = children->GetCurrent())
      {
        widgets.push_back(child);
        Collect(*child, widgets);
      }
  }
};

// Compares whole messages, not parts of them, so an expected text must match the logged one to the
// last character.
bool HasText(std::vector<std::string> const& texts, std::string const& text)
{
  for (std::string const& entry : texts)
    if (entry == text)
      return true;
  return false;
}

// One linked axis of any kind is enough to silence the warning, and the xy pad's text names only x
// and y because it has no z. The zoom pad is the exception in the table: it stays silent even with
// no axis at all.
TEST_F(PadElements, TheUnconnectedWarningNamesTheElementAndItsAxes)
{
  struct SCase
  {
    char const* mName;
    char const* mElement;
    char const* mWarning;  // null: none
  };
  SCase const cases[] = {
      {"scratch pad without axes", "<XYZ_PARAM_SCRATCH_PAD/>",
       "XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"},
      {"scratch pad with only x", "<XYZ_PARAM_SCRATCH_PAD x_param_id='x'/>", nullptr},
      {"scratch pad with only z", "<XYZ_PARAM_SCRATCH_PAD z_param_id='z'/>", nullptr},
      {"joystick without axes", "<XYZ_IMAGE_PARAM_JOYSTICK/>",
       "XYZ_IMAGE_PARAM_JOYSTICK, not connected to any parameter (x, y or z)"},
      {"joystick with only y", "<XYZ_IMAGE_PARAM_JOYSTICK y_param_id='y'/>", nullptr},
      {"xy pad without axes", "<XY_PARAM_PAD/>", "XY_PARAM_PAD, not connected to any parameter (x or y)"},
      {"xy pad with only y", "<XY_PARAM_PAD y_param_id='y'/>", nullptr},
      {"zoom pad without axes", "<XY_ZOOM_SELECT_PAD/>", nullptr},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The log is shared by the cases, so without this the warning of one case would be found again
    // in the next.
    mLog.Clear();
    mFactory->ResetState();
    EXPECT_TRUE(Load(c.mElement));
    std::vector<std::string> const warnings = Warnings();
    if (c.mWarning == nullptr)
      EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front());
    else
      EXPECT_TRUE(HasText(warnings, c.mWarning));
    // The warning is not an error: the load above returns true and the error count stays zero even
    // in the cases that warn.
    EXPECT_EQ(0, mLog.GetMessagesCount(Core::IMessageLog::kError));
    mHost.mSkin.Unload();
  }
}

TEST_F(PadElements, AScratchPadWithOnlyXLinksXAndOpensNoDialogOnADoubleClick)
{
  ASSERT_TRUE(Load("<XYZ_PARAM_SCRATCH_PAD x_param_id='x' width='40' height='40'/>"));
  CParamScratchPad* const pad = Widget<CParamScratchPad>();
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(Param("x"), pad->GetXControl().GetParam());
  // An axis without a parameter is not left with a null pointer. It holds the model's shared
  // not-found parameter, so being unconnected is tested by comparing addresses.
  ICaptureParam* const notFound = &mHost.mSkin.GetModel().GetNotFoundParam();
  EXPECT_EQ(notFound, pad->GetYControl().GetParam());
  EXPECT_EQ(notFound, pad->GetZControl().GetParam());

  // The point lies inside the 40 by 40 pad. Z is not linked, so the double click must leave the
  // dialog pointer null.
  pad->GetMouseTarget()->OnLeftDoubleClick(CPointEvent(Core::C2DPoint(5, 5)));
  EXPECT_EQ(nullptr, pad->GetMousePart().GetFineEditDialog());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(PadElements, AScratchPadWithZOpensTheFineEditDialog)
{
  ASSERT_TRUE(Load("<XYZ_PARAM_SCRATCH_PAD z_param_id='z' width='40' height='40'/>"));
  CParamScratchPad* const pad = Widget<CParamScratchPad>();
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(Param("z"), pad->GetZControl().GetParam());
  // This is the same click on a pad of the same size as in the test above. Only the linked axis
  // differs, so z alone decides whether the dialog opens.
  pad->GetMouseTarget()->OnLeftDoubleClick(CPointEvent(Core::C2DPoint(5, 5)));
  EXPECT_NE(nullptr, pad->GetMousePart().GetFineEditDialog());
}

// Covers three ways to give a range: 200 is taken as it is, -1 leaves the pad's own 40, and the
// omitted z range is 40 as well.
TEST_F(PadElements, ScratchPadPixelRangesAreSetAndPublished)
{
  // The PARAM_TEXT elements reference the published names.
  ASSERT_TRUE(Load("<XYZ_PARAM_SCRATCH_PAD id='pad' x_param_id='x' x_pixel_range='200' y_pixel_range='-1'/>"
                   "<PARAM_TEXT param_id='pad.x_pixel_range'/><PARAM_TEXT param_id='pad.y_pixel_range'/>"));
  CParamScratchPad* const pad = Widget<CParamScratchPad>();
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(200, pad->GetXPixelRange());
  EXPECT_EQ(40, pad->GetYPixelRange());
  EXPECT_EQ(40, pad->GetZPixelRange());

  ICaptureParam* const x = Param("pad.x_pixel_range");
  ASSERT_NE(nullptr, x);
  // The default of the published object is the range the pad has after its attributes were read:
  // 200 for x, but 40 for y, where -1 changed nothing.
  EXPECT_EQ(200.0, x->GetInfo().GetDefault());
  EXPECT_EQ(0.0, x->GetInfo().GetMin());
  // This is 2^31 - 1, the largest 32-bit signed integer. A double holds it exactly, so the
  // comparison needs no tolerance.
  EXPECT_EQ(2147483647.0, x->GetInfo().GetMax());
  ICaptureParam* const y = Param("pad.y_pixel_range");
  ASSERT_NE(nullptr, y);
  EXPECT_EQ(40.0, y->GetInfo().GetDefault());
  // Read-write: the pad follows the object.
  y->SetValue(120.0);
  EXPECT_EQ(120, pad->GetYPixelRange());
  // Not referenced: not published.
  EXPECT_FALSE(Has("pad.z_pixel_range"));
}

TEST_F(PadElements, AJoystickDisablesItsAxesWithoutParameterAndReadsTheEnabledFlags)
{
  // j.y_enabled is referenced but not published: its reference fails to link.
  EXPECT_FALSE(Load("<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='x' x_enabled='false' z_param_id='z'/>"
                    "<PARAM_TEXT param_id='j.x_enabled'/><PARAM_TEXT param_id='j.y_enabled'/>"
                    "<PARAM_TEXT param_id='j.z_enabled'/>"));
  EXPECT_TRUE(HasText(mLog.Texts(Core::IMessageLog::kError),
                      "j.y_enabled: Unknown identifier (object does not exist)."));
  CGUIImageParamJoystick* const joystick = Widget<CGUIImageParamJoystick>();
  ASSERT_NE(nullptr, joystick);
  // Two different causes give the same result. X has a parameter but is switched off by
  // x_enabled='false', while y has no parameter at all. Z has a parameter and no flag, so it stays
  // on.
  EXPECT_FALSE(joystick->GetXControl().IsEnabled());
  EXPECT_FALSE(joystick->GetYControl().IsEnabled());
  EXPECT_TRUE(joystick->GetZControl().IsEnabled());
  // Disabling an axis does not unlink it: x still holds its parameter.
  EXPECT_EQ(Param("x"), joystick->GetXControl().GetParam());
  EXPECT_EQ(Param("z"), joystick->GetZControl().GetParam());
  // The enabled object depends on the axis having a parameter, not on its being enabled. So
  // j.x_enabled exists for the disabled x, and j.y_enabled is missing although the skin refers to
  // it.
  EXPECT_TRUE(Has("j.x_enabled"));
  EXPECT_FALSE(Has("j.y_enabled"));
  EXPECT_TRUE(Has("j.z_enabled"));
}

TEST_F(PadElements, AJoystickWithoutZOpensNoDialogAndPublishesItsPushedState)
{
  ASSERT_TRUE(Load("<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='x' y_param_id='y' width='60' height='60'/>"
                   "<PARAM_TEXT param_id='j.pushed'/>"));
  CGUIImageParamJoystick* const joystick = Widget<CGUIImageParamJoystick>();
  ASSERT_NE(nullptr, joystick);
  EXPECT_FALSE(joystick->GetZControl().IsEnabled());
  // The centre of the 60 by 60 joystick. The event goes straight to the mouse part, so the missing
  // dialog comes from that part's own check and not from the event being routed elsewhere.
  joystick->GetMousePart().OnLeftDoubleClick(CPointEvent(Core::C2DPoint(30, 30)));
  EXPECT_EQ(nullptr, joystick->GetMousePart().GetFineEditDialog());
  IConstCaptureParam* const pushed =
      FindModelObject<IConstCaptureParam>(mHost.mSkin.GetModel().GetObjects(), "j.pushed", false);
  ASSERT_NE(nullptr, pushed);
  // "Pushed" is the name in the object's info, distinct from "j.pushed", the identifier under
  // which the model finds it.
  EXPECT_STREQ("Pushed", pushed->GetInfo().GetName());
  EXPECT_EQ(0.0, pushed->GetValue());
}

// The skin sets the joystick's pushed state (its "_pushed" thumb) through a link to "<id>.pushed".
TEST_F(PadElements, TheSkinSetsAJoysticksPushedState)
{
  ASSERT_TRUE(Load("<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='x' y_param_id='y' width='60' height='60'/>"
                   "<PARAM id='press' max='1'/><PARAM_LINK from='press' to='j.pushed'/>"))
      << ::testing::PrintToString(mLog.Texts(0));
  CGUIImageParamJoystick* const joystick = Widget<CGUIImageParamJoystick>();
  ASSERT_NE(nullptr, joystick);
  DataModel::Objects::ICaptureParam* const press =
      FindModelObject<DataModel::Objects::ICaptureParam>(mHost.mSkin.GetModel().GetObjects(), "press", false);
  ASSERT_NE(nullptr, press);
  // The state is read right after the write without advancing the timers, so the link must pass
  // the value on at once. The second write shows that it also carries the way back to 0.
  press->SetValue(1);
  EXPECT_TRUE(joystick->GetWidgetState().IsPushed());
  press->SetValue(0);
  EXPECT_FALSE(joystick->GetWidgetState().IsPushed());
}

TEST_F(PadElements, AJoystickTakesItsThumbImagesAndMargins)
{
  std::string const folder = ::testing::TempDir();
  mParser.AddReadFolder(folder.c_str());  // the skin text has no folder of its own
  std::string const thumb = folder + "corvel_pad_thumb.png";
  ASSERT_TRUE(WriteOpaquePng(thumb));
  // No attribute names this file. It lies beside the thumb image under the same name with
  // "_disabled" added.
  ASSERT_TRUE(WriteOpaquePng(folder + "corvel_pad_thumb_disabled.png"));
  ASSERT_TRUE(Load("<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='x' y_param_id='y' thumb_image='" + thumb +
                   "' h_margin='20' v_margin='7' width='100' height='100'/>"));
  CGUIImageParamJoystick* const joystick = Widget<CGUIImageParamJoystick>();
  ASSERT_NE(nullptr, joystick);
  DataModel::GUIWidgets::CImageJoystickGraphics& drawer = joystick->GetJoystickGraphics();
  EXPECT_EQ(20, drawer.GetHMargin());
  EXPECT_EQ(7, drawer.GetVMargin());
  // The thumb size comes from the picture, since no attribute gives it, whereas the drawer's own
  // size of 100 by 100 comes from width and height.
  EXPECT_EQ(Core::C2DSize(4, 3), drawer.GetThumbSize());
  EXPECT_EQ(Core::C2DSize(100, 100), drawer.GetSize());
  std::remove(thumb.c_str());
  std::remove((folder + "corvel_pad_thumb_disabled.png").c_str());
}

TEST_F(PadElements, ResetModifierKeys)
{
  struct SCase
  {
    char const* mName;
    char const* mAttribute;
    int mKey;
  };
  // Only 'ctrl' gives key 2. The value 'shift' is accepted without failing the load and gives 0,
  // the same as no attribute. The texts start with a space because they are pasted directly behind
  // an element or another attribute.
  SCase const cases[] = {{"absent", "", 0}, {"ctrl", " reset_modifier_key='ctrl'", 2},
                         {"shift", " reset_modifier_key='shift'", 0}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mFactory->ResetState();
    // All three pad kinds are loaded in one skin. That works because the checks find each widget
    // by its type and not by its position.
    ASSERT_TRUE(Load(std::string("<XYZ_PARAM_SCRATCH_PAD x_param_id='x'") + c.mAttribute +
                     "/><XYZ_IMAGE_PARAM_JOYSTICK x_param_id='x'" + c.mAttribute + "/><XY_ZOOM_SELECT_PAD" +
                     c.mAttribute + "/>"));
    ASSERT_NE(nullptr, Widget<CParamScratchPad>());
    ASSERT_NE(nullptr, Widget<CGUIImageParamJoystick>());
    ASSERT_NE(nullptr, Widget<CGUIXYZoomSelector>());
    EXPECT_EQ(c.mKey, Widget<CParamScratchPad>()->GetMousePart().GetResetModifierKey());
    EXPECT_EQ(c.mKey, Widget<CGUIImageParamJoystick>()->GetMousePart().GetResetModifierKey());
    EXPECT_EQ(c.mKey, Widget<CGUIXYZoomSelector>()->GetMousePart().GetResetModifierKey());
    mHost.mSkin.Unload();
  }
}

TEST_F(PadElements, AZoomPadLinksItsSixParametersAndSelectsInItsColour)
{
  ASSERT_TRUE(Load("<PARAM id='xz' min='1' max='10'/><PARAM id='yz' min='1' max='10'/>"
                   "<PARAM id='xo'/><PARAM id='yo'/>"
                   "<XY_ZOOM_SELECT_PAD x_param_id='x' y_param_id='y' x_zoom_param_id='xz' y_zoom_param_id='yz' "
                   "x_offset_param_id='xo' y_offset_param_id='yo'/>"
                   "<XY_ZOOM_SELECT_PAD color='#102030'/>"));
  // The indices follow document order: 0 is the pad with six links, 1 the one that has only a
  // colour.
  CGUIXYZoomSelector* const first = Widget<CGUIXYZoomSelector>(0);
  CGUIXYZoomSelector* const second = Widget<CGUIXYZoomSelector>(1);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(Param("x"), first->GetXControl().GetParam());
  EXPECT_EQ(Param("y"), first->GetYControl().GetParam());
  EXPECT_EQ(Param("xz"), first->GetXZoomControl().GetParam());
  EXPECT_EQ(Param("yz"), first->GetYZoomControl().GetParam());
  EXPECT_EQ(Param("xo"), first->GetXOffsetControl().GetParam());
  EXPECT_EQ(Param("yo"), first->GetYOffsetControl().GetParam());
  // The first pad gives no colour, so this is the default, white. For the second, '#102030' splits
  // into red 0x10, green 0x20 and blue 0x30.
  EXPECT_EQ(Graphics::CColor(255, 255, 255), first->GetSelectorGraphics().GetSelectionDrawer().GetColor());
  EXPECT_EQ(Graphics::CColor(0x10, 0x20, 0x30), second->GetSelectorGraphics().GetSelectionDrawer().GetColor());
  EXPECT_EQ(&mHost.mSkin.GetModel().GetNotFoundParam(), second->GetXZoomControl().GetParam());
}

TEST_F(PadElements, AnXYPadLinksItsAxesAndPublishesPrefixedValues)
{
  ASSERT_TRUE(Load("<XY_PARAM_PAD id='p' x_param_id='x' y_param_id='y' x_fine_ratio='4'/>"
                   "<PARAM_TEXT param_id='p.x_value'/>"));
  CGUIParamMouseCoordinates* const pad = Widget<CGUIParamMouseCoordinates>();
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(Param("x"), pad->GetXControl().GetParam());
  EXPECT_EQ(Param("y"), pad->GetYControl().GetParam());
  // The ratio is set through the x prefix, so it is read back from the x control. In the same way
  // the value object of that axis carries the prefix in its name, p.x_value.
  EXPECT_EQ(4, pad->GetXControl().GetFineRatio());
  EXPECT_TRUE(Has("p.x_value"));
  EXPECT_TRUE(pad->IsMouseSensitive());
}

// Width and height are treated separately. A dimension that is given goes into the size and turns
// its automatic sizing off; a missing one stays 0 and automatic. So width='30' alone gives {30, 0}
// with only the height automatic.
TEST_F(PadElements, SizingOfThePads)
{
  struct SCase
  {
    char const* mName;
    char const* mElement;
    Core::C2DSize mSize;
    bool mAutoWidth;
    bool mAutoHeight;
  };
  SCase const cases[] = {
      {"scratch pad without size", "<XYZ_PARAM_SCRATCH_PAD x_param_id='x'/>", {0, 0}, true, true},
      {"joystick without size", "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='x'/>", {0, 0}, true, true},
      {"xy pad without size", "<XY_PARAM_PAD x_param_id='x'/>", {0, 0}, true, true},
      {"zoom pad without size", "<XY_ZOOM_SELECT_PAD/>", {0, 0}, true, true},
      {"scratch pad with width", "<XYZ_PARAM_SCRATCH_PAD x_param_id='x' width='30'/>", {30, 0}, false, true},
      {"zoom pad with both", "<XY_ZOOM_SELECT_PAD width='200' height='100'/>", {200, 100}, false, false},
      {"xy pad with height", "<XY_PARAM_PAD x_param_id='x' height='25'/>", {0, 25}, true, false},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mFactory->ResetState();
    ASSERT_TRUE(Load(c.mElement));
    std::vector<GUI::ILightWidget*> const widgets = Widgets();
    // The root is not counted, so exactly one widget also shows that the pads build no child light
    // widgets.
    ASSERT_EQ(1u, widgets.size());
    EXPECT_EQ(c.mSize, widgets[0]->GetGraphics()->GetSize());
    EXPECT_TRUE(widgets[0]->IsMouseSensitive());
    GUI::CLightWidgetLayoutCell* const cell = dynamic_cast<GUI::CLightWidgetLayoutCell*>(LastCell());
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth());
    EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight());
    // With both dimensions automatic the requested size is left unchecked. As soon as one is given
    // the whole size is compared, including the 0 of the automatic side.
    if (!(c.mAutoWidth && c.mAutoHeight))
    {
      EXPECT_EQ(c.mSize, cell->GetRequestedSize());
    }
    mHost.mSkin.Unload();
  }
}

// One bad identifier makes the load return false but does not stop the element: y is still linked,
// and x ends on the not-found parameter just as if it had been left out.
TEST_F(PadElements, AnUnknownAxisIdentifierIsReportedAndTheAxisStaysUnconnected)
{
  EXPECT_FALSE(Load("<XYZ_PARAM_SCRATCH_PAD x_param_id='nothing' y_param_id='y'/>"));
  CParamScratchPad* const pad = Widget<CParamScratchPad>();
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(&mHost.mSkin.GetModel().GetNotFoundParam(), pad->GetXControl().GetParam());
  EXPECT_EQ(Param("y"), pad->GetYControl().GetParam());
  EXPECT_TRUE(HasText(mLog.Texts(Core::IMessageLog::kError), "nothing: Unknown identifier (object does not exist)."));
}

} // namespace
} // namespace PadElementsTestUnit
