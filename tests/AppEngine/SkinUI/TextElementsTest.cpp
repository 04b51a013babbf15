// The TEXT, TEXT_FIELD, TEXT_EDIT_BOX, IMAGE and TOOLTIP elements, loaded from CVML by a skin factory with
// the handler's own element table into a headless host: which widget each builds, its text and string, its size,
// the image drawing modes and the tooltips attached to the enclosing widget.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/GUIWidgets/CGUIStringEditableViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIStringViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringTooltip.h"
#include "Corvel/GUI/CTooltip.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CTextFormat.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "GUI/LightWidgetTestSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace TextElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUIStringEditableViewer;
using DataModel::GUIWidgets::CGUIStringViewer;
using DataModel::GUIWidgets::CGUISysStringEditBox;
using DataModel::GUIWidgets::CGUISysStringTooltip;
using GUI::LightWidgets::CBitmapLightWidget;
using GUI::LightWidgets::CTextLightWidget;

// This goes into a single-quoted attribute, so it must hold no apostrophe or markup character. It
// must also be wider than 120 on one line, or the wrapping test has nothing to wrap.
char const* const kLongText = "Tolvane Mixer splits the signal into bands and mixes every band on its own";

// Counts the calls of an event it listens to. Events are given its address, so a test removes it
// before the local object ends.
class CCount : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// PROBE records the widget level of the element closed just before it.
class CProbeTable : public ISkinElementTable
{
public:
  // Nothing is needed before parsing; PROBE acts only while elements are being created.
  void RegisterPreParseHandlers(CSkinUIElementsHandler&, CSkinParser&) override {}
  void RegisterCreateHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) override
  {
    // The lambda keeps this table and the handler by reference, so both must live as long as the
    // parser may still call it. Returning true lets a document with PROBE load as a success.
    CTestElementTable::Register(parser, "PROBE", [this, &handler](CTestElementTable::Attributes const&) {
      // Taken at the moment PROBE is met, because a later element would replace the last closed
      // level. PROBE therefore has to stand directly after the element of interest.
      mClosed = handler.GetLastClosed();
      return true;
    }, nullptr);
  }
  // Describes widgets of the current skin, so its pointers are of use only until the next Load
  // unloads them.
  CSkinUIElementsHandler::SWidgetLevel mClosed;
};

