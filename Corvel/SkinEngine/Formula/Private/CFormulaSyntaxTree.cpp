/*
 * Parses one formula into a syntax tree and gives null-tolerant access to its nodes. Cheap checks
 * of length and bracket nesting come first; then the character stream, lexer, token stream and
 * parser are made, each reading from the one before; last, the tree's depth is measured. The root
 * is set only when all of this succeeded, so a null root stands for any refusal. The recognizers'
 * error display is replaced by one that limits output, and the original functions are kept in two
 * atomics shared by all threads.
 */
#include "Corvel/SkinEngine/Formula/Private/CFormulaSyntaxTree.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <antlr3.h>

// The generated headers define every token name and EOF as macros: they come last.
#include "Formula/FormulaLexer.h"
#include "Formula/FormulaParser.h"

namespace Corvel::Math::Private {

// The header repeats the token numbers so that its users need not include the generated macros. If
// the grammar is generated again with other numbers, the build stops here instead of nodes being
// taken for the wrong operator.
static_assert(FormulaToken::kParam == PARAM && FormulaToken::kNegate == NEGATE && FormulaToken::kString == STRING);
static_assert(FormulaToken::kOr == OR && FormulaToken::kAnd == AND && FormulaToken::kEquals == EQUALS);
static_assert(FormulaToken::kNotEquals == NOTEQUALS && FormulaToken::kLowerThan == LTH);
static_assert(FormulaToken::kLowerThanEqual == LTEQ && FormulaToken::kGreaterThan == GT);
static_assert(FormulaToken::kGreaterThanEqual == GTEQ && FormulaToken::kPlus == PLUS && FormulaToken::kMinus == MINUS);
static_assert(FormulaToken::kMult == MULT && FormulaToken::kDiv == DIV && FormulaToken::kMod == MOD);
static_assert(FormulaToken::kPow == POW && FormulaToken::kNot == NOT && FormulaToken::kInteger == INTEGER);
static_assert(FormulaToken::kFloat == FLOAT && FormulaToken::kDateTime == DATETIME &&
              FormulaToken::kBoolean == BOOLEAN);
static_assert(FormulaToken::kIdent == IDENT && WS == 30 && T__31 == 31 && T__33 == 33);

namespace {

using DisplayFunction = void (*)(pANTLR3_BASE_RECOGNIZER, pANTLR3_UINT8*);

// The runtime's own display functions, taken from the first lexer and parser (they are the same for every one).
std::atomic<DisplayFunction> gLexerDisplay{nullptr};
std::atomic<DisplayFunction> gParserDisplay{nullptr};

void DisplayBounded(DisplayFunction display, pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
  // reportError has counted this error already.
  ANTLR3_UINT32 const count = recognizer->state->errorCount;
  // Errors 1 to 8 are shown, the 9th prints the note below and later ones print nothing.
  if (count <= kMaxReportedErrors)
  {
    if (display != nullptr) display(recognizer, tokenNames);
  }
  else if (count == kMaxReportedErrors + 1)
  {
    std::fprintf(stderr, "formula: further errors not shown\n");
  }
}

void DisplayLexerError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
  DisplayBounded(gLexerDisplay.load(std::memory_order_relaxed), recognizer, tokenNames);
}

void DisplayParserError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
  DisplayBounded(gParserDisplay.load(std::memory_order_relaxed), recognizer, tokenNames);
}

void BoundDisplay(pANTLR3_BASE_RECOGNIZER recognizer, std::atomic<DisplayFunction>& original, DisplayFunction bounded)
{
  // Without this test, a recognizer already set up would store the bounded function as the
  // original, which would then call itself without end.
  if (recognizer->displayRecognitionError != bounded)
  {
    original.store(recognizer->displayRecognitionError, std::memory_order_relaxed);
    recognizer->displayRecognitionError = bounded;
  }
}

// Returns the largest number of brackets open at once. The recursive parser descends one level per open bracket
// (in strings and dates brackets are counted too, which errs on the safe side: such texts never compile).
int GetBracketNesting(char const* text)
{
  // For "(a)+((b))" depth goes 1, 0, 1, 2, 1, 0 and the result is 2. A ")" with nothing open is
  // ignored, so it cannot hide later brackets.
  int depth = 0;
  int deepest = 0;
  for (char const* c = text; *c != 0; ++c)
  {
    if (*c == '(')
    {
      if (++depth > deepest) deepest = depth;
    }
    else if (*c == ')' && depth > 0)
    {
      --depth;
    }
  }
  return deepest;
}

