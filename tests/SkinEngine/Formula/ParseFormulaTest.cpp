// The formula entries: what formulas compile to and evaluate to, what gives null, and bad or hostile input.

#include "Corvel/SkinEngine/Formula/ParseFormula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Corvel/Math/TFunction.h"

using namespace Corvel::Math;

namespace {

// These digits are enough to give the double closest to pi, so comparing with it is exact.
constexpr double kPi = 3.141592653589793;

// Compiles with the standard error stream captured, so the runtime's messages can be checked and stay out of the log.
template <class F>
auto Quietly(F compile, std::string* messages = nullptr)
{
  // The capture belongs to the whole process and cannot be nested, so a callable passed here must
  // not call Quietly itself, and worker threads have to call the parse functions directly.
  testing::internal::CaptureStderr();
  auto result = compile();
  // Ends the capture even when the caller wants no messages; otherwise the next CaptureStderr
  // would abort the test program.
  std::string captured = testing::internal::GetCapturedStderr();
  if (messages != nullptr)
    *messages = captured;
  return result;
}

// The entry returns a raw pointer that the caller has to free. Wrapping it at once keeps a failed
// check from leaking it, and null stays null.
std::unique_ptr<IConstant> Constant(char const* text, std::string* messages = nullptr)
{
  return std::unique_ptr<IConstant>(Quietly([&] { return ParseConstantFormula(text); }, messages));
}

// The variable name is passed on as it is, so tests can also hand in null or an empty name.
std::unique_ptr<IFunction> Function(char const* text, char const* variable, std::string* messages = nullptr)
{
  return std::unique_ptr<IFunction>(Quietly([&] { return ParseFunctionFormula(text, variable); }, messages));
}

// A formula of one variable when mVariable is set, else a constant formula.
struct ValueCase
{
  char const* mText;
  char const* mVariable;
  // Read only when mVariable is set; constant rows put 0 here.
  double mX;
  double mExpected;
};

// Some rows hold only for one reading of the formula. "3 > 2 > 1" is (3 > 2) > 1, thus 1 > 1,
// which is 0. "not 1 and 0" is (not 1) and 0, which is 0; the other grouping would give 1. "-7 %
// 3" keeps the sign of the left side. "pi*pi" with a variable called pi still uses the constant,
// so the 7 is ignored. In "exp(exp)" the name before the bracket is the function and the inner one
// the variable.
ValueCase const kValueCases[] = {
  {"1+2*3", nullptr, 0, 7},
  {"2^3^2", nullptr, 0, 64},
  {"-2^2", nullptr, 0, 4},
  {"10 % 3", nullptr, 0, 1},
  {"-7 % 3", nullptr, 0, -1},
  {"pi", nullptr, 0, kPi},
  {"min(3, 4)", nullptr, 0, 3},
  {"max(3, 4)", nullptr, 0, 4},
  {".5", nullptr, 0, 0.5},
  {"true", nullptr, 0, 1},
  {"false", nullptr, 0, 0},
  {"not 0", nullptr, 0, 1},
  {"!3", nullptr, 0, 0},
  {"1--1", nullptr, 0, 2},
  {"-(-3)", nullptr, 0, 3},
  {"7 / 2", nullptr, 0, 3.5},
  {"8 / 4 / 2", nullptr, 0, 1},
  {"1 < 2 < 3", nullptr, 0, 1},
  {"3 > 2 > 1", nullptr, 0, 0},
  {"2 <= 2", nullptr, 0, 1},
  {"2 >= 3", nullptr, 0, 0},
  {"1 = 1.0", nullptr, 0, 1},
  {"1 == 2", nullptr, 0, 0},
  {"3 <> 3", nullptr, 0, 0},
  {"3 != 4", nullptr, 0, 1},
  {"0 or 2", nullptr, 0, 1},
  {"0 || 0", nullptr, 0, 0},
  {"1 and 0", nullptr, 0, 0},
  {"2 && 3", nullptr, 0, 1},
  {"not 1 and 0", nullptr, 0, 0},
  {"sqrt(16)", nullptr, 0, 4},
  {"abs(-2.5)", nullptr, 0, 2.5},
  {"floor(2.7)", nullptr, 0, 2},
  {"ceil(2.1)", nullptr, 0, 3},
  {"round(2.5)", nullptr, 0, 3},
  {"exp(0)", nullptr, 0, 1},
  {"log(1)", nullptr, 0, 0},
  {"sin(0)", nullptr, 0, 0},
  {"cos(0)", nullptr, 0, 1},
  {"tan(0)", nullptr, 0, 0},
  {"cosh(0)", nullptr, 0, 1},
  {"sinh(0)", nullptr, 0, 0},
  {"tanh(0)", nullptr, 0, 0},
  {"((((2))))", nullptr, 0, 2},
  {"2 * (3 + 4)", nullptr, 0, 14},
  {"2*x + 1", "x", 3, 7},
  {"x;", "x", 5, 5},
  {"sqrt(t)", "t", 4, 2},
  {"pi*pi", "pi", 7, kPi * kPi},
  {"exp(exp)", "exp", 1, std::exp(1.0)},
  {"x*x", "x", -3, 9},
  {"-x^2", "x", 3, 9},
  {"x > 0.5", "x", 0.7, 1},
  {"min(x, 1) + max(x, 0)", "x", 2, 3},
  {"gain.level * 2", "gain.level", 4, 8},
};

TEST(ParseFormula, Values)
{
  for (ValueCase const& c : kValueCases)
  {
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\"");
    double value = 0.0;
    if (c.mVariable == nullptr)
    {
      auto constant = Constant(c.mText);
      // Fatal since the value is read through the pointer next; rows after a failing one are not
      // run.
      ASSERT_NE(constant, nullptr);
      value = constant->GetValue();
    }
    else
    {
      auto function = Function(c.mText, c.mVariable);
      ASSERT_NE(function, nullptr);
      value = function->Evaluate(c.mX);
    }
    // Allows a few units in the last place, because rows such as "exp(exp)" and "pi*pi" need not
    // round identically on both sides.
    EXPECT_DOUBLE_EQ(value, c.mExpected);
  }
}

