/*
 * Drives a script engine through its public calls and checks what comes back: return values, texts
 * collected in a recording log, and numbers read by evaluating expressions. Engine state is
 * covered first, from calls before Init to a second Init, then print, string handling, random
 * numbers, and the wording and routing of messages. Tests on the shared fixture mostly compile a
 * snippet, execute it and read mLog; where a table of rows counts log entries, each row clears the
 * log first. Expected number formats come from snprintf at run time.
 */
#include "Corvel/AngelScriptEngine/CASEngine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AngelScriptEngine/Private/MessageTexts.h"

namespace CASEngineTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;
using AngelScript::asFunctionPtr;
using AngelScript::asTYPEID_DOUBLE;

// Extension names are matched with their case, a null name is refused, and so is enabling the same
// extension twice.
TEST(CASEngineTest, ExtensionsAndASecondInit)
{
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  EXPECT_FALSE(engine.EnableExtension("opengl"));
  EXPECT_FALSE(engine.EnableExtension(nullptr));
  EXPECT_FALSE(engine.EnableExtension("Vulkan"));
  EXPECT_TRUE(engine.EnableExtension("OpenGL"));
  EXPECT_FALSE(engine.EnableExtension("OpenGL"));
  EXPECT_TRUE(engine.IsOpenGLEnabled());

  // A second Init starts over: the extension is off again and can be enabled once more.
  ASSERT_TRUE(engine.Init(nullptr));
  EXPECT_FALSE(engine.IsOpenGLEnabled());
  EXPECT_TRUE(engine.EnableExtension("OpenGL"));
}

// Without a script engine these calls fail by return value alone; nothing reaches the log, whether
// as the sink or as the log passed in. Reset brings the engine back to that state.
TEST(CASEngineTest, LoadAndBuildBeforeInitFailSilently)
{
  CRecordingLog log;
  CASEngine engine;
  engine.SetMessageSink(&log);
  EXPECT_EQ(engine.GetScriptEngine(), nullptr);
  EXPECT_FALSE(engine.LoadScriptCode("main", "void f() {}", &log));
  EXPECT_FALSE(engine.LoadScriptFile("/nonexistent/main.as", &log));
  EXPECT_FALSE(engine.BuildScripts(&log));
  EXPECT_EQ(engine.CreateScript("int x = 1;", &log, nullptr, 0), nullptr);
  EXPECT_FALSE(engine.EnableExtension("OpenGL"));
  EXPECT_EQ(log.GetMessagesCount(), 0) << log.All();

  // After a reset, the same.
  ASSERT_TRUE(engine.Init(nullptr));
  engine.Reset();
  EXPECT_FALSE(engine.LoadScriptCode("main", "void f() {}", &log));
  EXPECT_EQ(log.GetMessagesCount(), 0) << log.All();
}

TEST(CASEngineTest, LibraryBuiltWithNativeCalls)
{
  // The OpenGL binding registers only with native calling conventions.
  EXPECT_EQ(std::string(AngelScript::asGetLibraryOptions()).find("AS_MAX_PORTABILITY"), std::string::npos);
}

// Fixture for tests that run snippets on the base fixture's engine; Printed turns a script
// expression into the text that print gives for it.
class CASEngineScriptTest : public CScriptFixture
{
protected:
  // What print(expression) prints ("?" when the snippet does not finish).
  std::string Printed(std::string const& expression)
  {
    mLog.Clear();
    const std::string snippet = "print(" + expression + ");";
    std::unique_ptr<IASScript> script(mEngine.CreateScript(snippet.c_str(), &mLog, nullptr, 0));
    // Tested in this order because a snippet that did not compile has no script to execute; more
    // or fewer than one printed text gives "?" as well.
    if (script == nullptr || !script->Execute(&mLog) || mLog.Infos().size() != 1)
      return "?";
    return mLog.Infos()[0];
  }
};

// An empty text still makes an entry, with type 2 for information and an empty string.
TEST_F(CASEngineScriptTest, PrintWithASinkAddsInformation)
{
  ASSERT_TRUE(Run("print(\"\"); print(\"a b\");")) << mLog.All();
  ASSERT_EQ(mLog.mEntries.size(), 2u);
  EXPECT_EQ(mLog.mEntries[0], std::make_pair(2, std::string()));
  EXPECT_EQ(mLog.mEntries[1], std::make_pair(2, std::string("a b")));
}

