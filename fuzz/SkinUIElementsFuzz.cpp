// The user-interface elements handler: a skin document read through its pre-parse pass and its creation
// pass with a small element table (group cells, light widgets with a parameter control, native widgets)
// over a root light widget and cell, built, disconnected and unloaded. The timers never fire; headless.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"

using namespace Corvel;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

// Has nothing to draw and exists to carry a parameter control. The fallback parameter is what the
// control starts with, before ConnectParam is called on it.
class CKnob : public GUI::CLightWidget
{
public:
  explicit CKnob(DataModel::Objects::ICaptureParam* fallback) : mControl(fallback) {}
  Graphics::I2DGraphics* GetGraphics() override { return nullptr; }
  DataModel::Controls::CParamControl mControl;
};

class CRoot : public GUI::CLightWidget
{
public:
  Graphics::I2DGraphics* GetGraphics() override { return nullptr; }
};

// Adapts a callable to the parser's start-handler interface, so that each element can be written
// as a lambda; the callable's bool becomes the handler's result.
class CStart : public AppEngine::CSkinParser::IStartHandler
{
public:
  explicit CStart(std::function<bool(Attributes const&)> start) : mStart(std::move(start)) {}
  bool Execute(Attributes const& attributes) override { return mStart(attributes); }

private:
  std::function<bool(Attributes const&)> mStart;
};

class CEnd : public AppEngine::CSkinParser::IEndHandler
{
public:
  explicit CEnd(std::function<bool()> end) : mEnd(std::move(end)) {}
  bool Execute() override { return mEnd(); }

private:
  std::function<bool()> mEnd;
};

// The registered lambdas hold the handler by reference, so the parser must not parse with them
// once the handler is gone. The caller does its last parse inside the handler's scope.
void RegisterElements(AppEngine::CSkinParser& parser, AppEngine::CSkinUIElementsHandler& handler)
{
  auto reg = [&parser](char const* name, std::function<bool(Attributes const&)> start, std::function<bool()> end) {
    parser.RegisterElementStartHandler(name, new CStart(std::move(start)));
    parser.RegisterElementEndHandler(name, new CEnd(std::move(end)));
  };
  // Shared end of the widget elements: the element is closed before it is popped, and only the
  // pop's result is reported. Group cells are popped without the close.
  auto close = [&handler] {
    handler.CloseElement();
    return handler.PopElement();
  };
  reg("SKIN", [&handler](Attributes const& a) { return handler.BeginBuild(a, false); },
      [&handler] { return handler.Build(); });
  for (auto const& group : {std::make_pair("COLUMN", 1), std::make_pair("ROW", 0), std::make_pair("LAYER_STACK", 2)})
  {
    // Copied into a local so that the lambda captures the number by value; group refers to a list
    // that is gone when the parser calls the lambda.
    int const type = group.second;
    reg(group.first, [&handler, type](Attributes const& a) { return handler.OpenGroupCell(a, type); },
        [&handler] { return handler.PopElement(); });
  }
  // A layout_type of "row" opens the same cell type as ROW, 0; any other value gives 1, as for
  // COLUMN.
  reg("CELL", [&handler](Attributes const& a) {
    return handler.OpenGroupCell(a, Containers::AttributeEquals(a, "layout_type", "row") ? 0 : 1);
  }, [&handler] { return handler.PopElement(); });
  reg("KNOB", [&handler](Attributes const& a) {
    CKnob* const knob = new CKnob(&handler.GetModel().GetNotFoundParam());
    handler.ParseTextStyle(a);
    // The result is kept instead of returned at once, so the control is still connected and
    // exposed when AddWidget reports false. Width and height fall back to 10 each.
    bool const result = handler.AddWidget(knob, a, true,
                                          Core::C2DSize(Containers::GetIntAttribute(a, "width", 10),
                                                        Containers::GetIntAttribute(a, "height", 10)),
                                          false, false, true, 1);
    handler.ConnectParam(knob->mControl, a);
    return handler.ExposeControlValue(knob->mControl, a, "") && result;
  }, close);
  reg("NATIVE", [&handler](Attributes const& a) {
    GUI::CCustomWidget* const widget = new GUI::CCustomWidget();
    handler.ParseTextStyle(a);
    bool const options = handler.ApplyWidgetOptions(*widget, a);
    // Registration stands first in the condition, so it runs even when the options were refused;
    // either failure makes the element fail.
    return handler.RegisterNativeWidget(*widget, a, Core::C2DSize(10, 10), false, false, true) && options;
  }, close);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Platform::AppKit::SetHeadless(true);
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;
  // The root cell and root widget are declared before the skin and therefore destroyed after it.
  // The handler's state holds plain pointers to both.
  Layout::CGroupLayoutCell rootCell(0, 0, 0, 0, 0, 1);
  CRoot rootWidget;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CGUISkinData skin(&timers, nullptr, &log);
  {
    AppEngine::CSkinUIElementsHandler handler(&log, &parser, &skin, nullptr);
    AppEngine::CSkinUIElementsHandler::CHandlerState state;
    state.mRootCell = &rootCell;
    state.mLevel.mLightWidget = &rootWidget;
    // The state has to be in place before parsing, since it supplies the root cell and root widget
    // that the elements are built into.
    handler.SetState(state);
    parser.SetRootElementName("SKIN");
    handler.RegisterPreParseHandlers();
    handler.GetModelFactory().ApplyDefines();
    // The creation pass runs only if the first pass accepted the text. A rejected document goes
    // straight to the teardown below.
    if (parser.ParseString(text.c_str()))
    {
      // The first pass's handlers are dropped before the creation handlers are registered; the
      // root name and the defines are then set up again for the second parse of the same text.
      parser.ResetElementHandlers();
      parser.SetRootElementName("SKIN");
      handler.GetModelFactory().RegisterCreateHandlers();
      RegisterElements(parser, handler);
      handler.GetModelFactory().ApplyDefines();
      parser.ParseString(text.c_str());
    }
  }
  // By now the handler's scope has ended, so the skin is disconnected and then unloaded without
  // it. This also runs after a failed parse, when the skin may be only partly built.
  skin.Disconnect();
  skin.Unload();
  return 0;
}
