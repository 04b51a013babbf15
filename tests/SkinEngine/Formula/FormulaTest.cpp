// The formula language: tokens, precedence, associativity and tree shapes of the generated lexer and parser, their
// error counts, and the bounds on outside input.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Corvel/SkinEngine/Formula/Private/CFormulaSyntaxTree.h"

using namespace Corvel::Math::Private;

namespace {

// Renders a tree as "(root child ...)", a leaf as its text.
std::string Render(FormulaNode* node)
{
  // A null text is shown as "<null>", because building a std::string from a null pointer is
  // undefined.
  char const* text = GetNodeText(node);
  std::string out = text != nullptr ? text : "<null>";
  int const count = GetNodeChildCount(node);
  // A node without children gets no brackets, so "((1))" renders as "1" and the empty call "f()"
  // as just "f".
  if (count == 0)
    return out;
  out = "(" + out;
  // Children are rendered in order, one recursive call per tree level: "1+2*3" has "+" at the root
  // with the children "1" and "*", and comes out as "(+ 1 (* 2 3))".
  for (int i = 0; i < count; ++i)
    out += " " + Render(GetNodeChild(node, i));
  return out + ")";
}

struct Parsed
{
  // Held by pointer so that a test can assign a new Parsed over the old one; the old tree goes
  // away with the assignment.
  std::unique_ptr<CFormulaSyntaxTree> mTree;
  std::string mMessages; // what the runtime wrote on the standard error stream
};

// The tree keeps reading from the text, so the text must live as long as the result. Literals do;
// a std::string has to be a named local, not a temporary.
Parsed Parse(char const* text)
{
  // Capturing starts before the constructor runs and ends right after it, so mMessages holds
  // exactly what building this one tree wrote. googletest allows one capture of the stream at a
  // time, so calls to this must not nest or run on several threads.
  testing::internal::CaptureStderr();
  Parsed parsed;
  parsed.mTree = std::make_unique<CFormulaSyntaxTree>(text);
  parsed.mMessages = testing::internal::GetCapturedStderr();
  return parsed;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". The needles used here cannot overlap themselves.
int CountOf(std::string const& text, std::string const& needle)
{
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// One row of the grammar table. A row with a null mTree expects failure, and its mRootType is then
// never read.
struct ParseCase
{
  char const* mText;
  char const* mTree; // null: a syntax error
  // Checked apart from the rendering, since that shows only texts: "=" and "==" render differently
  // but share kEquals.
  int mRootType;
};

namespace T = FormulaToken;

// From loosest to tightest the rows fix this order: or, and, equality, comparison, sum, product,
// power, prefix operator. Binary operators group to the left, even "^", so "2^3^2" is (2^3)^2, and
// "-2^2" negates before it raises. A prefix operator cannot directly follow another: "--x" fails,
// while "-(-x)" and "1--1" parse. A bare name becomes a PARAM node over the name; a call has the
// function name itself as its node and the arguments as children.
ParseCase const kParseCases[] = {
  // Precedence and associativity.
  {"1+2*3", "(+ 1 (* 2 3))", T::kPlus},
  {"(1+2)*3", "(* (+ 1 2) 3)", T::kMult},
  {"2^3^2", "(^ (^ 2 3) 2)", T::kPow},
  {"-2^2", "(^ (NEGATE 2) 2)", T::kPow},
  {"1--1", "(- 1 (NEGATE 1))", T::kMinus},
  {"-(-x)", "(NEGATE (NEGATE (PARAM x)))", T::kNegate},
  {"a - b - c", "(- (- (PARAM a) (PARAM b)) (PARAM c))", T::kMinus},
  {"8 / 4 / 2", "(/ (/ 8 4) 2)", T::kDiv},
  {"1 < 2 < 3", "(< (< 1 2) 3)", T::kLowerThan},
  {"a = b or c", "(or (= (PARAM a) (PARAM b)) (PARAM c))", T::kOr},
  {"a or b and c", "(or (PARAM a) (and (PARAM b) (PARAM c)))", T::kOr},
  {"a and b = c", "(and (PARAM a) (= (PARAM b) (PARAM c)))", T::kAnd},
  {"a = b < c", "(= (PARAM a) (< (PARAM b) (PARAM c)))", T::kEquals},
  {"1+2<3*4", "(< (+ 1 2) (* 3 4))", T::kLowerThan},
  {"2*3^2", "(* 2 (^ 3 2))", T::kMult},
  {"not a and b", "(and (not (PARAM a)) (PARAM b))", T::kAnd},
  {"!x == 0", "(== (! (PARAM x)) 0)", T::kEquals},
  {"((1))", "1", T::kInteger},
  // Operators and their written forms.
  {"a=b", "(= (PARAM a) (PARAM b))", T::kEquals},
  {"a==b", "(== (PARAM a) (PARAM b))", T::kEquals},
  {"a!=b", "(!= (PARAM a) (PARAM b))", T::kNotEquals},
  {"a<>b", "(<> (PARAM a) (PARAM b))", T::kNotEquals},
  {"a<=b", "(<= (PARAM a) (PARAM b))", T::kLowerThanEqual},
  {"a>b", "(> (PARAM a) (PARAM b))", T::kGreaterThan},
  {"a>=b", "(>= (PARAM a) (PARAM b))", T::kGreaterThanEqual},
  {"x||y", "(|| (PARAM x) (PARAM y))", T::kOr},
  {"x or y", "(or (PARAM x) (PARAM y))", T::kOr},
  {"x&&y", "(&& (PARAM x) (PARAM y))", T::kAnd},
  {"7 % 2", "(% 7 2)", T::kMod},
  {"not x", "(not (PARAM x))", T::kNot},
  // Literals.
  {"42", "42", T::kInteger},
  {".5", ".5", T::kFloat},
  {"12.25", "12.25", T::kFloat},
  {"true", "true", T::kBoolean},
  {"false", "false", T::kBoolean},
  {"'it\\'s'", "'it\\'s'", T::kString},
  {"'\\u00e9\\n\\t\\\\'", "'\\u00e9\\n\\t\\\\'", T::kString},
  {"'caf\xC3\xA9'", "'caf\xC3\xA9'", T::kString},
  {"#2012-01-01#", "#2012-01-01#", T::kDateTime},
  {"##", "##", T::kDateTime},
  {"#a\nb#", "#a\nb#", T::kDateTime},
  // Names: keywords only as whole words, lower case.
  {"truex", "(PARAM truex)", T::kParam},
  {"True", "(PARAM True)", T::kParam},
  {"true.x", "(PARAM true.x)", T::kParam},
  {"order or nothing", "(or (PARAM order) (PARAM nothing))", T::kOr},
  {"andx", "(PARAM andx)", T::kParam},
  {"or_", "(PARAM or_)", T::kParam},
  {"NOT", "(PARAM NOT)", T::kParam},
  {"a.b.c", "(PARAM a.b.c)", T::kParam},
  {"$x", "(PARAM $x)", T::kParam},
  {"_1", "(PARAM _1)", T::kParam},
  {"dsp.gain2", "(PARAM dsp.gain2)", T::kParam},
  // Calls.
  {"f (x)", "(f (PARAM x))", T::kIdent},
  {"x (1)", "(x 1)", T::kIdent},
  {"f()", "f", T::kIdent},
  {"min(3, 4)", "(min 3 4)", T::kIdent},
  {"f(1, 2, 3)", "(f 1 2 3)", T::kIdent},
  {"f(g(x), -1)", "(f (g (PARAM x)) (NEGATE 1))", T::kIdent},
  // Whitespace anywhere between tokens.
  {" \t1\r\n+\f2 ", "(+ 1 2)", T::kPlus},
  // Syntax errors.
  {"", nullptr, 0},
  {" \t\n", nullptr, 0},
  {"--1", nullptr, 0},
  {"--x", nullptr, 0},
  {"!!x", nullptr, 0},
  {"-!x", nullptr, 0},
  {"not -x", nullptr, 0},
  {"+1", nullptr, 0},
  {"a<=>b", nullptr, 0},
  {"x OR y", nullptr, 0},
  {"1e3", nullptr, 0},
  {"f(1,)", nullptr, 0},
  {"f(,)", nullptr, 0},
  {"2x", nullptr, 0},
  {"2(3)", nullptr, 0},
  {"x y", nullptr, 0},
  {"1 +", nullptr, 0},
  {"(1", nullptr, 0},
  {"1)", nullptr, 0},
  {"()", nullptr, 0},
  {"1 ? 2 : 3", nullptr, 0},
  {"5.", nullptr, 0},
  {"1.x", nullptr, 0},
};

TEST(FormulaGrammar, ParsesIntoTheExpectedTree)
{
  for (ParseCase const& c : kParseCases)
  {
    // The loop shares one set of checks, so the trace is what tells which formula failed.
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\"");
    Parsed parsed = Parse(c.mText);
    if (c.mTree == nullptr)
    {
      // A syntax error leaves no partial tree behind, not even for "1)", whose beginning is a
      // complete formula.
      EXPECT_EQ(parsed.mTree->GetRoot(), nullptr);
      // Only a lower bound, so the table does not depend on how many errors the parser counts
      // while it recovers.
      EXPECT_GE(parsed.mTree->GetSyntaxErrorCount(), 1);
      EXPECT_FALSE(parsed.mMessages.empty()) << "the runtime reports every syntax error";
    }
    else
    {
      // Fatal because the checks below read the root. It also ends the whole test, so later rows
      // are not run after such a failure.
      ASSERT_NE(parsed.mTree->GetRoot(), nullptr) << parsed.mMessages;
      EXPECT_EQ(parsed.mTree->GetSyntaxErrorCount(), 0);
      EXPECT_EQ(Render(parsed.mTree->GetRoot()), c.mTree);
      EXPECT_EQ(GetNodeType(parsed.mTree->GetRoot()), c.mRootType);
    }
  }
}

TEST(FormulaGrammar, CleanFormulasWriteNoMessage)
{
  // Mixes a call, a string and a date literal. The string and the date would not compile to a
  // value, but this test stops at the grammar, which accepts them.
  Parsed parsed = Parse("sin(x) * 2 + 'a' + #1#");
  ASSERT_NE(parsed.mTree->GetRoot(), nullptr);
  EXPECT_EQ(parsed.mTree->GetLexicalErrorCount(), 0);
  // Compares the whole captured stream, so any stray output during a parse fails here, not just
  // error messages.
  EXPECT_EQ(parsed.mMessages, "");
}

TEST(FormulaGrammar, ImaginaryAndNameNodes)
{
  // Gives (NEGATE (PARAM a)). Neither NEGATE nor PARAM is written in the formula: the parser adds
  // these nodes, and they carry fixed texts of their own.
  Parsed parsed = Parse("-a");
  FormulaNode* root = parsed.mTree->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(GetNodeType(root), FormulaToken::kNegate);
  EXPECT_STREQ(GetNodeText(root), "NEGATE");
  FormulaNode* param = GetNodeChild(root, 0);
  EXPECT_EQ(GetNodeType(param), FormulaToken::kParam);
  EXPECT_STREQ(GetNodeText(param), "PARAM");
  ASSERT_EQ(GetNodeChildCount(param), 1);
  EXPECT_EQ(GetNodeType(GetNodeChild(param, 0)), FormulaToken::kIdent);
  // The node has one child, so 0 is the sole valid index. One past the end and a negative index
  // must both give null.
  EXPECT_EQ(GetNodeChild(param, 1), nullptr);
  EXPECT_EQ(GetNodeChild(param, -1), nullptr);
}

// A row for text the lexer objects to. mTree is set where the remaining tokens still form a
// formula, as in "x;", which is left with "x".
struct LexicalCase
{
  char const* mText;
  char const* mTree; // null: not checked
};

// Characters that start no token are dropped; the tokens around them reach the parser.
LexicalCase const kLexicalCases[] = {
  {"x;", "(PARAM x)"},
  {"1 +\xC8 2", "(+ 1 2)"},
  {"1 +\x7D 2", "(+ 1 2)"},
  {"1\x0B+2", "(+ 1 2)"},
  {"1 \x01+ 2", "(+ 1 2)"},
  {"\"x\"", "(PARAM x)"},
  {"'a\tb'", nullptr},
  {"'\\q'", nullptr},
  {"'\\\"'", nullptr},
  {"'abc", nullptr},
  {"#2012", nullptr},
  {"a | b", nullptr},
  {"a & b", nullptr},
};

TEST(FormulaGrammar, LexicalErrorsAreCountedByTheLexer)
{
  for (LexicalCase const& c : kLexicalCases)
  {
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\"");
    Parsed parsed = Parse(c.mText);
    // Lexical errors have their own counter: "x;" raises it and yet has a root and no syntax
    // errors. A caller who wants to reject such text has to look at this count too.
    EXPECT_GE(parsed.mTree->GetLexicalErrorCount(), 1);
    EXPECT_FALSE(parsed.mMessages.empty());
    if (c.mTree != nullptr)
    {
      ASSERT_NE(parsed.mTree->GetRoot(), nullptr);
      EXPECT_EQ(parsed.mTree->GetSyntaxErrorCount(), 0);
      EXPECT_EQ(Render(parsed.mTree->GetRoot()), c.mTree);
    }
  }
}

TEST(FormulaGrammarBounds, TextLength)
{
  // Exactly kMaxFormulaLength characters: a "1" and spaces for the rest. Spaces add no nodes or
  // brackets, so no other bound can come into play.
  std::string atLimit = "1" + std::string(kMaxFormulaLength - 1, ' ');
  Parsed parsed = Parse(atLimit.c_str());
  ASSERT_NE(parsed.mTree->GetRoot(), nullptr);
  EXPECT_EQ(Render(parsed.mTree->GetRoot()), "1");

  std::string tooLong = atLimit + " ";
  parsed = Parse(tooLong.c_str());
  EXPECT_EQ(parsed.mTree->GetRoot(), nullptr);
  // Ties the failure to the length bound by a piece of its message; rewording that message means
  // changing this check.
  EXPECT_NE(parsed.mMessages.find("longer than"), std::string::npos) << parsed.mMessages;
}

TEST(FormulaGrammarBounds, BracketNesting)
{
  // nested(2) gives "((1))".
  auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  // The tree reads its text in place: each text outlives its parse.
  std::string const deepest = nested(kMaxFormulaNesting);
  Parsed parsed = Parse(deepest.c_str());
  ASSERT_NE(parsed.mTree->GetRoot(), nullptr);
  // Brackets leave no nodes, so even the deepest text is a single leaf. The tree depth bound
  // therefore cannot be what rejects the next text.
  EXPECT_EQ(Render(parsed.mTree->GetRoot()), "1");

  std::string const tooDeep = nested(kMaxFormulaNesting + 1);
  parsed = Parse(tooDeep.c_str());
  EXPECT_EQ(parsed.mTree->GetRoot(), nullptr);
  EXPECT_NE(parsed.mMessages.find("brackets"), std::string::npos) << parsed.mMessages;

  // Closed brackets do not add up.
  std::string sequence;
  // Each group opens half the allowed brackets and closes them again, so 100 groups open 50 times
  // the bound in total but never exceed it at once. The 99 operators between them make a tree of
  // only 100 levels.
  for (int i = 0; i < 100; ++i)
    sequence += (i == 0 ? "" : "+") + nested(kMaxFormulaNesting / 2);
  parsed = Parse(sequence.c_str());
  // The messages can repeat this long formula, so only their first 200 characters go into the
  // failure output.
  EXPECT_NE(parsed.mTree->GetRoot(), nullptr) << parsed.mMessages.substr(0, 200);
}

TEST(FormulaGrammarBounds, TreeDepth)
{
  // n operators in a row make a tree of n + 1 levels.
  auto chain = [](int operators) {
    // chain(2) gives "1+1+1", which is (+ (+ 1 1) 1): three levels, since sums group to the left.
    std::string text = "1";
    for (int i = 0; i < operators; ++i)
      text += "+1";
    return text;
  };
  // One operator fewer than the bound gives a tree of exactly kMaxFormulaDepth levels, the deepest
  // that is accepted.
  std::string const deepest = chain(kMaxFormulaDepth - 1);
  Parsed parsed = Parse(deepest.c_str());
  EXPECT_NE(parsed.mTree->GetRoot(), nullptr);

  std::string const tooDeep = chain(kMaxFormulaDepth);
  parsed = Parse(tooDeep.c_str());
  EXPECT_EQ(parsed.mTree->GetRoot(), nullptr);
  // The text is correct by the grammar, so the error count stays at 0 and only the null root and
  // the message reveal the refusal. A zero count alone does not mean there is a tree.
  EXPECT_EQ(parsed.mTree->GetSyntaxErrorCount(), 0);
  EXPECT_NE(parsed.mMessages.find("deeper than"), std::string::npos) << parsed.mMessages;
}

TEST(FormulaGrammarBounds, RuntimeMessagesPerFormula)
{
  // The 200 stray characters are dropped one by one and leave "1+2", so the formula still parses.
  std::string text = "1" + std::string(200, '@') + "+2";
  Parsed parsed = Parse(text.c_str());
  // The counter goes on past the reporting limit: all 200 errors are counted, though only
  // kMaxReportedErrors of them are written.
  EXPECT_EQ(parsed.mTree->GetLexicalErrorCount(), 200);
  ASSERT_NE(parsed.mTree->GetRoot(), nullptr);
  EXPECT_EQ(Render(parsed.mTree->GetRoot()), "(+ 1 2)");
  EXPECT_EQ(CountOf(parsed.mMessages, "lexer error"), static_cast<int>(kMaxReportedErrors));
  // The notice comes once in place of the rest, not once per suppressed error.
  EXPECT_EQ(CountOf(parsed.mMessages, "further errors not shown"), 1);

  // The bound holds per formula: the next one reports again.
  parsed = Parse("x;");
  // Had the previous formula's 200 errors still counted against the limit, this error would not be
  // shown and the count would be 0.
  EXPECT_EQ(CountOf(parsed.mMessages, "lexer error"), 1);
}

} // namespace