// Loads small documents into a headless host and offers several ways to look at the result:
// Children and Only for the root's light widgets, LastCell for the layout, Tooltips for child
// objects of the skin, Model for strings, and the probe for native widgets.
class TextElements : public ::testing::Test
{
protected:
  TextElements() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    // Headless mode is set before the fixture creates its window.
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(400, 300));
    // The factory is given the log, parser, host and probe by address, so it is created after them
    // and is the first to go in the destructor.
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr, &mProbe));
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/corvel_text_elements_XXXXXX";
    if (::mkdtemp(folder) != nullptr)
      mFolder = folder;
    mParser.AddReadFolder(mFolder.c_str());  // the skin texts read their pictures there
  }
  ~TextElements() override
  {
    // Teardown runs against the order of setup: the factory that points to the host, then the
    // skin's content, then the host's native part, and last the window that contained its view.
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
    // rmdir removes only an empty folder, so the pictures go first. Only files recorded by
    // WritePng are deleted; a test that writes another file there must add it to mFiles.
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
    if (!mFolder.empty())
      ::rmdir(mFolder.c_str());
  }

  // The SKIN root around content, after unloading what an earlier load built.
  bool Load(std::string const& content)
  {
    // The old content is unloaded before the factory's state is reset. The log is cleared last, so
    // that Errors() shows only what the coming load reports and nothing from the unloading.
    mHost.mSkin.Unload();
    mFactory->ResetState();
    mLog.Clear();
    return mFactory->LoadSkinText(("<SKIN>" + content + "</SKIN>").c_str(), nullptr);
  }

  // Writes the picture into the fixture's folder, records it for deletion and returns the full
  // path for use in an image attribute. A failed write marks the test as failed but does not stop
  // it.
  std::string WritePng(char const* name)
  {
    std::string const path = mFolder + "/" + name;
    EXPECT_TRUE(WriteOpaquePng(path)) << path;
    mFiles.push_back(path);
    return path;
  }

  // Relies on the handler's current level being the root's again once a load has ended. It may be
  // null, which Children checks for.
  GUI::ILightWidget* Root() { return mFactory->GetHandler().GetState().mLevel.mLightWidget; }

  // The root's children of type T, in order.
  template <class T>
  std::vector<T*> Children()
  {
    std::vector<T*> found;
    if (Root() == nullptr)
      return found;
    // The iterator belongs to the caller, hence the unique_ptr. Only direct children are visited,
    // in order. The texts inside the COLUMN of the panel test are found this way too, so a column
    // adds no level here.
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(Root()->GetChildren());
    if (!children)
      return found;
    for (children->First(); !children->IsDone(); children->Next())
      if (T* const child = dynamic_cast<T*>(children->GetCurrent()))
        found.push_back(child);
    return found;
  }
  template <class T>
  T* Only()
  {
    // No match and several matches both give null, so asserting a non-null result also asserts
    // that the widget is the only one of its type.
    std::vector<T*> const found = Children<T>();
    return found.size() == 1 ? found.front() : nullptr;
  }

  // The cell of the element added last to the root.
  Layout::CBaseGroupLayoutCell* LastCell()
  {
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    // Goes down two levels by insert-after cells: from the first root cell to the root group, then
    // to the cell added last in that group. A cell of another kind makes the cast null, and the
    // null is passed on to the caller.
    auto* const host = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    auto* const root = host != nullptr ? dynamic_cast<Layout::IGroupLayoutCell*>(host->GetInsertAfter()) : nullptr;
    return root != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(root->GetInsertAfter()) : nullptr;
  }

  // Tooltips are looked up among the skin's child objects because they are not light widgets, so
  // Children cannot find them.
  template <class T>
  std::vector<T*> Tooltips()
  {
    std::vector<T*> found;
    for (GUI::IChildCreate* child : mHost.mSkin.GetChildObjects())
      if (T* const tooltip = dynamic_cast<T*>(child))
        found.push_back(tooltip);
    return found;
  }

  // Streamed into failed assertions, so that a load that fails shows the reported errors.
  std::string Errors() { return ::testing::PrintToString(mLog.Errors()); }
  ISkinModel& Model() { return mHost.mSkin.GetModel(); }

  // Members are built in this order and destroyed in reverse. The log, timers and invoker come
  // before the parser and host, which receive their addresses in the constructor; moving them
  // below would pass on objects not yet built.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  id mWindow = nullptr;
  CProbeTable mProbe;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
  std::string mFolder;
  std::vector<std::string> mFiles;
};

TEST_F(TextElements, TextShowsItsValueUnlessItHasANonEmptyStringId)
{
  ASSERT_TRUE(Load("<TEXT value='Quorvane'/>")) << Errors();
  CTextLightWidget* text = Only<CTextLightWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("Quorvane", text->GetTextValue().GetValue());
  EXPECT_FALSE(text->IsMouseSensitive());

  // Present but empty: still the fixed text.
  ASSERT_TRUE(Load("<TEXT string_id='' value='Tolvane'/>")) << Errors();
  text = Only<CTextLightWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("Tolvane", text->GetTextValue().GetValue());
  // An empty string_id counts as absent for TEXT. TOOLTIP differs: there an empty string_id still
  // selects the string kind.
  EXPECT_TRUE(Children<CGUIStringViewer>().empty());

  // Neither: an empty text.
  ASSERT_TRUE(Load("<TEXT/>")) << Errors();
  text = Only<CTextLightWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("", text->GetTextValue().GetValue());
}

