/*
 * Runs CVML text through the real elements handler and keeps pointers to what is created, so that
 * tests can look at it. CUIBuild::Load parses the same text twice with different callbacks: the
 * first pass only records which ids are referred to, the second creates cells, widgets and windows
 * and hands them to the handler. The callbacks hold references to the handler and the table, so
 * both must live for as long as the parser can call them. The table never deletes the widgets,
 * cells and windows it points to. The DOT classes report into a log that belongs to the test and
 * must outlive them.
 */
#pragma once
// A skin build fed from CVML text through the reader into the user-interface elements handler, on a manual
// clock and headless. The element table is the tests' own: TEST_SKIN starts and builds the skin (a skin
// factory uses SKIN instead); COLUMN, ROW, LAYER_STACK and CELL open group cells; WINDOW is a
// CGenericWindow with its flags; TEST_KNOB (a light widget with a parameter control), TEST_TEXT (a light
// string viewer) and TEST_METER (a light read-only parameter viewer) go through AddWidget and the connect
// operations; PARAM_KNOB is a TEST_KNOB with the shared parameter control options; TEXT is a text light
// widget over its CTextDrawer; EDIT_BOX is a native CTextEditBoxBase; TEST_NATIVE is a native widget.
// Load runs the pre-parse pass, then the creation pass. TABLE is a table cell without rows. The custom
// widget DOT (CDotFactory) is registered on a skin factory with AddCustomWidgetFactory; CHeadlessSkinHost
// is a native widget that shows skins.

#include <png.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CCustomWidgetWrapper.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/Layout/CTableLayoutCell.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

// A light widget without a drawer.
class CPlainLightWidget : public GUI::CLightWidget
{
public:
  Graphics::I2DGraphics* GetGraphics() override { return nullptr; }
};

// A light widget that holds a parameter control, as the knob elements do.
class CTestKnob : public CPlainLightWidget
{
public:
  // The table passes the model's not-found parameter here and connects the one named by param_id
  // only after the widget has been added.
  explicit CTestKnob(DataModel::Objects::ICaptureParam* fallback) : mControl(fallback) {}
  DataModel::Controls::CParamControl mControl;
};

// A light widget that records the object it is connected to.
template <class T>
class TTestViewer : public CPlainLightWidget, public virtual Core::TIConnect<T>
{
public:
  // Stores whatever it is given, null included, and counts the call, so a test can tell a repeated
  // connect from a single one. The last object wins.
  void Connect(T* object) override
  {
    mObject = object;
    ++mConnects;
  }
  T* mObject = nullptr;
  int mConnects = 0;
};
typedef TTestViewer<DataModel::Objects::IConstCaptureString> CTestText;
typedef TTestViewer<DataModel::Objects::IConstCaptureParam> CTestMeter;

// The test element table (every element but the root), for a CUIBuild or a skin factory.
class CTestElementTable : public ISkinElementTable
{
public:
  typedef Containers::IConstNamedAttributes Attributes;
  // Start and End let an element be described by two lambdas instead of two handler classes;
  // CStart and CEnd pass their bool results on to the parser.
  typedef std::function<bool(Attributes const&)> Start;
  typedef std::function<bool()> End;