TEST(ParseFormula, PiIsExact)
{
  // EXPECT_EQ on purpose: the tolerance used for the value table would hide an error in the last
  // digits.
  EXPECT_EQ(Constant("pi")->GetValue(), 3.141592653589793);
}

TEST(ParseFormula, NumbersTooLargeForADoubleAreInfinite)
{
  // A 1 with 400 zeros is 10^400, while the largest double is about 1.8 * 10^308. Such a literal
  // must still compile, to infinity and not to null.
  std::string const text = "1" + std::string(400, '0');
  auto constant = Constant(text.c_str());
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetValue(), std::numeric_limits<double>::infinity());
}

// A null mVariable selects the constant entry, whereas "" goes to the function entry as a name
// that matches nothing.
struct NullCase
{
  char const* mText;
  char const* mVariable; // null: a constant formula
};

// Formulas that do not compile: unknown names and functions, wrong argument counts, literals that never compile,
// syntax errors.
NullCase const kNullCases[] = {
  {"x", nullptr},
  {"PI", nullptr},
  {"'abc'", nullptr},
  {"#2012#", nullptr},
  {"f(1)", nullptr},
  {"sin(1, 2)", nullptr},
  {"min(1)", nullptr},
  {"max(1, 2, 3)", nullptr},
  {"if(1, 2, 3)", nullptr},
  {"f()", nullptr},
  {"sin()", nullptr},
  {"1 +", nullptr},
  {"1.x", nullptr},
  {"Sin(1)", nullptr},
  {"1 + 'a'", nullptr},
  {"", nullptr},
  {"x", "t"},
  {"X", "x"},
  {"x", ""},
  {"x", nullptr},
  {"y", "x"},
  {"x(1)", "x"},
  {"exp", "x"},
  {"sin(x, 1, 2)", "x"},
};

TEST(ParseFormula, CompilesToNull)
{
  for (NullCase const& c : kNullCases)
  {
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\" variable " + (c.mVariable ? c.mVariable : "<none>"));
    if (c.mVariable == nullptr)
      EXPECT_EQ(Constant(c.mText), nullptr);
    else
      EXPECT_EQ(Function(c.mText, c.mVariable), nullptr);
  }
}