TEST_F(TextElements, TextOnAStringFollowsTheString)
{
  ASSERT_TRUE(Load("<STRING id='title' default='Tolvane Mixer'/><TEXT string_id='title' value='ignored'/>"))
      << Errors();
  // With a non-empty string_id the value attribute is not used, and no fixed text is built beside
  // the viewer.
  EXPECT_TRUE(Children<CTextLightWidget>().empty());
  CGUIStringViewer* const viewer = Only<CGUIStringViewer>();
  ASSERT_NE(nullptr, viewer);
  EXPECT_FALSE(viewer->IsMouseSensitive());
  auto* const title = FindModelObject<DataModel::Objects::ICaptureString>(Model().GetObjects(), "title", false);
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("Tolvane Mixer", viewer->GetViewer().GetValue());
  // The string is changed in the model without a new load, so the viewer has to follow the live
  // string and not a text taken at creation.
  title->SetValue("Bass");
  EXPECT_STREQ("Bass", viewer->GetViewer().GetValue());

  // An unknown string is reported; the viewer keeps the not-found string.
  EXPECT_FALSE(Load("<TEXT string_id='missing'/>"));
  EXPECT_FALSE(mLog.Errors().empty());
  // The load reports failure, yet the widget it built stays in the tree and can be inspected.
  ASSERT_NE(nullptr, Only<CGUIStringViewer>());
  EXPECT_STREQ(Model().GetNotFoundString().GetValue(), Only<CGUIStringViewer>()->GetViewer().GetValue());
}

// Sized from the string's text once linked, not from the not-found string's.
TEST_F(TextElements, ATextOnAStringIsSizedFromItsLinkedText)
{
  ASSERT_TRUE(Load("<TEXT value='Tolvane Mixer'/>")) << Errors();
  // Kept by value, since the next Load unloads the widget it came from. The same words shown
  // through a string must then measure the same.
  Core::C2DSize const fixed = Only<CTextLightWidget>()->GetSize();
  ASSERT_TRUE(Load("<STRING id='title' default='Tolvane Mixer'/><TEXT string_id='title'/>")) << Errors();
  ASSERT_NE(nullptr, Only<CGUIStringViewer>());
  EXPECT_EQ(fixed, Only<CGUIStringViewer>()->GetSize());
}

TEST_F(TextElements, ATextWrapsOnlyWithAWidth)
{
  // The tag is left open so that each case can add its own size attributes before closing it.
  std::string const wrapped = std::string("<TEXT value='") + kLongText + "' multiline='true' word_break='true'";
  ASSERT_TRUE(Load(wrapped + "/>")) << Errors();
  CTextLightWidget* text = Only<CTextLightWidget>();
  ASSERT_NE(nullptr, text);
  // Without a width there is nothing to wrap against, so the flag stays off although word_break is
  // 'true'.
  EXPECT_EQ(0, text->GetTextDrawer().GetTextFormat().mFlags & Graphics::CTextFormat::eWordBreak);
  Core::C2DSize const oneLine = text->GetSize();
  // These two checks support the next case: a line of 120 or less would not need to wrap, and a
  // height of 0 would make the comparison with twice the height pass for any result.
  EXPECT_GT(oneLine.GetWidth(), 120);
  ASSERT_GT(oneLine.GetHeight(), 0);

  ASSERT_TRUE(Load(wrapped + " width='120'/>")) << Errors();
  text = Only<CTextLightWidget>();
  ASSERT_NE(nullptr, text);
  EXPECT_NE(0, text->GetTextDrawer().GetTextFormat().mFlags & Graphics::CTextFormat::eWordBreak);
  EXPECT_EQ(120, text->GetSize().GetWidth());
  // Two lines are the least a wrapped text can have: if one line were 14 high, this would ask for
  // 28 or more.
  EXPECT_GE(text->GetSize().GetHeight(), 2 * oneLine.GetHeight()) << "wrapped on several lines";

  // A given height replaces the measured one.
  ASSERT_TRUE(Load(wrapped + " width='120' height='7'/>")) << Errors();
  ASSERT_NE(nullptr, Only<CTextLightWidget>());
  // The given 7 is used as it stands, even though the wrapped text is taller.
  EXPECT_EQ(Core::C2DSize(120, 7), Only<CTextLightWidget>()->GetSize());
}