  // Records references only and creates nothing, so these elements need no end callback. Because
  // this pass covers the whole text first, an element can be referred to from further down than
  // where it stands. Elements that refer to nothing are not registered here.
  void RegisterPreParseHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) override
  {
    for (char const* name : {"TEST_KNOB", "TEST_METER", "PARAM_KNOB"})
      Register(parser, name, [&handler](Attributes const& a) {
        handler.GetModelFactory().RecordReferencedId(a, "param_id");
        return true;
      }, nullptr);
    for (char const* name : {"TEST_TEXT", "TEXT", "EDIT_BOX"})
      Register(parser, name, [&handler](Attributes const& a) {
        handler.GetModelFactory().RecordReferencedId(a, "string_id");
        return true;
      }, nullptr);
  }

  // Widget elements share one order: create the object, store its pointer, parse the text style,
  // then add it and connect it. Where several steps give a result, each one runs before the
  // results are combined, so a failed step does not skip the next.
  void RegisterCreateHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) override
  {
    // The second argument selects the layout: 1 for a column, 0 for a row, 2 for layers. A group
    // cell is only popped at its end, without the CloseElement call that widgets need.
    Register(parser, "COLUMN", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 1); },
             [&handler] { return handler.PopElement(); });
    Register(parser, "ROW", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 0); },
             [&handler] { return handler.PopElement(); });
    Register(parser, "LAYER_STACK", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 2); },
             [&handler] { return handler.PopElement(); });
    // Only layout_type="row" gives a row; a missing or different value gives a column.
    Register(parser, "CELL", [&handler](Attributes const& a) {
      return handler.OpenGroupCell(a, Containers::AttributeEquals(a, "layout_type", "row") ? 0 : 1);
    }, [&handler] { return handler.PopElement(); });
    Register(parser, "WINDOW", [this, &handler](Attributes const& a) {
      GUI::CGenericWindow* const window = new GUI::CGenericWindow();
      mWindows.push_back(window);
      // The second argument marks the window as a boundary for text style: a font size set outside
      // does not reach the texts inside, while a text colour does.
      handler.ParseTextStyle(a, true);
      handler.ReadWindowFlags(*window, a);
      return handler.AddWindow(window, a);
    }, [&handler] {
      // A window takes two PopElement calls where a widget takes one, with the open list popped
      // between them. A template build skips that middle step. Only the last pop decides the
      // result.
      handler.CloseElement();
      handler.PopElement();
      if (!handler.IsTemplateBuild())
        handler.PopOpenList();
      return handler.PopElement();
    });
    Register(parser, "TEST_KNOB", [this, &handler](Attributes const& a) {
      CTestKnob* const knob = new CTestKnob(&handler.GetModel().GetNotFoundParam());
      mWidgets[Key(a, "TEST_KNOB")] = knob;
      handler.ParseTextStyle(a);
      // The knob is added before its parameter is connected, and its value is exposed last, once
      // the control has its parameter.
      bool result = handler.AddWidget(knob, a, true, Size(a), false, false, true, 1);
      handler.ConnectParam(knob->mControl, a);
      // The call stands to the left of && so that it also runs when AddWidget has failed. The
      // element's result comes from these two calls, not from ConnectParam.
      return handler.ExposeControlValue(knob->mControl, a, "") && result;
    }, Close(handler));
    // A knob with the shared options of parameter controls.
    Register(parser, "PARAM_KNOB", [this, &handler](Attributes const& a) {
      CTestKnob* const knob = new CTestKnob(&handler.GetModel().GetNotFoundParam());
      mWidgets[Key(a, "PARAM_KNOB")] = knob;
      handler.ParseTextStyle(a);
      bool result = handler.AddWidget(knob, a, true, Size(a), false, false, true, 1);
      handler.ConnectParam(knob->mControl, a);
      // Takes the place of ExposeControlValue in TEST_KNOB and reads options such as max_zoom and
      // fine_ratio. It too runs even when AddWidget has failed.
      return handler.ApplyParamControlOptions(knob->mControl, a, "") && result;
    }, Close(handler));
    Register(parser, "TEST_TEXT", [this, &handler](Attributes const& a) {
      CTestText* const text = new CTestText();
      mWidgets[Key(a, "TEST_TEXT")] = text;
      handler.ParseTextStyle(a);
      bool const result = handler.AddWidget(text, a, false, Size(a), false, false, true, 1);
      // The outcome of connecting is not part of the element's result, which is that of AddWidget
      // alone; TEST_METER does the same.
      handler.ConnectConstString(*text, a);
      return result;
    }, Close(handler));
    Register(parser, "TEST_METER", [this, &handler](Attributes const& a) {
      CTestMeter* const meter = new CTestMeter();
      mWidgets[Key(a, "TEST_METER")] = meter;
      handler.ParseTextStyle(a);
      bool const result = handler.AddWidget(meter, a, false, Size(a), false, false, true, 1);
      handler.ConnectConstParam(*meter, a);
      return result;
    }, Close(handler));
    Register(parser, "TEST_NATIVE", [this, &handler](Attributes const& a) {
      GUI::CCustomWidget* const widget = new GUI::CCustomWidget();
      mWidgets[Key(a, "TEST_NATIVE")] = widget;
      mNativeWidgets.push_back(widget);
      handler.ParseTextStyle(a);
      // The options are applied before the widget is registered, but a failure here does not
      // prevent the registration; it only makes the element's result false.
      bool const options = handler.ApplyWidgetOptions(*widget, a);
      return handler.RegisterNativeWidget(*widget, a, Size(a), false, false, true) && options;
    }, Close(handler));
    // A table cell (its rows are not built here).
    Register(parser, "TABLE", [this, &handler](Attributes const& a) {
      // The common margin is the default for both directions, and each can override it: margin="6"
      // h_margin="2" gives 2 horizontally and 6 vertically. Spacing has no common value and
      // defaults to 0.
      int const margin = Containers::GetIntAttribute(a, "margin", 0);
      Layout::CTableLayoutCell* const table = new Layout::CTableLayoutCell(
          0, 0, Containers::GetIntAttribute(a, "h_margin", margin), Containers::GetIntAttribute(a, "v_margin", margin),
          Containers::GetIntAttribute(a, "h_spacing", 0), Containers::GetIntAttribute(a, "v_spacing", 0));
      mTables.push_back(table);
      handler.ParseTextStyle(a);
      bool const options = handler.ParseGroupCellAttributes(*table, a);
      bool const added = handler.AddCell(table, a);
      // Pushed whether or not the cell could be added, because the end callback pops a table
      // without checking.
      handler.PushTable(table);
      return options && added;
    }, [&handler] {
      // Undoes the start in reverse order: the table was pushed last, so it is popped first.
      handler.PopTable();
      return handler.PopElement();
    });
    // A text light widget over its CTextDrawer.
    Register(parser, "TEXT", [this, &handler](Attributes const& a) {
      GUI::LightWidgets::CTextLightWidget* const text = new GUI::LightWidgets::CTextLightWidget(true);
      mWidgets[Key(a, "TEXT")] = text;
      handler.ParseTextStyle(a);
      bool result = handler.ApplyTextDrawerOptions(text->GetTextDrawer(), a);
      // AddWidget comes first in the expression so that the text is added even if one of its
      // options failed.
      result = handler.AddWidget(text, a, false, Size(a), false, false, true, 1) && result;
      return result;
    }, Close(handler));
    // A native edit box over a text value of the table.
    Register(parser, "EDIT_BOX", [this, &handler](Attributes const& a) {
      // The value has to exist before the box, which gets a plain pointer to it. The vector holds
      // pointers, so a value stays at its address when the vector grows.
      mTexts.emplace_back(new DataModel::CCaptureText());
      GUI::Widgets::CTextEditBoxBase* const box = new GUI::Widgets::CTextEditBoxBase(mTexts.back().get());
      mWidgets[Key(a, "EDIT_BOX")] = box;
      mNativeWidgets.push_back(box);
      handler.ParseTextStyle(a);
      // This is the only call that hands the box to the handler, so unlike the other widgets it
      // has no separate add step and does not use Size.
      return handler.ApplyEditBoxOptions(*box, a);
    }, Close(handler));
  }

  // Returns null for an unknown id and also for a widget of another type, so a test that expects a
  // widget should check the pointer before using it.
  template <class T>
  T* Widget(char const* id)
  {
    auto const found = mWidgets.find(id);
    return found != mWidgets.end() ? dynamic_cast<T*>(found->second) : nullptr;
  }

  // The widgets by their "id" (the element's id, else the element name and a counter).
  std::map<std::string, GUI::IObject*> mWidgets;
  // TEST_NATIVE and EDIT_BOX widgets in the order they were created. Load does not empty these
  // lists, so a second Load on the same build adds to them.
  std::vector<GUI::CWidget*> mNativeWidgets;
  std::vector<GUI::CGenericWindow*> mWindows;
  std::vector<Layout::CTableLayoutCell*> mTables;
  // The values of the edit boxes; they outlive the boxes.
  std::vector<std::unique_ptr<DataModel::CCaptureText>> mTexts;

  // Adapts a Start callback to the parser's handler interface.
  class CStart : public CSkinParser::IStartHandler
  {
  public:
    explicit CStart(Start start) : mStart(std::move(start)) {}
    bool Execute(Attributes const& attributes) override { return mStart(attributes); }

  private:
    Start mStart;
  };
  class CEnd : public CSkinParser::IEndHandler
  {
  public:
    explicit CEnd(End end) : mEnd(std::move(end)) {}
    bool Execute() override { return mEnd(); }

  private:
    End mEnd;
  };

  // Static and public so that CUIBuild can register its root element in the same way. The handler
  // objects are handed to the parser and are not deleted here. An empty end callback registers no
  // end handler at all.
  static void Register(CSkinParser& parser, char const* name, Start start, End end)
  {
    parser.RegisterElementStartHandler(name, new CStart(std::move(start)));
    if (end)
      parser.RegisterElementEndHandler(name, new CEnd(std::move(end)));
  }