// Returns the number of levels of the tree, walking it without recursion; stops counting above limit.
int GetTreeDepth(pANTLR3_BASE_TREE root, int limit)
{
  std::vector<std::pair<pANTLR3_BASE_TREE, int>> pending{{root, 1}};
  int deepest = 0;
  while (!pending.empty())
  {
    auto [node, level] = pending.back();
    pending.pop_back();
    if (level > deepest) deepest = level;
    // One level past the limit is enough for the caller to refuse, so the rest of a large tree is
    // not visited.
    if (deepest > limit) break;
    int const count = GetNodeChildCount(node);
    for (int i = 0; i < count; ++i)
      pending.emplace_back(GetNodeChild(node, i), level + 1);
  }
  return deepest;
}

} // namespace

CFormulaSyntaxTree::CFormulaSyntaxTree(char const* text)
{
  std::size_t const length = std::strlen(text);
  if (length > kMaxFormulaLength)
  {
    std::fprintf(stderr, "formula of %zu characters is longer than the limit of %zu characters\n", length,
                 kMaxFormulaLength);
    return;
  }
  if (GetBracketNesting(text) > kMaxFormulaNesting)
  {
    std::fprintf(stderr, "%s : formula has more than %d brackets open at once\n", text, kMaxFormulaNesting);
    return;
  }

  // The text is read in place and also names the stream, which the runtime prints in its messages.
  auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
  // The length was checked above, so it fits the 32-bit size.
  mInput = antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
  // Leaving early here or below still completes the constructor, so the destructor later frees
  // what was made so far.
  if (mInput == nullptr) return;
  mLexer = FormulaLexerNew(mInput);
  if (mLexer == nullptr) return;
  BoundDisplay(mLexer->pLexer->rec, gLexerDisplay, &DisplayLexerError);
  mTokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(mLexer));
  if (mTokens == nullptr) return;
  mParser = FormulaParserNew(mTokens);
  if (mParser == nullptr) return;
  BoundDisplay(mParser->pParser->rec, gParserDisplay, &DisplayParserError);

  FormulaParser_expression_return const result = mParser->expression(mParser);
  // The counts are copied before the tests below, so they can be read even when there is no root.
  mSyntaxErrorCount = static_cast<int>(mParser->pParser->rec->state->errorCount);
  mLexicalErrorCount = static_cast<int>(mLexer->pLexer->rec->state->errorCount);
  if (mSyntaxErrorCount != 0 || result.tree == nullptr) return;
  // The builders walk the tree by recursion, so its depth must be known before the root is given
  // out.
  if (GetTreeDepth(result.tree, kMaxFormulaDepth) > kMaxFormulaDepth)
  {
    std::fprintf(stderr, "%s : formula is nested deeper than %d levels\n", text, kMaxFormulaDepth);
    return;
  }
  mRoot = result.tree;
}

CFormulaSyntaxTree::~CFormulaSyntaxTree()
{
  // The reverse of the order of creation, so nothing is freed while a later object still refers to
  // it. The constructor may have stopped early, hence the null tests.
  if (mParser != nullptr) mParser->free(mParser);
  if (mTokens != nullptr) mTokens->free(mTokens);
  if (mLexer != nullptr) mLexer->free(mLexer);
  if (mInput != nullptr) mInput->close(mInput);
}

int GetNodeType(FormulaNode* node)
{
  // Type 0 is none of the FormulaToken values, so a null node compiles to nothing.
  return node != nullptr ? static_cast<int>(node->getType(node)) : 0;
}

int GetNodeChildCount(FormulaNode* node)
{
  return node != nullptr ? static_cast<int>(node->getChildCount(node)) : 0;
}

FormulaNode* GetNodeChild(FormulaNode* node, int index)
{
  if (node == nullptr || index < 0 || index >= GetNodeChildCount(node)) return nullptr;
  return static_cast<FormulaNode*>(node->getChild(node, static_cast<ANTLR3_UINT32>(index)));
}

char const* GetNodeText(FormulaNode* node)
{
  if (node == nullptr) return nullptr;
  pANTLR3_STRING text = node->getText(node);
  if (text == nullptr || text->chars == nullptr) return nullptr;
  return reinterpret_cast<char const*>(text->chars);
}

} // namespace Corvel::Math::Private