TEST_F(TextElements, ATextFieldEditsItsStringAsAGestureOfTheSkin)
{
  ASSERT_TRUE(Load("<STRING id='name' default='Low'/><TEXT_FIELD string_id='name' width='120'/>")) << Errors();
  CGUIStringEditableViewer* const field = Only<CGUIStringEditableViewer>();
  ASSERT_NE(nullptr, field);
  EXPECT_TRUE(field->IsMouseSensitive());
  EXPECT_EQ(120, field->GetSize().GetWidth());
  auto* const name = FindModelObject<DataModel::Objects::ICaptureString>(Model().GetObjects(), "name", false);
  ASSERT_NE(nullptr, name);
  // The same object is expected, so an edit in the field goes straight to the model's string.
  EXPECT_EQ(name, field->GetControl().GetTarget());

  CCount begins;
  mHost.mSkin.GetBeginCaptureEvent().AddListener(&begins);
  // A capture on the field's control is passed up to the skin, which stays captured until
  // EndCapture. The value set in between belongs to the same gesture, so the begin event fires
  // once.
  field->GetControl().BeginCapture();
  field->GetControl().SetValue("Bass");
  EXPECT_TRUE(mHost.mSkin.IsCaptured());
  field->GetControl().EndCapture();
  EXPECT_FALSE(mHost.mSkin.IsCaptured());
  mHost.mSkin.GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
  EXPECT_EQ(1, begins.mCount);
  EXPECT_STREQ("Bass", name->GetValue());

  // A field takes the mouse by default, as checked above; the attribute turns that off.
  ASSERT_TRUE(Load("<STRING id='name'/><TEXT_FIELD string_id='name' mouse_sensitive='false'/>")) << Errors();
  ASSERT_NE(nullptr, Only<CGUIStringEditableViewer>());
  EXPECT_FALSE(Only<CGUIStringEditableViewer>()->IsMouseSensitive());
}

TEST_F(TextElements, ATextEditBoxIsANativeBoxOnItsString)
{
  // The box is a native widget and not a light one, so Children cannot reach it. PROBE right
  // behind it records its level instead.
  ASSERT_TRUE(Load("<STRING id='note' default='n'/><TEXT_EDIT_BOX string_id='note'/><PROBE/>")) << Errors();
  auto* const note = FindModelObject<DataModel::Objects::ICaptureString>(Model().GetObjects(), "note", false);
  ASSERT_NE(nullptr, note);
  CGUISysStringEditBox* const box = dynamic_cast<CGUISysStringEditBox*>(mProbe.mClosed.mWidget);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(note, box->GetControl().GetTarget());
  // No size is given, so this is the size the element falls back to.
  EXPECT_EQ(Core::C2DSize(100, 20), box->GetSize());
  box->GetControl().BeginCapture();
  EXPECT_TRUE(mHost.mSkin.IsCaptured());
  box->GetControl().EndCapture();
  EXPECT_FALSE(mHost.mSkin.IsCaptured());
}