private:
  // The end callback shared by the plain widget elements. It holds the handler by reference, and
  // only the result of PopElement is returned.
  static End Close(CSkinUIElementsHandler& handler)
  {
    return [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    };
  }

  // An empty id counts as missing. The counter is the number of widgets stored so far, whatever
  // their element: a TEST_KNOB without an id that follows two other widgets becomes "TEST_KNOB2".
  std::string Key(Attributes const& attributes, char const* element)
  {
    char const* const id = attributes.GetValue("id");
    if (id != nullptr && id[0] != '\0')
      return id;
    return std::string(element) + std::to_string(mWidgets.size());
  }

  // A widget that gives no size is 10 by 10; each side has its own default, so width="40" alone
  // gives 40 by 10.
  static Core::C2DSize Size(Attributes const& attributes)
  {
    return Core::C2DSize(Containers::GetIntAttribute(attributes, "width", 10),
                         Containers::GetIntAttribute(attributes, "height", 10));
  }
};

// What the DOT widgets of one factory did.
struct SDotLog
{
  // Comparing this with mDeleted shows whether the widgets made were also destroyed.
  int mCreated = 0;
  int mDeleted = 0;
  int mConnects = 0;
  int mDisconnects = 0;
  // The log each Connect saw.
  std::vector<Core::IMessageLog*> mConnectLogs;
  // Whether each Connect found its parameter.
  std::vector<bool> mFound;
  // The widths passed to SetWidth, in call order; mHeights does the same for SetHeight.
  std::vector<int> mWidths;
  std::vector<int> mHeights;
  // The names of the mouse events received, in order, including those the widget did not report as
  // handled.
  std::vector<std::string> mHandledMouse;
};