TEST(ParseFormula, NullTextsAndNames)
{
  EXPECT_EQ(ParseConstantFormula(nullptr), nullptr);
  EXPECT_EQ(ParseFunctionFormula(nullptr, "x"), nullptr);
  // A null variable name matches no identifier.
  EXPECT_EQ(Function("x", nullptr), nullptr);
  // Despite its name this is a function of one variable. With no usable variable name, formulas
  // that need none still compile and ignore their argument.
  auto constant = Function("2", nullptr);
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->Evaluate(5), 2);
}

TEST(ParseFormula, ManyArgumentsGiveNull)
{
  // Builds a call with 5001 arguments: 5000 from the loop and the last one with the closing
  // bracket.
  std::string text = "f(";
  for (int i = 0; i < 5000; ++i)
    text += "1,";
  text += "1)";
  EXPECT_EQ(Constant(text.c_str()), nullptr);
  // substr(1) cuts off the "f", so this is the same list behind "min", a known name that takes two
  // arguments. Both an unknown and a known function have to fail on such a list.
  EXPECT_EQ(Function(("min" + text.substr(1)).c_str(), "x"), nullptr);
}

TEST(ParseFormula, CompiledTreeIsIndependentOfTheText)
{
  std::string text = "2*x + 1";
  auto function = Function(text.c_str(), "x");
  // Overwrites the characters in place at the same length, so a pointer kept into the old text
  // would now read question marks.
  text.assign(text.size(), '?');
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Evaluate(3), 7);
  // The clone is evaluated after the original is gone, which works only if it shares no nodes with
  // it: 2 * 4 + 1 = 9.
  std::unique_ptr<IFunction> copy(function->Clone());
  function.reset();
  EXPECT_EQ(copy->Evaluate(4), 9);
}

TEST(ParseFormula, CompilesOnSeveralThreadsDoNotInterfere)
{
  constexpr int kThreads = 4;
  constexpr int kCompiles = 40;
  // The workers only count mismatches; the single check is made on the main thread after they have
  // finished.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
  {
    // t is captured by value because the loop changes it while the thread runs; wrong is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kCompiles; ++i)
      {
        // Called without Quietly, since only one stream capture may be active in the process at a
        // time.
        std::unique_ptr<IFunction> function(ParseFunctionFormula("x * 2 + min(x, 10)", "x"));
        // Each thread gets its own range, 0 to 39, 40 to 79 and so on, so a result leaking in from
        // another thread shows. All values are small whole numbers, which makes the exact
        // comparison sound: 3 gives 6 + 3 = 9 and 50 gives 100 + 10 = 110.
        double const x = t * kCompiles + i;
        if (function == nullptr || function->Evaluate(x) != 2 * x + std::min(x, 10.0))
          ++wrong;
      }
    });
  }
  // Joining comes before wrong is read, and a std::thread destroyed while still joinable would
  // terminate the program.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Nested("sin(", 2, "1", ")") gives "sin(sin(1))"; a depth of 0 gives just the inner text.
std::string Nested(char const* open, int depth, char const* inner, char const* close)
{
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += open;
  text += inner;
  for (int i = 0; i < depth; ++i)
    text += close;
  return text;
}

// Repeated("1+", 3, "1") gives "1+1+1+1": three operators, four operands.
std::string Repeated(char const* piece, int count, char const* tail = "")
{
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text + tail;
}

// Owns its text because most long ones are built at run time. The text is handed on as a C string,
// so a row with an embedded zero byte would be cut short there.
struct HostileCase
{
  char const* mName;
  std::string mText;
};

