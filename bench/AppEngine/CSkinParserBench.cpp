// Reading a generated CVML document of 10,000 dispatched elements built from templates, repeats,
// definitions and variables, beside the same 10,000 elements written out plainly.

#include <string>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace {

using namespace Corvel;

// 100 repeats of a template whose body holds a definition use and a nested repeat: 100 x (1 + 99) =
// 10,000 elements reach the handler.
std::string MakeExpandedDocument()
{
  // W evaluates to 2*5 = 10, so each CELL arrives as an ITEM with w="10" and kind="cell", as in
  // the plain document. The inner repeat names its index j, which leaves $index$ to the outer one:
  // row 3 with j = 7 gives the id c3_7.
  return "<SKIN>"
         "<VARIABLE id=\"W\" formula=\"2*5\"/>"
         "<DEFINE><CELL base_type=\"ITEM\" w=\"$W$\" kind=\"cell\"/></DEFINE>"
         "<TEMPLATE id=\"ROW\" n=\"0\"><ITEM row=\"$n$\"><TEMPLATE_INNER_CONTENT/></ITEM></TEMPLATE>"
         "<REPEAT count=\"100\"><ROW n=\"$index$\"><REPEAT count=\"99\" index_name=\"j\">"
         "<CELL id=\"c$index$_$j$\"/></REPEAT></ROW></REPEAT>"
         "</SKIN>";
}

std::string MakePlainDocument()
{
  std::string text = "<SKIN>";
  for (int row = 0; row < 100; ++row)
  {
    text += "<ITEM row=\"" + std::to_string(row) + "\">";
    // 99 cells plus the enclosing row element make 100 per row and 10,000 in all; the two
    // documents are comparable only while these counts match the repeats in MakeExpandedDocument.
    for (int j = 0; j < 99; ++j)
      text += "<ITEM id=\"c" + std::to_string(row) + "_" + std::to_string(j) + "\" w=\"10\" kind=\"cell\"/>";
    text += "</ITEM>";
  }
  return text + "</SKIN>";
}

struct CCounter
{
  // Runs on over all iterations of a run, so ReadDocument passes it on as the item total without
  // multiplying by the iteration count.
  long mCount = 0;
  bool OnItem(Containers::IConstNamedAttributes const&)
  {
    ++mCount;
    return true;
  }
};

void ReadDocument(benchmark::State& state, std::string const& document)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinParser parser(&log);
  CCounter counter;
  parser.RegisterElementStartHandler(
      "ITEM", new Core::TArgReturnCommand<CCounter, bool, Containers::IConstNamedAttributes const&>(
                  &counter, &CCounter::OnItem));
  for (auto _ : state)
  {
    // Messages of one pass must not pile up into the next, or later iterations would carry a
    // longer log.
    log.Clear();
    if (!parser.ParseString(document.c_str()))
      state.SkipWithError("the document did not load");
  }
  state.SetItemsProcessed(counter.mCount);
  // Comes to 10,000 for either document when the templates and repeats expand in full.
  state.counters["elements"] = static_cast<double>(counter.mCount) / static_cast<double>(state.iterations());
}

void BM_ReadExpandedDocument(benchmark::State& state)
{
  ReadDocument(state, MakeExpandedDocument());
}

void BM_ReadPlainDocument(benchmark::State& state)
{
  ReadDocument(state, MakePlainDocument());
}

BENCHMARK(BM_ReadPlainDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExpandedDocument)->Unit(benchmark::kMillisecond);

} // namespace
