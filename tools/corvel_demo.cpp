// corvel_demo: a short tour of the framework as it stands: a skin formula compiled into function objects,
// the tree saved as XML and recreated through the type registry, and a message loop running timers and
// posted commands on its own thread.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"
#include "Corvel/System/CMessageLoop.h"

using namespace Corvel;

namespace {

// Takes the formulas from the command line, or two built-in ones, through parsing, evaluation,
// saving and reloading, then tries out a message loop. ShowFormula and ShowMessageLoop return 0 or
// 1 and main adds these up, so a failure does not stop the later steps but makes the exit status
// 1. CTicker is called on the loop's thread while the main thread reads its members, which is why
// they are atomic.
class CTicker
{
public:
  void OnTimer() { ++mTicks; }
  void OnPosted() { mPosted = true; }
  std::atomic<int> mTicks{0};
  std::atomic<bool> mPosted{false};
};

int ShowFormula(char const* text)
{
  std::unique_ptr<Math::IFunction> function(Math::ParseFunctionFormula(text, "x"));
  if (!function)
  {
    std::printf("formula \"%s\": null\n", text);
    return 1;
  }
  std::printf("formula \"%s\":", text);
  for (double x : {0.0, 0.5, 1.0, 2.0})
    std::printf("  f(%g) = %g", x, function->Evaluate(x));
  std::printf("\n");

  // Save the tree as XML, then recreate it from its class identifiers.
  Serialization::CXmlDataObject document("Function");
  Serialization::CTypeSerializer writer(function.get());
  if (!writer.Serialize(document))
  {
    std::printf("  could not save the function\n");
    return 1;
  }
  char* xml = nullptr;
  document.Print(xml);
  std::printf("  saved as XML: %zu bytes under root \"%s\"\n", std::strlen(xml), document.GetRootName());
  delete[] xml;

  Math::IFunction* loaded = nullptr;
  Serialization::TRuntimeDeSerializer<Math::IFunction> reader(&loaded);
  bool ok = reader.DeSerialize(document);
  // Takes ownership before the result is checked, so an object left behind by a failed load is
  // freed too.
  std::unique_ptr<Math::IFunction> reloaded(loaded);
  if (!ok || !reloaded)
  {
    std::printf("  could not reload the function\n");
    return 1;
  }
  std::printf("  reloaded: f(2) = %g\n", reloaded->Evaluate(2.0));
  return 0;
}

int ShowMessageLoop()
{
  System::CMessageLoop loop;
  if (!loop.Start())
  {
    std::printf("message loop: could not start\n");
    return 1;
  }
  CTicker ticker;
  Core::TCommand<CTicker> timer(&ticker, &CTicker::OnTimer);
  loop.RegisterTimer(50, &timer);
  loop.Post(new Core::TCommand<CTicker>(&ticker, &CTicker::OnPosted), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(330));
  // The timer command is a local, so it is unregistered without being destroyed; the posted one
  // comes from new and is left to the loop. Stopping the loop before the function returns keeps
  // callbacks from reaching a dead ticker.
  loop.UnregisterTimer(&timer, false);
  loop.Stop();
  std::printf("message loop: posted command ran: %s; 50 ms timer ticked %d times in 330 ms\n",
              ticker.mPosted ? "yes" : "no", ticker.mTicks.load());
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  int failures = 0;
  if (argc > 1)
  {
    for (int i = 1; i < argc; ++i)
      failures += ShowFormula(argv[i]);
  }
  else
  {
    failures += ShowFormula("20 * log(abs(x) + 1) / log(10)");
    // With ^ as power, f(0.5) = 0.5 * 8 - 1 = 3, while f(1) and f(2) both give 7 because min caps
    // x at 1.
    failures += ShowFormula("min(x, 1) * 2^3 - 1");
  }
  failures += ShowMessageLoop();
  return failures == 0 ? 0 : 1;
}