// Malformed and hostile formulas: each must give null and a message, and nothing else.
std::vector<HostileCase> HostileCases()
{
  // Several rows go just past a limit, others far past it. 65 brackets are one more than the 64
  // that still compile; a chain of 300 powers is too deep a tree though the text is short. The
  // negations alternate with brackets, because "--" would already fail as a syntax error and never
  // reach a limit. Rows made only of stray bytes leave nothing for the parser once those are
  // dropped.
  return {
    {"nesting just over the bound", Nested("(", 65, "1", ")")},
    {"deep nesting", Nested("(", 100000, "1", ")")},
    {"deep unclosed nesting", Repeated("(", 100000)},
    {"deep nested calls", Nested("sin(", 5000, "1", ")")},
    {"deep nested negations", Nested("-(", 5000, "1", ")")},
    {"long operator chain", Repeated("1+", 5000, "1")},
    {"long power chain", Repeated("2^", 300, "1")},
    {"very long text", Repeated("1+", 500000, "1")},
    {"very long name", std::string(1 << 20, 'a')},
    {"very long text of stray bytes", std::string(100000, '@')},
    {"stray bytes only", "\x01\x02\x7f\x80\xfe\xff"},
    {"stray bytes to the bound", std::string(16000, '\x80')},
    {"operator then stray byte", "1 + \x80"},
    {"unbalanced open", "((1)"},
    {"unbalanced close", "(1))"},
    {"close before open", ")("},
    {"lone open", "("},
    {"lone close", ")"},
    {"unclosed call", "f(1"},
    {"unclosed min", "min(1, 2"},
    {"call closed twice", "min(1, 2))"},
    {"empty argument", "min(1,,2)"},
    {"unterminated string", "'abc"},
    {"unterminated date", "#2012"},
    {"bad escape", "'\\q'"},
    {"lone backslash", "\\"},
    {"punctuation", "@#$%"},
    {"conditional operator", "1 ? 2 : 3"},
    {"two numbers", "1 2"},
    {"prefix operators", "--1"},
    {"unary plus", "+1"},
    {"empty text", ""},
    {"whitespace only", " \t\r\n"},
  };
}

TEST(ParseFormula, HostileInputGivesNullAndAMessage)
{
  for (HostileCase const& c : HostileCases())
  {
    // Names the row by its label, as some texts are a million characters long.
    SCOPED_TRACE(c.mName);
    char const* text = c.mText.c_str();
    // Reused for the three entries below; Quietly overwrites it each time, so each check sees only
    // the messages of its own compile.
    std::string messages;
    EXPECT_EQ(Constant(text, &messages), nullptr);
    EXPECT_FALSE(messages.empty());

    EXPECT_EQ(Function(text, "x", &messages), nullptr);
    EXPECT_FALSE(messages.empty());

    // The strictest of the three entries here: it turns unknown names into parameters instead of
    // failing on them. A null result therefore has to come from a limit or from the form of the
    // text, for example the million-letter name.
    std::unique_ptr<TIParametrizedFunction<IFunction>> parametrized(
      Quietly([&] { return ParseParametrizedFunctionFormula(text, "a"); }, &messages));
    EXPECT_EQ(parametrized, nullptr);
    EXPECT_FALSE(messages.empty());
  }
}

TEST(ParseFormula, MessagesAreBoundedPerFormula)
{
  // Without a limit this would write 10,000 messages of some 15,000 characters on average, about
  // 150 million in all; the check below allows 240,000.
  std::string const text(10000, '@');
  std::string messages;
  EXPECT_EQ(Constant(text.c_str(), &messages), nullptr);
  // Each runtime message repeats the formula and the rest of it: without a bound they would grow with its square.
  EXPECT_LT(messages.size(), 12 * 2 * text.size());
  EXPECT_NE(messages.find("further errors not shown"), std::string::npos);
}

TEST(ParseFormula, LongestFormulasWithinTheBoundsCompile)
{
  // 254 operators over names (a PARAM node over an IDENT leaf) make a tree of 256 levels.
  std::string const chain = Repeated("x+", 254, "x");
  auto sum = Function(chain.c_str(), "x");
  ASSERT_NE(sum, nullptr);
  // 254 operators join 255 names, so at x = 2 the sum is 510.
  EXPECT_EQ(sum->Evaluate(2), 510);
  // One more operator adds one more level, 257 in all, and has to be refused. Over names the chain
  // is one operator shorter than over numbers, because a name takes two levels and a number one.
  std::string const longer = "x+" + chain;
  EXPECT_EQ(Function(longer.c_str(), "x"), nullptr);

  // 64 brackets are the most that are accepted; one more is a row of the hostile cases.
  std::string const nested = Nested("(", 64, "x", ")");
  auto inner = Function(nested.c_str(), "x");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Evaluate(2), 2);
}

} // namespace
