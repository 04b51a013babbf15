/*
 * Turns a custom widget element of a skin into a live widget, by way of handlers registered on the
 * skin parser under the element's name. A start handler calls back into the record through a
 * member pointer, so the same small class serves both passes. In the creation pass each start
 * pushes one level on the elements handler, either through the placement or by hand on failure,
 * and the close handler pops it. Connecting to the model is left to a queued command, because the
 * objects a widget asks for may come later in the skin.
 */
#include "Corvel/AppEngine/SkinUI/CCustomWidgetParser.h"

#include <memory>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinUI/CCustomWidgetWrapper.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CCustomWidgetParserUnit {
namespace {

class CStart : public CSkinParser::IStartHandler
{
public:
  // The member pointer picks the pass: CreateWidget or PreParseWidget, both with this signature.
  typedef bool (CCustomWidgetParser::*Member)(Containers::IConstNamedAttributes const&);
  CStart(CCustomWidgetParser& record, Member member) : mRecord(record), mMember(member) {}
  bool Execute(Containers::IConstNamedAttributes const& attributes) override { return (mRecord.*mMember)(attributes); }

private:
  CCustomWidgetParser& mRecord;
  Member mMember;
};

// The generic close of a widget element.
class CClose : public CSkinParser::IEndHandler
{
public:
  explicit CClose(CSkinUIElementsHandler& handler) : mHandler(handler) {}
  bool Execute() override
  {
    // The element is closed while its level is still on the stack; popping first would leave the
    // enclosing level as the current one.
    mHandler.CloseElement();
    return mHandler.PopElement();
  }

private:
  CSkinUIElementsHandler& mHandler;
};

} // namespace
} // namespace CCustomWidgetParserUnit

using namespace CCustomWidgetParserUnit;

CCustomWidgetParser::CCustomWidgetParser(ICustomWidgetFactory const* factory, int ownership,
                                         CSkinUIElementsHandler& handler, char const* name)
    : mFactory(factory, ownership), mHandler(handler), mName(name != nullptr ? name : "")
{
}

void CCustomWidgetParser::RegisterCreateHandlers(CSkinParser& parser)
{
  parser.RegisterElementStartHandler(GetName(), new CStart(*this, &CCustomWidgetParser::CreateWidget));
  parser.RegisterElementEndHandler(GetName(), new CClose(mHandler));
}

void CCustomWidgetParser::RegisterPreParseHandler(CSkinParser& parser)
{
  parser.RegisterElementStartHandler(GetName(), new CStart(*this, &CCustomWidgetParser::PreParseWidget));
}

bool CCustomWidgetParser::CreateWidget(Containers::IConstNamedAttributes const& attributes)
{
  mHandler.ParseTextStyle(attributes);
  ICustomWidget* const widget = mFactory.Get() != nullptr ? mFactory.Get()->Create(attributes) : nullptr;
  if (widget == nullptr)
  {
    // An empty level, so that the element's close leaves the enclosing one in place.
    mHandler.PushLevel(mHandler.GetCurrentLevel());
    return false;
  }
  CCustomWidgetWrapper* const wrapper = new CCustomWidgetWrapper(widget);
  CSkinModelFactory& factory = mHandler.GetModelFactory();
  // Queued and not run here; CCustomWidgetConnect::Execute later calls the widget's Connect.
  factory.AddLinkCommand(new CCustomWidgetConnect(&factory, wrapper));

  int width = Containers::GetIntAttribute(attributes, "width", -1);
  int height = Containers::GetIntAttribute(attributes, "height", -1);
  ICustomWidgetGraphics* const graphics = widget->GetGraphics();
  int const ownWidth = graphics != nullptr ? graphics->GetWidth() : 0;
  int const ownHeight = graphics != nullptr ? graphics->GetHeight() : 0;
  // -1 marks a missing attribute, which the widget's own extent replaces. With width="120", no
  // height and graphics of 64 by 48, the widget is placed at 120 by 48; without graphics the
  // height would be 0.
  if (width == -1)
    width = ownWidth;
  if (height == -1)
    height = ownHeight;
  bool const result =
      mHandler.AddWidget(wrapper, attributes, widget->GetMouseHandler() != nullptr, Core::C2DSize(width, height),
                         width == -1, height == -1, true, 1);
  mHandler.GetModel().AddDisconnectable(wrapper, 0);
  return result;
}

bool CCustomWidgetParser::PreParseWidget(Containers::IConstNamedAttributes const& attributes)
{
  ICustomWidget* const widget = mFactory.Get() != nullptr ? mFactory.Get()->Create(attributes) : nullptr;
  if (widget == nullptr)
    return false;
  // The wrapper lives on the stack and owns the widget, so returning deletes both. Disconnect and
  // the log's restoration must therefore come before the end of this method.
  CCustomWidgetWrapper wrapper(widget);
  CPreProGuiConnect connection(&mHandler.GetModelFactory(), &wrapper);
  // The widget runs without a log here, so that lookups against a model not yet built leave no
  // messages.
  Core::IMessageLog* const previous = widget->SetLog(nullptr);
  widget->Connect(connection);
  widget->Disconnect();
  widget->SetLog(previous);
  return true;
}

} // namespace AppEngine
} // namespace Corvel