TEST_F(TextElements, ImageSizeAndDrawMode)
{
  std::string const image = WritePng("tile.png");  // 4 x 3
  // mRequested is compared only in cases where neither axis is automatic.
  struct SCase
  {
    char const* mName;
    char const* mAttributes;
    int mDrawMode;
    bool mAutoWidth;
    bool mAutoHeight;
    Core::C2DSize mRequested;
  } const cases[] = {
      {"plain picture", "", Graphics::CImageGraphics::eNormal, false, false, Core::C2DSize(4, 3)},
      {"repeat: automatic on both axes", "repeat='true'", Graphics::CImageGraphics::eRepeat, true, true,
       Core::C2DSize(4, 3)},
      {"stretch wins over repeat", "repeat='true' stretch='true'", Graphics::CImageGraphics::eStretch, true, true,
       Core::C2DSize(4, 3)},
      {"stretch alone keeps the size", "stretch='true'", Graphics::CImageGraphics::eStretch, false, false,
       Core::C2DSize(4, 3)},
      {"width alone", "width='50'", Graphics::CImageGraphics::eNormal, false, false, Core::C2DSize(50, 3)},
      {"repeat with a height", "repeat='true' height='9'", Graphics::CImageGraphics::eRepeat, true, false,
       Core::C2DSize(4, 9)},
  };
  // Automatic sizing comes from repeat and applies to each axis without a given size: with
  // height='9' the height is fixed and the width stays automatic. Stretch alone makes no axis
  // automatic; together with repeat it decides only the drawing mode.
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load("<IMAGE image='" + image + "' " + c.mAttributes + "/>")) << c.mName << Errors();
    CBitmapLightWidget* const widget = Only<CBitmapLightWidget>();
    ASSERT_NE(nullptr, widget) << c.mName;
    EXPECT_EQ(c.mDrawMode, widget->GetImageGraphics().GetDrawMode()) << c.mName;
    // The picture's own size stays 4 by 3 whatever size the element asks for.
    EXPECT_EQ(Core::C2DSize(4, 3), widget->GetImageGraphics().GetImageSize()) << c.mName;
    EXPECT_FALSE(widget->IsMouseSensitive()) << c.mName;
    // The image is the only element in the document, so the cell added last is its own.
    Layout::CBaseGroupLayoutCell* const cell = LastCell();
    ASSERT_NE(nullptr, cell) << c.mName;
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth()) << c.mName;
    EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight()) << c.mName;
    if (!c.mAutoWidth && !c.mAutoHeight)
    {
      EXPECT_EQ(c.mRequested, cell->GetRequestedSize()) << c.mName;
      EXPECT_EQ(c.mRequested, widget->GetSize()) << c.mName;
    }
  }
}

TEST_F(TextElements, AnImageWithoutPictureIsEmptyUnlessSized)
{
  // A picture that cannot be found does not make the load fail; the widget is built with size 0 by
  // 0.
  ASSERT_TRUE(Load("<IMAGE image='" + mFolder + "/none.png'/>"));
  ASSERT_NE(nullptr, Only<CBitmapLightWidget>());
  EXPECT_EQ(Core::C2DSize(0, 0), Only<CBitmapLightWidget>()->GetSize());
  Load("<IMAGE image='" + mFolder + "/none.png' width='30'/>");
  ASSERT_NE(nullptr, Only<CBitmapLightWidget>());
  // Only the given axis gets a size; the other keeps the 0 of the missing picture.
  EXPECT_EQ(Core::C2DSize(30, 0), Only<CBitmapLightWidget>()->GetSize());
}