// The test custom widget: own size "dot_width" by "dot_height" (100 by 40 by default), no graphics with
// graphics="false", no mouse handler with mouse="none", mouse events handled with mouse="handled"; it
// looks up "param_id" when connected and fills its area with red.
class CDotWidget : public ICustomWidget, public ICustomWidgetGraphics, public ICustomWidgetMouseHandler
{
public:
  // The "mouse" attribute has three outcomes: "none" gives no mouse handler, "handled" gives one
  // that returns true, and anything else gives one that returns false. A missing param_id becomes
  // an empty string, because a std::string must not be built from a null pointer.
  CDotWidget(SDotLog& log, Containers::IConstNamedAttributes const& attributes)
      : mLog(log),
        mWidth(Containers::GetIntAttribute(attributes, "dot_width", 100)),
        mHeight(Containers::GetIntAttribute(attributes, "dot_height", 40)),
        mHasGraphics(!Containers::AttributeEquals(attributes, "graphics", "false")),
        mHasMouse(!Containers::AttributeEquals(attributes, "mouse", "none")),
        mHandles(Containers::AttributeEquals(attributes, "mouse", "handled")),
        mParamId(attributes.GetValue("param_id") != nullptr ? attributes.GetValue("param_id") : "")
  {
    ++mLog.mCreated;
  }
  ~CDotWidget() override { ++mLog.mDeleted; }

