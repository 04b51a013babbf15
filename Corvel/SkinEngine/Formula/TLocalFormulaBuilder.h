#pragma once

// Formula builders: they compile formula text (the language of Formula.g) into a tree of function objects of the
// function library, a constant, a function of one variable or a function of two variables. A compiled formula
// evaluates without any further reference to its text.
//
// Each operator becomes a combination of its two operands through a copy of the operator's primitive, a call such
// as sin(e) a composition, a number a constant of the builder's kind, a variable a copy of Identity (or of X and Y).
// Every combinator owns what it holds, so deleting the root deletes the whole tree; shared primitive instances are
// only ever copied into a tree.
//
// A builder is made for one compile and used once. Every step returns a new object owned by the caller, or null:
// there are no messages (the parser reports lexical and syntax errors on the standard error stream). A node that
// fails deletes whatever was already made for it, so a failed compile leaves nothing behind.
//
// The entries that callers use are in ParseFormula.h.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"

struct ANTLR3_BASE_TREE_struct;

// Walks the syntax tree of a formula into objects of kind I (IConstant, IFunction or IBinaryFunction).
template <class I>
class TLocalFormulaBuilder
{
public:
  using Node = ANTLR3_BASE_TREE_struct;

  virtual ~TLocalFormulaBuilder() = default;

  // Parses the text and builds its tree; null for a null text, a syntax error or any node that does not build.
  I* Build(char const* text);
  // Dispatches on the node's token type.
  I* BuildNode(Node* node);
  // The kind's combination of the node's two operands through function, which it takes over (deleted on failure).
  I* BuildBinaryOperation(Node* node, Corvel::Math::IBinaryFunction* function);

  // A name reference (PARAM node).
  virtual I* BuildParameter(Node* node) = 0;
  // The kind's composition of function over the node's one operand; takes function over (deleted on failure).
  virtual I* BuildUnaryOperation(Node* node, Corvel::Math::IFunction* function) = 0;
  // Calls with one, two and three arguments.
  virtual I* BuildFunction1(Node* node) = 0;
  virtual I* BuildFunction2(Node* node) = 0;
  virtual I* BuildFunction3(Node* node) = 0;

protected:
  // The kind's constant object: CConstant, CConstantFunction or CConstantBinaryFunction.
  static I* MakeConstant(double value);
  // The kind's composition of function over the node's one operand (the common BuildUnaryOperation).
  I* ComposeOperand(Node* node, Corvel::Math::IFunction* function);
  // "pi" as the kind's constant; null for any other name.
  static I* BuildPi(char const* name);
  // Returns the name of a PARAM node (its one child's text), or null when the node is not of that shape.
  static char const* GetParameterName(Node* node);
  // The library's functions of one variable ("sin", "sqrt", ...) and of two ("min", "max") applied to the
  // node's arguments; null for any other name or argument count. The name is looked up before any argument is
  // built, so an unknown name builds nothing.
  I* BuildLibraryFunction1(Node* node);
  I* BuildLibraryFunction2(Node* node);
  // Returns whether the library has a function of one (two) arguments of that name.
  static bool IsLibraryFunction1(char const* name);
  static bool IsLibraryFunction2(char const* name);
};

extern template class TLocalFormulaBuilder<Corvel::Math::IConstant>;
extern template class TLocalFormulaBuilder<Corvel::Math::IFunction>;
extern template class TLocalFormulaBuilder<Corvel::Math::IBinaryFunction>;

// Constants: no variables; "pi" is the only name.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<Corvel::Math::IConstant>
{
public:
  Corvel::Math::IConstant* BuildParameter(Node* node) override;
  Corvel::Math::IConstant* BuildUnaryOperation(Node* node, Corvel::Math::IFunction* function) override;
  Corvel::Math::IConstant* BuildFunction1(Node* node) override;
  Corvel::Math::IConstant* BuildFunction2(Node* node) override;
  Corvel::Math::IConstant* BuildFunction3(Node* node) override;
};

// Functions of one variable, named by the variable name (the empty name matches no identifier).
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Corvel::Math::IFunction>
{
public:
  // A null name gives the empty name.
  explicit CFunctionFormulaBuilder(char const* variableName = "x");

  Corvel::Math::IFunction* BuildParameter(Node* node) override;
  Corvel::Math::IFunction* BuildUnaryOperation(Node* node, Corvel::Math::IFunction* function) override;
  Corvel::Math::IFunction* BuildFunction1(Node* node) override;
  Corvel::Math::IFunction* BuildFunction2(Node* node) override;
  Corvel::Math::IFunction* BuildFunction3(Node* node) override;

  char const* GetVariableName() const { return mVariableName; }
  void SetVariableName(char const* name) { mVariableName = name; }

private:
  Corvel::Core::CCharString mVariableName;
};

// Functions of two variables, "x" and "y" unless named otherwise; when both names are equal the name means the
// first variable.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Corvel::Math::IBinaryFunction>
{
public:
  CBinaryFunctionFormulaBuilder();

  Corvel::Math::IBinaryFunction* BuildParameter(Node* node) override;
  Corvel::Math::IBinaryFunction* BuildUnaryOperation(Node* node, Corvel::Math::IFunction* function) override;
  Corvel::Math::IBinaryFunction* BuildFunction1(Node* node) override;
  Corvel::Math::IBinaryFunction* BuildFunction2(Node* node) override;
  Corvel::Math::IBinaryFunction* BuildFunction3(Node* node) override;

  char const* GetXName() const { return mXName; }
  char const* GetYName() const { return mYName; }
  // A null name gives the empty name.
  void SetVariableNames(char const* xName, char const* yName);

private:
  Corvel::Core::CCharString mXName;
  Corvel::Core::CCharString mYName;
};