TEST_F(TextElements, TooltipKinds)
{
  struct SCase
  {
    char const* mName;
    char const* mTooltip;
    bool mStringTooltip;
    bool mBalloon;
  } const cases[] = {
      {"fixed text", "<TOOLTIP text='Gain of the band'/>", false, false},
      {"balloon fixed text", "<TOOLTIP text='Gain of the band' tip_style='balloon'/>", false, true},
      {"string", "<TOOLTIP string_id='tip'/>", true, false},
      {"balloon string", "<TOOLTIP string_id='tip' tip_style='balloon'/>", true, true},
  };
  for (SCase const& c : cases)
  {
    // The string 'tip' is declared in the fixed text cases as well, so the documents differ only
    // in the tooltip element.
    ASSERT_TRUE(Load(std::string("<STRING id='tip' default='Gain of the band'/><TEXT value='Gain'>") + c.mTooltip +
                     "</TEXT>"))
        << c.mName << Errors();
    CTextLightWidget* const text = Only<CTextLightWidget>();
    ASSERT_NE(nullptr, text) << c.mName;
    std::vector<CGUISysStringTooltip*> const strings = Tooltips<CGUISysStringTooltip>();
    // The two kinds must stay unrelated except for their common base: a string tooltip that also
    // passed as a CTooltip would break the counts below.
    std::vector<GUI::Widgets::CTooltip*> const fixed = Tooltips<GUI::Widgets::CTooltip>();
    ASSERT_EQ(c.mStringTooltip ? 1u : 0u, strings.size()) << c.mName;
    ASSERT_EQ(c.mStringTooltip ? 0u : 1u, fixed.size()) << c.mName;
    // The counts asserted above ensure that the chosen list holds one element, so front() is
    // valid. The cast gives both branches the common base type.
    GUI::Widgets::CTooltipBase* const tooltip =
        c.mStringTooltip ? static_cast<GUI::Widgets::CTooltipBase*>(strings.front()) : fixed.front();
    if (c.mStringTooltip)
    {
      EXPECT_EQ(c.mBalloon, strings.front()->IsBalloon()) << c.mName;
    }
    EXPECT_STREQ("Gain of the band", tooltip->GetText()->GetValue()) << c.mName;
    // A tag of -1 stands for a tooltip that is not attached to any widget.
    EXPECT_NE(-1, tooltip->GetTooltipTag()) << c.mName << ": attached to the enclosing text";
  }
}

TEST_F(TextElements, ATooltipWithAnEmptyStringIdIsAStringTooltipOnTheNotFoundString)
{
  // The presence of string_id alone selects the string kind here, so the text attribute is passed
  // over, and the empty identifier cannot be resolved.
  EXPECT_FALSE(Load("<TEXT value='Gain'><TOOLTIP string_id='' text='ignored'/></TEXT>"));
  EXPECT_FALSE(mLog.Errors().empty()) << "the empty identifier is reported";
  std::vector<CGUISysStringTooltip*> const strings = Tooltips<CGUISysStringTooltip>();
  ASSERT_EQ(1u, strings.size());
  EXPECT_TRUE(Tooltips<GUI::Widgets::CTooltip>().empty());
  EXPECT_STREQ(Model().GetNotFoundString().GetValue(), strings.front()->GetText()->GetValue());
}