  // Returns the log it replaces, so that the caller can put it back afterwards.
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mMessageLog;
    mMessageLog = log;
    return previous;
  }
  // Fails only when a param_id was given and no such object is found; without one there is nothing
  // to look up and it succeeds. The log entries are made in either case, with mFound false when
  // nothing was looked up.
  bool Connect(IAppGuiConnect& connection) override
  {
    ++mLog.mConnects;
    mLog.mConnectLogs.push_back(mMessageLog);
    mNotifier = connection.GetNotifier();
    mParam = mParamId.empty() ? nullptr : connection.FindObject(mParamId.c_str());
    mLog.mFound.push_back(mParam != nullptr);
    return mParamId.empty() || mParam != nullptr;
  }
  // Lets go of the looked-up object, which the widget does not own. A later Connect looks it up
  // again.
  void Disconnect() override
  {
    ++mLog.mDisconnects;
    mParam = nullptr;
  }
  // The graphics and the mouse handler are this same object, so they live exactly as long as the
  // widget and are not to be deleted separately.
  ICustomWidgetGraphics* GetGraphics() override { return mHasGraphics ? this : nullptr; }
  ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
  ICustomWidgetMouseHandler* GetMouseHandler() override { return mHasMouse ? this : nullptr; }

  int GetWidth() override { return mWidth; }
  int GetHeight() override { return mHeight; }
  // Only recorded: after SetWidth(50) a default widget still reports a width of 100 and draws at
  // that width. SetHeight works the same way.
  void SetWidth(int width) override { mLog.mWidths.push_back(width); }
  void SetHeight(int height) override { mLog.mHeights.push_back(height); }
  void Draw(cairo_t* context) override
  {
    cairo_set_source_rgb(context, 1, 0, 0);
    cairo_rectangle(context, 0, 0, mWidth, mHeight);
    cairo_fill(context);
  }
  bool IsTransparent() override { return false; }
  // Every point counts as a hit, even one outside the widget's own size.
  bool HitTest(int, int) override { return true; }

  bool OnLeftButtonDown(GUI::IMouseEvent const&) override { return Mouse("left down"); }
  bool OnLeftButtonUp(GUI::IMouseEvent const&) override { return Mouse("left up"); }
  bool OnLeftClick(GUI::IMouseEvent const&) override { return Mouse("left click"); }
  bool OnLeftDoubleClick(GUI::IMouseEvent const&) override { return Mouse("left double click"); }
  bool OnRightButtonDown(GUI::IMouseEvent const&) override { return Mouse("right down"); }
  bool OnRightButtonUp(GUI::IMouseEvent const&) override { return Mouse("right up"); }
  bool OnRightClick(GUI::IMouseEvent const&) override { return Mouse("right click"); }
  bool OnRightDoubleClick(GUI::IMouseEvent const&) override { return Mouse("right double click"); }
  bool OnMouseEnter(GUI::IMouseEvent const&) override { return Mouse("enter"); }
  bool OnOtherButtonDown(GUI::IMouseEvent const&) override { return Mouse("other down"); }
  bool OnOtherButtonUp(GUI::IMouseEvent const&) override { return Mouse("other up"); }
  bool OnMouseLeave(GUI::IMouseEvent const&) override { return Mouse("leave"); }
  bool OnMouseMove(GUI::IMouseEvent const&) override { return Mouse("move"); }
  bool OnMouseWheel(GUI::IMouseEvent const&) override { return Mouse("wheel"); }

  Core::IMessageLog* mMessageLog = nullptr;
  IAppGuiNotifier* mNotifier = nullptr;
  // Found by Connect and cleared by Disconnect; null when no param_id was given or the lookup
  // failed.
  Runtime::IDynamicObject* mParam = nullptr;

private:
  // All mouse callbacks end here: the event is logged first, then the answer fixed by the "mouse"
  // attribute is returned.
  bool Mouse(char const* what)
  {
    mLog.mHandledMouse.push_back(what);
    return mHandles;
  }

  // Has to outlive the widget, because the destructor still counts the deletion in it.
  SDotLog& mLog;
  int mWidth;
  int mHeight;
  bool mHasGraphics;
  bool mHasMouse;
  bool mHandles;
  std::string mParamId;
};

