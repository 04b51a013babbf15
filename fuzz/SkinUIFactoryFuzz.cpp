// The skin factory: a skin document loaded through both passes into a native host in a headless window,
// with text, edit box, window and parameter-control elements, then unloaded. The SKIN root reads its
// description, flags, right-click action, background, size and window opacity from the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "fuzz/SkinHost.h"

using namespace Corvel;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

typedef Fuzz::CSkinHost CHost;

// A widget without graphics whose public control lets the KNOB handler connect a parameter after
// the widget was added.
class CKnob : public GUI::CLightWidget
{
public:
  explicit CKnob(DataModel::Objects::ICaptureParam* fallback) : mControl(fallback) {}
  Graphics::I2DGraphics* GetGraphics() override { return nullptr; }
  DataModel::Controls::CParamControl mControl;
};

// Wraps a callable as a start handler. Whatever the callable captures by reference must live as
// long as the parser may call it.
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

// The element table given to the factory: one method registers handlers for the pre-parse pass,
// the other for the creation pass. It also owns the texts that edit boxes work on.
class CElements : public AppEngine::ISkinElementTable
{
public:
  void RegisterPreParseHandlers(AppEngine::CSkinUIElementsHandler& handler, AppEngine::CSkinParser& parser) override
  {
    // KNOB is the one element here that names a model object, so its param_id is recorded before
    // anything is created. The handler returns true even if the attribute names nothing useful.
    parser.RegisterElementStartHandler("KNOB", new CStart([&handler](Attributes const& a) {
      handler.GetModelFactory().RecordReferencedId(a, "param_id");
      return true;
    }));
  }
  void RegisterCreateHandlers(AppEngine::CSkinUIElementsHandler& handler, AppEngine::CSkinParser& parser) override
  {
    // Registers both ends of an element under one name, so a start that opens something is paired
    // with the end that pops it.
    auto reg = [&parser](char const* name, std::function<bool(Attributes const&)> start, std::function<bool()> end) {
      parser.RegisterElementStartHandler(name, new CStart(std::move(start)));
      parser.RegisterElementEndHandler(name, new CEnd(std::move(end)));
    };
    auto close = [&handler] {
      handler.CloseElement();
      return handler.PopElement();
    };
    reg("ROW", [&handler](Attributes const& a) { return handler.OpenGroupCell(a, 0); },
        [&handler] { return handler.PopElement(); });
    // Text style and window flags are read before AddWindow, so the window already carries its
    // flags when it is added.
    reg("WINDOW", [this, &handler](Attributes const& a) {
      GUI::CGenericWindow* const window = new GUI::CGenericWindow();
      handler.ParseTextStyle(a, true);
      handler.ReadWindowFlags(*window, a);
      return handler.AddWindow(window, a);
    }, [&handler] {
      // Unwinds in a fixed order: close, pop, leave the open list, pop again. The open list is
      // popped only outside a template build. The first pop's result is dropped and the second one
      // decides.
      handler.CloseElement();
      handler.PopElement();
      if (!handler.IsTemplateBuild())
        handler.PopOpenList();
      return handler.PopElement();
    });
    reg("TEXT", [&handler](Attributes const& a) {
      GUI::LightWidgets::CTextLightWidget* const text = new GUI::LightWidgets::CTextLightWidget(true);
      handler.ParseTextStyle(a);
      bool const options = handler.ApplyTextDrawerOptions(text->GetTextDrawer(), a);
      // AddWidget comes first in the condition, so the text widget is added even when its drawer
      // options were refused; the element still reports that failure.
      return handler.AddWidget(text, a, false, Core::C2DSize(10, 10), false, false, true, 1) && options;
    }, close);
    reg("EDIT_BOX", [this, &handler](Attributes const& a) {
      // The text is created first because the box receives a raw pointer to it. Holding it by
      // unique_ptr keeps its address fixed when the vector grows for the next edit box.
      mTexts.emplace_back(new DataModel::CCaptureText());
      GUI::Widgets::CTextEditBoxBase* const box = new GUI::Widgets::CTextEditBoxBase(mTexts.back().get());
      handler.ParseTextStyle(a);
      return handler.ApplyEditBoxOptions(*box, a);
    }, close);
    reg("KNOB", [&handler](Attributes const& a) {
      CKnob* const knob = new CKnob(&handler.GetModel().GetNotFoundParam());
      handler.ParseTextStyle(a);
      // Keeping the result lets the parameter be connected and the control options be applied even
      // when AddWidget reports false; the element succeeds only if both AddWidget and the options
      // do.
      bool const result = handler.AddWidget(knob, a, true, Core::C2DSize(10, 10), false, false, true, 1);
      handler.ConnectParam(knob->mControl, a);
      return handler.ApplyParamControlOptions(knob->mControl, a, "") && result;
    }, close);
  }

  // Must outlive the edit boxes, which are built on these texts.
  std::vector<std::unique_ptr<DataModel::CCaptureText>> mTexts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Platform::AppKit::SetHeadless(true);
  CoreUtilities::CMemMessageLog log;
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
  // Lives outside the block below, so the table and its texts are destroyed after the factory, the
  // host and the parser.
  CElements elements;
  {
    AppEngine::CSkinParser parser(&log);
    CHost host(&log);
    // The host gets its native view and a size of 300 by 200 before the document is loaded into
    // it.
    host.CreateNativeInView(ObjCSend<id>(window, "contentView"));
    host.SetSize(Core::C2DSize(300, 200));
    {
      AppEngine::CSkinUIFactory factory(&log, &parser, &host, nullptr, &elements);
      // The result is ignored: a document that fails to load goes through the same teardown as one
      // that loads.
      factory.LoadSkinText(text.c_str(), nullptr);
    }
    // The factory is already gone here. The skin is disconnected and unloaded while the native
    // host still exists, and the window is released last. The host's destructor calls Unload once
    // more, so a repeated Unload has to remain possible.
    host.mSkin.Disconnect();
    host.mSkin.Unload();
    host.Destroy();
  }
  objc_release(window);
  return 0;
}