TEST_F(CASEngineScriptTest, PrintWithoutASinkWritesStandardOutput)
{
  std::unique_ptr<IASScript> script(mEngine.CreateScript("print(\"\"); print(\"x\");", nullptr, nullptr, 0));
  ASSERT_NE(script, nullptr);
  ::testing::internal::CaptureStdout();
  // Kept in a variable and checked after the capture ends, because GoogleTest writes its failures
  // to standard output too. The captured text is x alone: print adds no line break.
  const bool finished = script->Execute(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x");
  EXPECT_TRUE(finished);
}

// Strings built from numbers and texts reach print whole, under the sanitizers too.
TEST_F(CASEngineScriptTest, PrintOfBuiltStrings)
{
  ASSERT_TRUE(Build("double a = 1.5;\n")) << mLog.All();
  // Locals of several sizes before the strings put the script's string temporaries at every offset.
  char const* const locals[] = {"", "int8 b = 1;", "int c = 1;", "int8 b = 1; int c = 2;", "double d = 1; int8 b = 1;",
                                "int c = 1; int e = 2; int8 b = 3;"};
  for (char const* prefix : locals)
  {
    mLog.Clear();
    // With s = "x" and 2 appended, s + a gives x21.5. The last text joins l=, 2.5, the first
    // character of s and 2.5 again, hence l=2.5x2.5.
    const std::string snippet = std::string(prefix) +
                                " print(\"a=\" + a + \" b=\" + a + \"\\n\"); string s = \"x\"; s += 2; print(s + a);"
                                " double l = 2.5; print(\"l=\" + l + s.substr(0, 1) + formatFloat(l, \"\", 0, 1));";
    ASSERT_TRUE(Run(snippet.c_str())) << prefix << "\n" << mLog.All();
    ASSERT_EQ(mLog.Infos().size(), 3u) << prefix << "\n" << mLog.All();
    EXPECT_EQ(mLog.Infos()[0], "a=1.5 b=1.5\n") << prefix;
    EXPECT_EQ(mLog.Infos()[1], "x21.5") << prefix;
    EXPECT_EQ(mLog.Infos()[2], "l=2.5x2.5") << prefix;
  }
}

// What snprintf writes for a format and its arguments.
template <typename... TArgs>
std::string CFormat(char const* format, TArgs... args)
{
  // A first call with no buffer returns the length the text needs; one more character holds the
  // terminator that snprintf writes.
  std::vector<char> text(std::snprintf(nullptr, 0, format, args...) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

// Numbers are written as printf writes them with the options' flags (l: '-'), widths and precisions, long
// ones included; strings grow, shrink and combine with their own contents.
TEST_F(CASEngineScriptTest, FormatsAndStringMethods)
{
  // Results, not budgets: a loaded machine may take long over the longer strings.
  mEngine.SetTimeBudgets(30.0, 30.0);
  struct SCase
  {
    std::string mExpression;
    std::string mExpected;
  };
  // The C library supplies the number texts, so infinity and thousands of digits need no literals
  // here. Negative numbers in hexadecimal show all 64 bits: -255 becomes ffffffffffffff01, sixteen
  // digits, and width 20 puts four blanks before it. -1e308 * 10 overflows to minus infinity.
  const std::vector<SCase> cases = {
      {"formatInt(-42, \"\", 0)", CFormat("%lld", -42LL)},
      {"formatInt(-42, \"0\", 8)", CFormat("%08lld", -42LL)},
      {"formatInt(42, \"+0\", 8)", CFormat("%+08lld", 42LL)},
      {"formatInt(42, \" \", 6)", CFormat("% 6lld", 42LL)},
      {"formatInt(42, \"l0\", 6)", CFormat("%-06lld", 42LL)},
      {"formatInt(-255, \"h\", 20)", CFormat("%20llx", -255LL)},
      {"formatInt(255, \"H0\", 5)", CFormat("%05llX", 255LL)},
      {"formatInt(7, \"l\", 3000)", CFormat("%-3000lld", 7LL)},
      {"formatUInt(18446744073709551615, \"0\", 25)", CFormat("%025llu", 18446744073709551615ULL)},
      {"formatFloat(2.5, \"\", 0, 1)", CFormat("%.1f", 2.5)},
      {"formatFloat(-2.5, \"0\", 9, 2)", CFormat("%09.2f", -2.5)},
      {"formatFloat(2.5, \"+l\", 9, 2)", CFormat("%-+9.2f", 2.5)},
      {"formatFloat(1234.5, \"e\", 14, 3)", CFormat("%14.3e", 1234.5)},
      {"formatFloat(-1234.5, \"E0\", 14, 3)", CFormat("%014.3E", -1234.5)},
      {"formatFloat(-1e308 * 10, \"0\", 8, 2)", CFormat("%08.2f", -1e308 * 10)},
      {"formatFloat(1e308, \"\", 0, 0)", CFormat("%.0f", 1e308)},
      {"formatFloat(0.1, \"\", 0, 3000)", CFormat("%.3000f", 0.1)},
      {"formatFloat(-0.1, \"e0\", 5000, 2500)", CFormat("%05000.2500e", -0.1)},
      {"formatFloat(1e-300, \"\", 0, 1200)", CFormat("%.1200f", 1e-300)},
      {"\"abc\" + 1.5 + true", "abc1.5true"},
      {"1.5 + \"abc\"", "1.5abc"},
      {"\"abcdef\".substr(2, 3)", "cde"},
      {"\"abcdef\".substr(4)", "ef"},
      {"join(\"a,bb,,c\".split(\",\"), \"--\")", "a--bb----c"},
  };
  for (SCase const& row : cases)
    EXPECT_EQ(Printed(row.mExpression), row.mExpected) << row.mExpression << "\n" << mLog.All();

  // Changes in place, with a string's own contents as argument.
  ASSERT_TRUE(Build("string g;\n")) << mLog.All();
  // Rows share g and run in order; the last one grows what the row before it left, adef12.5. In
  // the resize row the third character is the 0 that resize added, so codes 0, 122 and 121
  // followed by length 5 read 01221215.
  const SCase changes[] = {
      {"g = \"ab\"; g += g; g += g;", "abababab"},
      {"g = \"ab\"; g = g; g.insert(1, g);", "aabb"},
      {"g = \"\"; g.insert(0, \"xy\");", "xy"},
      {"g = \"ab\"; g.resize(4); g[3] = 122; g.resize(1000000); g.resize(5); g[4] = 121;"
       " g = formatInt(g[2]) + formatInt(g[3]) + formatInt(g[4]) + g.length();",
       "01221215"},
      {"g = \"abcdef\"; g.erase(1, 2); g += 1; g += 2.5;", "adef12.5"},
      {"g.resize(600000); string t = g; t += t; g = \"\" + (t.length() == 1200000 ? 1 : 0) + t.substr(0, 1).length();",
       "11"},
  };
  for (SCase const& row : changes)
  {
    ASSERT_TRUE(Run(row.mExpression.c_str())) << row.mExpression << "\n" << mLog.All();
    EXPECT_EQ(Printed("g"), row.mExpected) << row.mExpression;
  }
}

// Strings wherever scripts keep them, after values of several sizes and through every kind of operation, under
// the sanitizers too: locals, members of script classes, globals, arrays, dictionary keys and values, an any,
// arguments and results of script functions, lines read from a file.
TEST_F(CASEngineScriptTest, StringsWhereverScriptsKeepThem)
{
  CTempTree tree;
  tree.Write("scripts/lines.txt", "first\nsecond\n");
  // Holder mixes one-byte, eight-byte and four-byte members with its strings, and Twice keeps an
  // int8 local, so strings follow values of different sizes. Lines opens its file by bare name,
  // which is why lines.txt is written beside main.as.
  const std::string main =
      tree.Write("scripts/main.as",
                 "class Holder { int8 a = 1; string s = \"m\"; double d = 0.5; int b = 2; string t; }\n"
                 "const string kConstant = \"k\";\n"
                 "int8 gByte = 1;\n"
                 "string gText = \"g\" + 0.25;\n"
                 "string gLiteral = \"l\";\n"
                 "string Twice(string text) { int8 pad = 1; return text + text; }\n"
                 "void Written(string &out text) { text = \"o\" + 1.5; }\n"
                 "string Lines() { file f; f.open(\"lines.txt\", \"r\"); string a = f.readLine(); "
                 "return a + f.readString(3); }\n");
  ASSERT_TRUE(mEngine.LoadScriptFile(main.c_str(), &mLog)) << mLog.All();
  ASSERT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();

  struct SCase
  {
    char const* mSnippet;
    char const* mPrinted;
  };
  // One row traced: abcdef with X inserted at 1 is aXbcdef, without its first character Xbcdef,
  // with Y at the front and cut to five Ybcde. It prints bc, the index 3 of d, false, true, false,
  // 12 and 0.5 without separators.
  const SCase cases[] = {
      {"double d = 2.5; print(\"d=\" + d);", "d=2.5"},
      {"int a = 1; int b = 2; int c = 3; string s = \"x\"; s += 2.5; s = s + a + true; s = 0.5 + s; print(s);",
       "0.5x2.51true"},
      {"int8 a = 1; string s = formatFloat(1.25, \"\", 0, 2) + formatInt(7, \"0\", 3); print(s + s.length());",
       "1.250077"},
      {"int a = 1; string s = \"abcdef\"; s.insert(1, \"X\"); s.erase(0, 1); s[0] = 'Y'; s.resize(5); "
       "print(s.substr(1, 2) + s.findFirst(\"d\") + (s == \"YbcdE\") + (s < \"Z\") + s.isEmpty() + "
       "parseInt(\"12\") + parseFloat(\"0.5\"));",
       "bc3falsetruefalse120.5"},
      {"Holder h; h.t = h.s + h.d; h.t += kConstant; h.t += gText; Holder c = h; print(c.t);", "m0.5kg0.25"},
      {"int8 a = 1; array<string> list = {\"b\", \"a\"}; list.insertLast(\"c\" + 1.5); list.sortAsc(); "
       "print(join(list, \",\") + list.find(\"b\") + \"c1.5,a\".split(\",\")[0]);",
       "a,b,c1.51c1.5"},
      {"int a = 1; dictionary d; d[\"k\" + a] = \"v\" + 2.5; d.set(\"n\", 3); string v = string(d[\"k1\"]); "
       "string w; d.get(\"k1\", w); print(v + w + d.getKeys().length() + d.exists(\"k\" + 1));",
       "v2.5v2.52true"},
      {"int a = 1; string x = \"x\"; array<string> list = {x, kConstant, gLiteral, \"c\"}; list[0] += \"1\"; "
       "array<string> copy = list; copy[1] = \"z\"; print(list[0] + x + list[1] + copy[1] + list[2] + list.length());",
       "x1xkzl4"},
      {"int8 a = 1; any box; box.store(\"s\" + 0.5); string v; box.retrieve(v); print(v);", "s0.5"},
      {"int8 a = 1; string o; Written(o); print(Twice(o) + gByte);", "o1.5o1.51"},
      {"int a = 1; print(Lines());", "first\nsec"},
  };
  for (auto const& row : cases)
  {
    mLog.Clear();
    ASSERT_TRUE(Run(row.mSnippet)) << row.mSnippet << "\n" << mLog.All();
    ASSERT_EQ(mLog.Infos().size(), 1u) << row.mSnippet << "\n" << mLog.All();
    EXPECT_EQ(mLog.Infos()[0], row.mPrinted) << row.mSnippet;
  }

  // Every string's buffer and block is credited when it goes (a dictionary goes with the garbage): runs that
  // make 2.5 MB of strings keep within 8 MB.
  mEngine.SetMemoryBudget(std::size_t(8) << 20);
  mEngine.SetTimeBudgets(10.0, 10.0);
  // CollectGarbage sits in the loop's increment, so a run's dictionary can go before the next run
  // starts. Twenty runs make about 50 MB in total, so strings that were not credited back would
  // exhaust the budget within the first few runs.
  for (int i = 0; i < 20; ++i, mEngine.CollectGarbage())
    ASSERT_TRUE(Run("array<string> list(2000); dictionary d; Holder h; string s; s.resize(100000); "
                    "for (uint i = 0; i < list.length(); i++) "
                    "{ list[i] = s.substr(0, 500) + i; d.set(list[i], list[i] + i); } "
                    "h.t = s + s; print(\"\" + list[1].length());"))
        << i << "\n" << mLog.All();
}

// The first argument can be returned and the second cannot, unless the two are equal. rand(5, 1)
// therefore gives values above 1 and up to 5, which is why its low end is the excluded one.
TEST_F(CASEngineScriptTest, RandomRanges)
{
  struct SCase
  {
    char const* mCode;
    double mLow, mHigh;
    bool mLowIncluded, mHighIncluded;
  };
  const SCase cases[] = {
      {"return rand();", 0.0, 1.0, true, false},
      {"return rand(3, 3);", 3.0, 3.0, true, true},
      {"return rand(5, 1);", 1.0, 5.0, false, true},
      {"return rand(-2, 2);", -2.0, 2.0, true, false},
  };
  for (auto const& row : cases)
  {
    std::unique_ptr<IASScript> script(mEngine.CreateEvalScript(row.mCode, asTYPEID_DOUBLE, &mLog));
    ASSERT_NE(script, nullptr) << row.mCode << "\n" << mLog.All();
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 2000; ++i)
    {
      // Lies outside the ranges in the table, so a value left unwritten fails the low bound.
      double value = -100.0;
      ASSERT_TRUE(script->Evaluate(&value, asTYPEID_DOUBLE, &mLog)) << row.mCode;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
    EXPECT_TRUE(row.mLowIncluded ? lowest >= row.mLow : lowest > row.mLow) << row.mCode << " " << lowest;
    EXPECT_TRUE(row.mHighIncluded ? highest <= row.mHigh : highest < row.mHigh) << row.mCode << " " << highest;
    // Equal bounds leave no spread to measure, so the value itself is compared. Otherwise 2000
    // draws must span more than nine tenths of the range, 3.6 of the 4 between 1 and 5, which
    // rules out a generator stuck in one part.
    if (row.mLow == row.mHigh)
      EXPECT_EQ(lowest, row.mLow) << row.mCode;
    else
      EXPECT_GT(highest - lowest, 0.9 * (row.mHigh - row.mLow)) << row.mCode;
  }
}

TEST_F(CASEngineScriptTest, MessageTexts)
{
  struct SCase
  {
    AngelScript::asEMsgType mType;
    char const* mSection;
    int mRow, mColumn;
    char const* mMessage;
    int mLogType;
    char const* mText;
  };
  // The library's type, place and text stand on the left, the log's type and text on the right.
  // Errors log as 0 and warnings as 1, both with a prefix, and information as 2 without one. An
  // empty section drops the place, whatever row and column say.
  const SCase cases[] = {
      {AngelScript::asMSGTYPE_ERROR, "main.as", 3, 7, "Expected ';'", 0, "Error: Expected ';' in main.as(3:7)"},
      {AngelScript::asMSGTYPE_WARNING, "main.as", 12, 1, "Unused", 1, "Warning: Unused in main.as(12:1)"},
      {AngelScript::asMSGTYPE_INFORMATION, "main.as", 2, 5, "Compiling f", 2, "Compiling f in main.as(2:5)"},
      {AngelScript::asMSGTYPE_ERROR, "", 0, 0, "No section", 0, "Error: No section"},
      {AngelScript::asMSGTYPE_INFORMATION, "", 4, 4, "Plain", 2, "Plain"},
  };
  // WriteMessage takes no log of its own, so a sink must be set for the text to arrive anywhere.
  mEngine.SetMessageSink(&mLog);
  for (auto const& row : cases)
  {
    mLog.Clear();
    mEngine.GetScriptEngine()->WriteMessage(row.mSection, row.mRow, row.mColumn, row.mType, row.mMessage);
    ASSERT_EQ(mLog.mEntries.size(), 1u) << row.mText;
    EXPECT_EQ(mLog.mEntries[0], std::make_pair(row.mLogType, std::string(row.mText)));
  }
  mLog.Clear();
  // A null message is answered with a fixed text, logged as information.
  mEngine.MessageCallback(nullptr);
  ASSERT_EQ(mLog.mEntries.size(), 1u);
  EXPECT_EQ(mLog.mEntries[0], std::make_pair(2, std::string("Unknown Error")));

  // Without a sink in force, nothing is written.
  mEngine.SetMessageSink(nullptr);
  mLog.Clear();
  mEngine.GetScriptEngine()->WriteMessage("main.as", 1, 1, AngelScript::asMSGTYPE_ERROR, "dropped");
  EXPECT_EQ(mLog.GetMessagesCount(), 0);
}

TEST_F(CASEngineScriptTest, CompilerErrorsNameTheirPlace)
{
  EXPECT_FALSE(Build("void f()\n{\n  int x = ;\n}\n", "main.as"));
  const auto errors = mLog.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("Error: ", 0), 0u) << errors[0];
  // The faulty statement is on the third line of the source; the column is left open, as the text
  // searched for ends at the colon.
  EXPECT_NE(errors[0].find(" in main.as(3:"), std::string::npos) << errors[0];
}

// Had either repeat been compiled as well, the build would fail on a function defined twice.
TEST_F(CASEngineScriptTest, SectionsAddedTwiceAreAddedOnce)
{
  CTempTree tree;
  const std::string file = tree.Write("scripts/once.as", "int once() { return 1; }\n");
  EXPECT_TRUE(mEngine.LoadScriptCode("main", "int twice() { return 2; }", &mLog));
  EXPECT_TRUE(mEngine.LoadScriptCode("main", "int twice() { return 2; }", &mLog));
  EXPECT_TRUE(mEngine.LoadScriptFile(file.c_str(), &mLog));
  EXPECT_TRUE(mEngine.LoadScriptFile(file.c_str(), &mLog));
  EXPECT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();
  EXPECT_EQ(EvalInt("twice() + once()"), 3);
}

// A log passed to a call takes over from the default sink for that call: the compile errors go to
// mLog and defaultLog stays empty. A null log, as in the second half, lets print reach the default
// sink.
TEST_F(CASEngineScriptTest, SinkInForceOnlyForTheCall)
{
  CRecordingLog defaultLog;
  mEngine.SetMessageSink(&defaultLog);
  EXPECT_FALSE(mEngine.LoadScriptCode("bad", "void f() { int x = ; }", &mLog) && mEngine.BuildScripts(&mLog));
  EXPECT_FALSE(mLog.Errors().empty());
  EXPECT_TRUE(defaultLog.Errors().empty()) << defaultLog.All();

  std::unique_ptr<IASScript> script(mEngine.CreateScript("print(\"d\");", nullptr, nullptr, 0));
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->Execute(nullptr));
  EXPECT_EQ(defaultLog.Infos(), std::vector<std::string>{"d"});
}

// Raises a script exception from application code.
void RaiseFromApplication()
{
  // A context is active only while a script runs, so this function has to be called from one;
  // elsewhere the pointer would be null.
  AngelScript::asGetActiveContext()->SetException("Raised by the application");
}

TEST_F(CASEngineScriptTest, ExceptionTexts)
{
  ASSERT_TRUE(Build("int zero = 0;\nint divide()\n{\n  return 1 / zero;\n}\n", "main.as")) << mLog.All();
  EXPECT_FALSE(Run("divide();"));
  auto errors = mLog.Errors();
  ASSERT_EQ(errors.size(), 1u) << mLog.All();
  EXPECT_EQ(errors[0].rfind("Exception: Divide by zero in main.as(4:", 0), 0u) << errors[0];

  // Raised by application code, the place is the one the library gives.
  AngelScript::asIScriptEngine* const engine = mEngine.GetScriptEngine();
  // Registered after the module was built but before the Run below compiles the snippet that calls
  // it.
  ASSERT_GE(engine->RegisterGlobalFunction("void raiseFromApplication()", asFUNCTION(RaiseFromApplication),
                                           AngelScript::asCALL_CDECL),
            0);
  mLog.Clear();
  EXPECT_FALSE(Run("raiseFromApplication();"));
  errors = mLog.Errors();
  ASSERT_EQ(errors.size(), 1u) << mLog.All();
  EXPECT_EQ(errors[0].rfind("Exception: Raised by the application", 0), 0u) << errors[0];

  // Without a section, the text alone.
  EXPECT_EQ(Private::ExceptionText("Null pointer access", nullptr, 3, 1), "Exception: Null pointer access");
  EXPECT_EQ(Private::ExceptionText("Null pointer access", "", 3, 1), "Exception: Null pointer access");
  EXPECT_EQ(Private::ExceptionText("Null pointer access", "a.as", 3, 1), "Exception: Null pointer access in a.as(3:1)");
}

} // namespace
} // namespace CASEngineTestUnit