// Makes DOT widgets; refuses with refuse="true". The last widget made is kept (not owned).
class CDotFactory : public ICustomWidgetFactory
{
public:
  // If deleted is given, the destructor sets it to true, which lets a test see when the factory's
  // owner destroys it. The flag must outlive the factory.
  explicit CDotFactory(SDotLog& log, bool* deleted = nullptr) : mLog(log), mDeleted(deleted) {}
  ~CDotFactory() override
  {
    if (mDeleted != nullptr)
      *mDeleted = true;
  }
  // The factory keeps no log and hands the given one straight back.
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override { return log; }
  // A refusal returns null before a widget is constructed, so it is not counted in mCreated and
  // leaves mLast as it was.
  ICustomWidget* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    if (Containers::AttributeEquals(attributes, "refuse", "true"))
      return nullptr;
    mLast = new CDotWidget(mLog, attributes);
    return mLast;
  }

  // Mutable because Create is const. It is not cleared when the widget is deleted, so it may be
  // used only while the widget is known to be alive.
  mutable CDotWidget* mLast = nullptr;

private:
  SDotLog& mLog;
  bool* mDeleted;
};

// A native widget that shows skins, headless.
class CHeadlessSkinHost : public GUI::CCustomWidget, public virtual ISkinWidget
{
public:
  CHeadlessSkinHost(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log)
      : mSkin(timers, invoker, log)
  {
  }
  // Unloads in the destructor body, while the native widget base and the other members still
  // exist; they are destroyed only afterwards.
  ~CHeadlessSkinHost() override { mSkin.Unload(); }

  GUI::ICreatableWidget* GetWidget() override { return this; }
  // The host is a native widget only, so it has no light widget to offer.
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const*) override {}
  void SetSkinComment(char const*) override {}
  void SetSkinName(char const*) override {}
  void SetSkinLanguageVersion(char const*) override {}
  void SetEngineLanguageVersion(char const*) override {}
  void SetShowInfo(bool) override {}
  void SetShowWarnings(bool) override {}
  ISkinUI& GetSkinUI() override { return mSkin; }
  ISkinUI const& GetSkinUI() const override { return mSkin; }
  void SetRefreshPriority(int) override {}
  // Stays false whatever mSkin holds; tests have to look at the skin data or the load result
  // instead.
  bool IsLoaded() override { return false; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
  // Takes ownership of the drawer and deletes the previous one; null removes the background.
  void SetBackground(Graphics::I2DGraphics* drawer) override { mBackground.reset(drawer); }
  // The opacity is only stored and read back; no window is changed.
  void SetWindowOpacity(double opacity) override { mOpacity = opacity; }
  double GetWindowOpacity() override { return mOpacity; }
  // The action is kept as a plain pointer and is not owned.
  void SetRightClickAction(DataModel::Objects::IConstAction* action) override { mAction = action; }
  DataModel::Objects::IConstAction* GetRightClickAction() override { return mAction; }

  CGUISkinData mSkin;
  Core::CEventProvider mLoadedChanged;
  std::unique_ptr<Graphics::I2DGraphics> mBackground;
  double mOpacity = 1.0;
  DataModel::Objects::IConstAction* mAction = nullptr;
};

// An opaque 4 x 3 RGBA file.
inline bool WriteOpaquePng(std::string const& path)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  // With null handlers libpng uses its default error handling, which jumps back to the setjmp
  // point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 on the direct call and a non-zero value when a later libpng call fails. That
  // one branch therefore cleans up for every writing step that follows.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, 4, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row is 4 pixels of 4 bytes, so 16 bytes. Every fourth byte is alpha and gets 255; the
  // colour bytes get 100. The same row is written for all three lines.
  unsigned char row[16];
  for (int i = 0; i < 16; ++i)
    row[i] = (i % 4) == 3 ? 255 : 100;
  for (int y = 0; y < 3; ++y)
    png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only on closing, so a full disk can show up here first; the
  // result therefore counts.
  return std::fclose(file) == 0;
}

// Joins the real handler, a parser, skin data and the test element table without a skin factory.
// Each object holds one independent build environment, and its members are declared in the order
// their lifetimes need.
class CUIBuild
{
public:
  typedef Containers::IConstNamedAttributes Attributes;

