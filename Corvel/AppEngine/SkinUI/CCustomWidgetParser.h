#pragma once
// CCustomWidgetParser: one registered custom widget element. It holds the element's factory (deleted with
// the record in ownership mode 1) and handles the element in both passes: the pre-parse pass builds a
// temporary widget and connects it through a connection that only records the names it looks up; the
// creation pass builds the widget, hosts it in a CCustomWidgetWrapper laid out through the elements
// handler, and queues its connection to the built model.

#include "Corvel/AppEngine/SkinUI/ICustomWidget.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace AppEngine {

class CSkinParser;
class CSkinUIElementsHandler;

class CCustomWidgetParser
{
public:
  // ownership 1: the record deletes factory.
  CCustomWidgetParser(ICustomWidgetFactory const* factory, int ownership, CSkinUIElementsHandler& handler,
                      char const* name);
  CCustomWidgetParser(CCustomWidgetParser const&) = delete;
  CCustomWidgetParser& operator=(CCustomWidgetParser const&) = delete;

  // Creation pass: the widget hosted, laid out and queued for connection. False when the factory makes
  // no widget or the element's placement fails.
  bool CreateWidget(Containers::IConstNamedAttributes const& attributes);
  // Pre-parse pass: the names the widget looks up are recorded. False when the factory makes no widget.
  bool PreParseWidget(Containers::IConstNamedAttributes const& attributes);

  // CreateWidget with the generic close as the element's handlers.
  void RegisterCreateHandlers(CSkinParser& parser);
  void RegisterPreParseHandler(CSkinParser& parser);

  char const* GetName() const { return mName.GetText(); }
  ICustomWidgetFactory const* GetFactory() const { return mFactory.Get(); }

private:
  Core::TOwnership<ICustomWidgetFactory const> mFactory;
  CSkinUIElementsHandler& mHandler;
  Core::CCharString mName;
};

} // namespace AppEngine
} // namespace Corvel
