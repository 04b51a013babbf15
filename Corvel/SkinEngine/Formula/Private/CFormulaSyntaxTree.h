#pragma once

// The syntax tree of one formula text, as the generated FormulaLexer and FormulaParser build it on the ANTLR 3 C
// runtime, with read access to its nodes and the token types of the formula vocabulary. Private to the formula
// builders; nothing of the runtime shows here.
//
// Outside input is bounded before the recursive parser and the builders see it: a text longer than
// kMaxFormulaLength, more than kMaxFormulaNesting brackets open at once, or a tree deeper than kMaxFormulaDepth gives
// no tree and one message on the standard error stream, where the runtime reports lexical and syntax errors. The
// runtime's messages are passed on for the first kMaxReportedErrors errors of each recognizer and formula only.

#include <cstddef>

struct ANTLR3_BASE_TREE_struct;
struct ANTLR3_INPUT_STREAM_struct;
struct ANTLR3_COMMON_TOKEN_STREAM_struct;
struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;

namespace Corvel::Math::Private {

using FormulaNode = ANTLR3_BASE_TREE_struct;

// Token types of the formula vocabulary (fixed numbers, see FormulaVocabulary.tokens).
namespace FormulaToken {
constexpr int kParam = 4;
constexpr int kNegate = 5;
constexpr int kString = 6;
constexpr int kOr = 7;
constexpr int kAnd = 8;
constexpr int kEquals = 9;
constexpr int kNotEquals = 10;
constexpr int kLowerThan = 11;
constexpr int kLowerThanEqual = 12;
constexpr int kGreaterThan = 13;
constexpr int kGreaterThanEqual = 14;
constexpr int kPlus = 15;
constexpr int kMinus = 16;
constexpr int kMult = 17;
constexpr int kDiv = 18;
constexpr int kMod = 19;
constexpr int kPow = 20;
constexpr int kNot = 21;
constexpr int kInteger = 22;
constexpr int kFloat = 23;
constexpr int kDateTime = 24;
constexpr int kBoolean = 25;
constexpr int kIdent = 26;
} // namespace FormulaToken

constexpr std::size_t kMaxFormulaLength = 16384;  // bytes of formula text
constexpr int kMaxFormulaNesting = 64;            // brackets open at once
constexpr int kMaxFormulaDepth = 256;             // levels of the syntax tree, the root being level 1
constexpr unsigned kMaxReportedErrors = 8;        // runtime messages per recognizer and formula

class CFormulaSyntaxTree
{
public:
  // Lexes and parses the text (not null; it must outlive this object, which reads it in place).
  explicit CFormulaSyntaxTree(char const* text);
  // Frees the parser, the token stream, the lexer and the character stream, in this order, and with them the tree.
  ~CFormulaSyntaxTree();

  CFormulaSyntaxTree(CFormulaSyntaxTree const&) = delete;
  CFormulaSyntaxTree& operator=(CFormulaSyntaxTree const&) = delete;

  // Returns the root of the tree when the text parsed without syntax error and within the bounds, else null.
  // Lexical errors alone do not fail a parse: the lexer drops what it cannot read.
  FormulaNode* GetRoot() const { return mRoot; }

  // Returns the number of syntax errors the parser counted (0 when the text was refused before parsing).
  int GetSyntaxErrorCount() const { return mSyntaxErrorCount; }
  // Returns the number of lexical errors the lexer counted; each dropped what it could not read.
  int GetLexicalErrorCount() const { return mLexicalErrorCount; }

private:
  ANTLR3_INPUT_STREAM_struct* mInput = nullptr;
  FormulaLexer_Ctx_struct* mLexer = nullptr;
  ANTLR3_COMMON_TOKEN_STREAM_struct* mTokens = nullptr;
  FormulaParser_Ctx_struct* mParser = nullptr;
  FormulaNode* mRoot = nullptr;
  int mSyntaxErrorCount = 0;
  int mLexicalErrorCount = 0;
};

// Node access. A null node has type 0, no children and no text.
int GetNodeType(FormulaNode* node);
int GetNodeChildCount(FormulaNode* node);
FormulaNode* GetNodeChild(FormulaNode* node, int index);
// Returns the node's text as written in the formula (an imaginary token's name for PARAM and NEGATE), or null when
// the node has none. The text lives as long as the tree.
char const* GetNodeText(FormulaNode* node);

} // namespace Corvel::Math::Private