  // With withRoot false the handler keeps its initial state, without a root cell and root light
  // widget to add elements to.
  explicit CUIBuild(bool withRoot = true) : mParser(&mLog), mSkin(&mTimers, &mInvoker, &mLog)
  {
    // Set before the handler exists and so before any element can create a native widget or
    // window.
    Platform::AppKit::SetHeadless(true);
    mHandler.reset(new CSkinUIElementsHandler(&mLog, &mParser, &mSkin, nullptr));
    if (withRoot)
    {
      CSkinUIElementsHandler::CHandlerState state;
      state.mRootCell = &mRootCell;
      state.mLevel.mLightWidget = &mRootWidget;
      mHandler->SetState(state);
    }
  }
  ~CUIBuild()
  {
    // The handler works on the skin data, so it goes first. The skin is then unloaded while the
    // root cell, root widget, timers and log are all still there.
    mHandler.reset();
    mSkin.Unload();
  }
  CUIBuild(CUIBuild const&) = delete;
  CUIBuild& operator=(CUIBuild const&) = delete;

  // The pre-parse pass, then the creation pass; the result is the creation parse's and the build's.
  bool Load(char const* text, bool isTemplate = false)
  {
    mTemplate = isTemplate;
    // Handlers are cleared before each pass so that only one set is active. Otherwise callbacks
    // from an earlier pass or an earlier Load would still be registered.
    mParser.ResetElementHandlers();
    mHandler->RegisterPreParseHandlers();
    mTable.RegisterPreParseHandlers(*mHandler, mParser);
    // A failure here does not stop the creation pass; it is only combined into the final result,
    // so the log can hold the messages of both passes.
    bool const preParsed = mParser.ParseString(text);
    mParser.ResetElementHandlers();
    mHandler->GetModelFactory().RegisterCreateHandlers();
    RegisterRoot();
    mTable.RegisterCreateHandlers(*mHandler, mParser);
    // Has to come after the pre-parse pass and before the creation parse, which is the last step.
    mHandler->GetModelFactory().ApplyDefines();
    bool const parsed = mParser.ParseString(text);
    return preParsed && parsed && mBuildResult;
  }

  template <class T>
  T* Find(char const* name)
  {
    // Searches the objects of the skin's model by name, whereas Widget searches the table by
    // element id.
    return FindModelObject<T>(mSkin.GetModel().GetObjects(), name, false);
  }
  bool Has(char const* name) { return mSkin.GetModel().GetObjects().FindObject(name) != nullptr; }
  template <class T>
  T* Widget(char const* id)
  {
    return mTable.Widget<T>(id);
  }

  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  // The skin root's cell and light widget: they outlive the skin data, which detaches its cells and
  // widgets from them.
  Layout::CGroupLayoutCell mRootCell{0, 0, 0, 0, 0, 1};
  // Stands in for the light widget of the skin's root; the handler gets it, together with the root
  // cell, through its initial state.
  CPlainLightWidget mRootWidget;
  CSkinParser mParser;
  CGUISkinData mSkin;
  // Declared after the parser and the skin data it is given pointers to, so that it could not
  // outlive them even without the explicit reset.
  std::unique_ptr<CSkinUIElementsHandler> mHandler;
  // Read by the TEST_SKIN start callback while parsing, so Load sets it before the first pass.
  bool mTemplate = false;
  // Set when TEST_SKIN ends. It starts as true, so for a text without that element the parse
  // results alone decide.
  bool mBuildResult = true;
  CTestElementTable mTable;
  // These references are shortcuts into the table, so mTable has to be declared before them. They
  // show the same containers, not copies.
  std::map<std::string, GUI::IObject*>& mWidgets = mTable.mWidgets;
  std::vector<GUI::CWidget*>& mNativeWidgets = mTable.mNativeWidgets;
  std::vector<GUI::CGenericWindow*>& mWindows = mTable.mWindows;

private:
  // The root is registered apart from the table because its callbacks need this build's template
  // flag and result, and because a skin factory brings its own root element.
  void RegisterRoot()
  {
    CSkinUIElementsHandler& handler = *mHandler;
    CTestElementTable::Register(
        mParser, "TEST_SKIN", [this, &handler](Attributes const& a) { return handler.BeginBuild(a, mTemplate); },
        [this, &handler] {
          // The build result is stored and not returned, so a failed build does not count as a
          // parse error; Load combines the two.
          mBuildResult = handler.Build();
          return true;
        });
  }
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
