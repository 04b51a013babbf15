#pragma once
// A skin build fed from CVML text through the reader into the user-interface elements handler, on a manual
// clock and headless. The element table is the tests' own: TEST_SKIN starts and builds the skin; COLUMN,
// ROW, LAYER_STACK and CELL open group cells; WINDOW is a CGenericWindow; TEST_KNOB (a light widget with a
// parameter control), TEST_TEXT (a light string viewer) and TEST_METER (a light read-only parameter
// viewer) go through AddWidget and the connect operations; TEST_NATIVE is a native widget; VIEW_3D only
// records its viewpoint names. Load runs the pre-parse pass, then the creation pass.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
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
  explicit CTestKnob(DataModel::Objects::ICaptureParam* fallback) : mControl(fallback) {}
  DataModel::Controls::CParamControl mControl;
};

// A light widget that records the object it is connected to.
template <class T>
class TTestViewer : public CPlainLightWidget, public virtual Core::TIConnect<T>
{
public:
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

class CUIBuild
{
public:
  typedef Containers::IConstNamedAttributes Attributes;
  typedef std::function<bool(Attributes const&)> Start;
  typedef std::function<bool()> End;

  explicit CUIBuild(bool withRoot = true) : mParser(&mLog), mSkin(&mTimers, &mInvoker, &mLog)
  {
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
    mHandler.reset();
    mSkin.Unload();
  }
  CUIBuild(CUIBuild const&) = delete;
  CUIBuild& operator=(CUIBuild const&) = delete;

  // The pre-parse pass, then the creation pass; the result is the creation parse's and the build's.
  bool Load(char const* text, bool isTemplate = false)
  {
    mTemplate = isTemplate;
    mParser.ResetElementHandlers();
    mHandler->RegisterPreParseHandlers();
    RegisterTable(true);
    bool const preParsed = mParser.ParseString(text);
    mParser.ResetElementHandlers();
    mHandler->GetModelFactory().RegisterCreateHandlers();
    RegisterTable(false);
    mHandler->GetModelFactory().ApplyDefines();
    bool const parsed = mParser.ParseString(text);
    return preParsed && parsed && mBuildResult;
  }

  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(mSkin.GetModel().GetObjects(), name, false);
  }
  bool Has(char const* name) { return mSkin.GetModel().GetObjects().FindObject(name) != nullptr; }
  template <class T>
  T* Widget(char const* id)
  {
    auto const found = mWidgets.find(id);
    return found != mWidgets.end() ? dynamic_cast<T*>(found->second) : nullptr;
  }

  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  // The skin root's cell and light widget: they outlive the skin data, which detaches its cells and
  // widgets from them.
  Layout::CGroupLayoutCell mRootCell{0, 0, 0, 0, 0, 1};
  CPlainLightWidget mRootWidget;
  CSkinParser mParser;
  CGUISkinData mSkin;
  std::unique_ptr<CSkinUIElementsHandler> mHandler;
  bool mTemplate = false;
  bool mBuildResult = true;
  // The widgets by their "id" (the knob's element id, else the element name and a counter).
  std::map<std::string, GUI::IObject*> mWidgets;
  std::vector<GUI::CWidget*> mNativeWidgets;
  std::vector<GUI::CGenericWindow*> mWindows;

private:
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

  void Register(char const* name, Start start, End end)
  {
    mParser.RegisterElementStartHandler(name, new CStart(std::move(start)));
    if (end)
      mParser.RegisterElementEndHandler(name, new CEnd(std::move(end)));
  }

  std::string Key(Attributes const& attributes, char const* element)
  {
    char const* const id = attributes.GetValue("id");
    if (id != nullptr && id[0] != '\0')
      return id;
    return std::string(element) + std::to_string(mWidgets.size());
  }

  static Core::C2DSize Size(Attributes const& attributes)
  {
    return Core::C2DSize(Containers::GetIntAttribute(attributes, "width", 10),
                         Containers::GetIntAttribute(attributes, "height", 10));
  }

  void RegisterTable(bool preParse)
  {
    CSkinUIElementsHandler& handler = *mHandler;
    if (preParse)
    {
      for (char const* name : {"TEST_KNOB", "TEST_METER"})
        Register(name, [&handler](Attributes const& a) {
          handler.GetModelFactory().RecordReferencedId(a, "param_id");
          return true;
        }, nullptr);
      Register("TEST_TEXT", [&handler](Attributes const& a) {
        handler.GetModelFactory().RecordReferencedId(a, "string_id");
        return true;
      }, nullptr);
      return;
    }
    Register("TEST_SKIN", [this, &handler](Attributes const& a) { return handler.BeginBuild(a, mTemplate); },
             [this, &handler] {
               mBuildResult = handler.Build();
               return true;
             });
    Register("COLUMN", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 1); },
             [&handler] { return handler.PopElement(); });
    Register("ROW", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 0); },
             [&handler] { return handler.PopElement(); });
    Register("LAYER_STACK", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 2); },
             [&handler] { return handler.PopElement(); });
    Register("CELL", [&handler](Attributes const& a) {
      return handler.OpenGroupCell(a, Containers::AttributeEquals(a, "layout_type", "row") ? 0 : 1);
    }, [&handler] { return handler.PopElement(); });
    Register("WINDOW", [this, &handler](Attributes const& a) {
      GUI::CGenericWindow* const window = new GUI::CGenericWindow();
      mWindows.push_back(window);
      handler.ParseTextStyle(a, true);
      return handler.AddWindow(window, a);
    }, [&handler] {
      handler.CloseElement();
      handler.PopElement();
      if (!handler.IsTemplateBuild())
        handler.PopOpenList();
      return handler.PopElement();
    });
    Register("TEST_KNOB", [this, &handler](Attributes const& a) {
      CTestKnob* const knob = new CTestKnob(&handler.GetModel().GetNotFoundParam());
      mWidgets[Key(a, "TEST_KNOB")] = knob;
      handler.ParseTextStyle(a);
      bool result = handler.AddWidget(knob, a, true, Size(a), false, false, true, 1);
      handler.ConnectParam(knob->mControl, a);
      return handler.ExposeControlValue(knob->mControl, a, "") && result;
    }, [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    });
    Register("TEST_TEXT", [this, &handler](Attributes const& a) {
      CTestText* const text = new CTestText();
      mWidgets[Key(a, "TEST_TEXT")] = text;
      handler.ParseTextStyle(a);
      bool const result = handler.AddWidget(text, a, false, Size(a), false, false, true, 1);
      handler.ConnectConstString(*text, a);
      return result;
    }, [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    });
    Register("TEST_METER", [this, &handler](Attributes const& a) {
      CTestMeter* const meter = new CTestMeter();
      mWidgets[Key(a, "TEST_METER")] = meter;
      handler.ParseTextStyle(a);
      bool const result = handler.AddWidget(meter, a, false, Size(a), false, false, true, 1);
      handler.ConnectConstParam(*meter, a);
      return result;
    }, [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    });
    Register("TEST_NATIVE", [this, &handler](Attributes const& a) {
      GUI::CCustomWidget* const widget = new GUI::CCustomWidget();
      mWidgets[Key(a, "TEST_NATIVE")] = widget;
      mNativeWidgets.push_back(widget);
      handler.ParseTextStyle(a);
      bool const options = handler.ApplyWidgetOptions(*widget, a);
      return handler.RegisterNativeWidget(*widget, a, Size(a), false, false, true) && options;
    }, [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    });
  }
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