// The panel of the skin snapshot: a fixed text, the title, an editable name, a note box, a tiled picture with
// a tooltip and a gain label whose tooltip shows the gain.
TEST_F(TextElements, APanelOfTextsAPictureAndTooltips)
{
  std::string const tile = WritePng("tile.png");
  ASSERT_TRUE(Load("<PARAM id='gain' min='-24' max='24' default='-6' unit='dB'/>"
                   "<STRING id='title' default='Tolvane Mixer'/><STRING id='name' default='Low'/>"
                   "<STRING id='note' default='Warm'/>"
                   "<COLUMN>"
                   "<TEXT value='Quorvane Audio'/>"
                   "<TEXT string_id='title'/>"
                   "<TEXT_FIELD string_id='name' width='120'/>"
                   "<TEXT_EDIT_BOX string_id='note'/><PROBE/>"
                   "<IMAGE image='" + tile + "' repeat='true' width='40' height='12'>"
                   "<TOOLTIP text='Band tile'/></IMAGE>"
                   "<TEXT value='Gain'><PARAM_TOOLTIP param_id='gain' value_format='.1'/></TEXT>"
                   "</COLUMN>"))
      << Errors();

  std::vector<CTextLightWidget*> const texts = Children<CTextLightWidget>();
  // The two are 'Quorvane Audio' and 'Gain'. The title is built as a string viewer and is not
  // counted, so texts[1] is the gain label used below.
  ASSERT_EQ(2u, texts.size());
  EXPECT_STREQ("Quorvane Audio", texts[0]->GetTextValue().GetValue());
  ASSERT_NE(nullptr, Only<CGUIStringViewer>());
  EXPECT_STREQ("Tolvane Mixer", Only<CGUIStringViewer>()->GetViewer().GetValue());
  auto* const box = dynamic_cast<CGUISysStringEditBox*>(mProbe.mClosed.mWidget);
  ASSERT_NE(nullptr, box);
  EXPECT_STREQ("Warm", box->GetControl().GetValue());

  // Tooltips by the point asked for, in the root adapter's view.
  GUI::IWidget* const adapter = mFactory->GetHandler().GetState().mLevel.mWidget;
  ASSERT_NE(nullptr, adapter);
  id const view = static_cast<id>(adapter->GetNativeHandle());
  auto const tooltipAt = [view](GUI::ILightWidget* widget) {
    Core::C2DRectangle const area = GUI::GetWidgetScreenRectangle(widget);
    Core::C2DPoint const centre(area.mX + area.mWidth / 2, area.mY + area.mHeight / 2);
    std::string text;
    if (!Platform::AppKit::GetToolTipAt(view, GUI::Private::OSXPointToView(view, centre), text))
      return std::string("<none>");
    return text;
  };
  ASSERT_NE(nullptr, Only<CBitmapLightWidget>());
  EXPECT_EQ(Core::C2DSize(40, 12), Only<CBitmapLightWidget>()->GetSize());
  EXPECT_EQ("Band tile", tooltipAt(Only<CBitmapLightWidget>()));
  // The parameter defaults to -6; the format '.1' gives one decimal and the unit 'dB' follows.
  EXPECT_EQ("-6.0 dB", tooltipAt(texts[1]));
  EXPECT_EQ("<none>", tooltipAt(texts[0]));

  // A click on the field, "Bass" and Return: one gesture on the name, the dialog closed.
  CGUIStringEditableViewer* const field = Only<CGUIStringEditableViewer>();
  ASSERT_NE(nullptr, field);
  auto* const name = FindModelObject<DataModel::Objects::ICaptureString>(Model().GetObjects(), "name", false);
  ASSERT_NE(nullptr, name);
  CCount begins, ends;
  // These listen on the string itself and not on the skin, so they count the gestures of 'name'
  // alone.
  name->GetBeginCaptureEvent().AddListener(&begins);
  name->GetEndCaptureEvent().AddListener(&ends);
  // The click opens the edit dialog and begins the gesture, which is why the skin is captured
  // before any key is sent.
  field->GetMouseTarget()->OnLeftClick(
      LightWidgetTestSupport::CFixedMouseEvent(Core::C2DPoint(5, 5), false, false, false));
  DataModel::GUIWidgets::CGUISysStringFineEditDialog* const dialog = field->GetMouseEvents().GetDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(mHost.mSkin.IsCaptured());
  id const window = static_cast<id>(dialog->GetNativeHandle());
  // The keys go to the dialog's own window. The string held "Low" and ends as "Bass", so the typed
  // letters replace the old text and are not added to it.
  for (char const* key : {"B", "a", "s", "s"})
  {
    Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
    Platform::AppKit::PostKeyEvent(window, NSKeyUp, key, 0, 0);
  }
  // Return commits the text and closes the dialog, which also ends the gesture.
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\r", 36, 0);
  Platform::AppKit::PostKeyEvent(window, NSKeyUp, "\r", 36, 0);
  name->GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
  name->GetEndCaptureEvent().RemoveAllListenersOf(&ends);
  EXPECT_STREQ("Bass", name->GetValue());
  EXPECT_STREQ("Bass", field->GetControl().GetValue());
  EXPECT_EQ(1, begins.mCount);
  EXPECT_EQ(1, ends.mCount);
  // The dialog is asked after it has closed, so its object must outlive its native window.
  EXPECT_FALSE(dialog->IsCreated());
  EXPECT_FALSE(mHost.mSkin.IsCaptured());
}

} // namespace
} // namespace TextElementsTestUnit
