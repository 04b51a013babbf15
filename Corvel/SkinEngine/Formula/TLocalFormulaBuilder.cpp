/*
 * Compiles a formula by walking its syntax tree from the root down and making objects of the one
 * interface given as template argument. Operands are built first and then joined with a clone of a
 * library function, so the result does not share the library's instances. The template holds the
 * walk and the common steps, the derived builders decide what names and calls mean, and
 * FormulaKind picks the concrete classes. Failure is a null that travels up: each level drops what
 * it has built and returns null too.
 */
#include "Corvel/SkinEngine/Formula/TLocalFormulaBuilder.h"

#include <cstring>
#include <memory>

#include "Corvel/Math/CBinaryFunctionComposition.h"
#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/CConstantComposition.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Math/TNFunctionsCombination.h"
#include "Corvel/SkinEngine/Formula/Private/CFormulaSyntaxTree.h"

using namespace Corvel::Math;
namespace Token = Corvel::Math::Private::FormulaToken;
using Corvel::Math::Private::GetNodeChild;
using Corvel::Math::Private::GetNodeChildCount;
using Corvel::Math::Private::GetNodeText;
using Corvel::Math::Private::GetNodeType;

namespace {

constexpr double kPi = 3.141592653589793;

// The objects each kind of formula is made of.
template <class I>
struct FormulaKind;

template <>
struct FormulaKind<IConstant>
{
  static IConstant* Constant(double value) { return new CConstant(value); }

  // function(operand)
  static IConstant* Compose(std::unique_ptr<IFunction>& function, std::unique_ptr<IConstant>& operand)
  {
    // The parts are released only after the constructor has returned: if new throws, the
    // unique_ptrs still own and free them. The Combine methods keep the same order.
    IConstant* result = new CConstantComposition(function.get(), operand.get(), 1);
    function.release();
    operand.release();
    return result;
  }

  static IConstant* Combine(std::unique_ptr<IConstant>& left, std::unique_ptr<IConstant>& right,
                            std::unique_ptr<IBinaryFunction>& function)
  {
    IConstant* result = new CConstantsCombination(left.get(), right.get(), function.get(), 1);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

template <>
struct FormulaKind<IFunction>
{
  static IFunction* Constant(double value) { return new CConstantFunction(value); }

  // function(operand(x)): the operand is entry 0, applied first.
  static IFunction* Compose(std::unique_ptr<IFunction>& function, std::unique_ptr<IFunction>& operand)
  {
    // For "sqrt(abs(x))" entry 0 is abs(x) and entry 1 is sqrt; with the indexes exchanged the
    // root would be taken before the absolute value.
    auto composition = std::make_unique<CFunctionsComposition>(2, 1);
    composition->SetFunction(0, operand.release());
    composition->SetFunction(1, function.release());
    return composition.release();
  }

  static IFunction* Combine(std::unique_ptr<IFunction>& left, std::unique_ptr<IFunction>& right,
                            std::unique_ptr<IBinaryFunction>& function)
  {
    IFunction* result = new CFunctionsCombination(left.get(), right.get(), function.get(), 1);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

template <>
struct FormulaKind<IBinaryFunction>
{
  static IBinaryFunction* Constant(double value) { return new CConstantBinaryFunction(value); }

  // function(operand(x, y))
  static IBinaryFunction* Compose(std::unique_ptr<IFunction>& function, std::unique_ptr<IBinaryFunction>& operand)
  {
    IBinaryFunction* result = new CBinaryFunctionComposition(function.get(), operand.get(), 1);
    function.release();
    operand.release();
    return result;
  }

  static IBinaryFunction* Combine(std::unique_ptr<IBinaryFunction>& left, std::unique_ptr<IBinaryFunction>& right,
                                  std::unique_ptr<IBinaryFunction>& function)
  {
    // All three arguments have the same type here, so the compiler would not notice a changed
    // order; the function that joins the operands comes last.
    IBinaryFunction* result = new CBinaryFunctionsCombination(left.get(), right.get(), function.get(), 1);
    left.release();
    right.release();
    function.release();
    return result;
  }
};

// Pairs a name in formula text with the getter of a shared instance, which users clone. Storing
// the getter's address means no instance is fetched until its name is used.
struct UnaryEntry
{
  char const* mName;
  IFunction const& (*mInstance)();
};

// Built-in functions of one argument.
UnaryEntry const kUnaryFunctions[] = {
  {"exp", &TFunction<&FunctionsLibrary::Exp>::GetInstance},
  {"log", &TFunction<&FunctionsLibrary::Log>::GetInstance},
  {"cosh", &TFunction<&FunctionsLibrary::Cosh>::GetInstance},
  {"sinh", &TFunction<&FunctionsLibrary::Sinh>::GetInstance},
  {"tanh", &TFunction<&FunctionsLibrary::Tanh>::GetInstance},
  {"sqrt", &TFunction<&FunctionsLibrary::SquareRoot>::GetInstance},
  {"cos", &TFunction<&FunctionsLibrary::Cos>::GetInstance},
  {"sin", &TFunction<&FunctionsLibrary::Sin>::GetInstance},
  {"tan", &TFunction<&FunctionsLibrary::Tan>::GetInstance},
  {"floor", &TFunction<&FunctionsLibrary::Floor>::GetInstance},
  {"ceil", &TFunction<&FunctionsLibrary::Ceil>::GetInstance},
  {"round", &TFunction<&FunctionsLibrary::Round>::GetInstance},
  {"abs", &TFunction<&FunctionsLibrary::Abs>::GetInstance},
};

struct BinaryEntry
{
  int mToken;
  IBinaryFunction const& (*mInstance)();
};

// Operators with two operands.
BinaryEntry const kOperators[] = {
  {Token::kOr, &TBinaryFunction<&FunctionsLibrary::Or>::GetInstance},
  {Token::kAnd, &TBinaryFunction<&FunctionsLibrary::And>::GetInstance},
  {Token::kEquals, &TBinaryFunction<&FunctionsLibrary::Equality>::GetInstance},
  {Token::kNotEquals, &TBinaryFunction<&FunctionsLibrary::NotEqual>::GetInstance},
  {Token::kLowerThan, &TBinaryFunction<&FunctionsLibrary::LowerThan>::GetInstance},
  {Token::kLowerThanEqual, &TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::GetInstance},
  {Token::kGreaterThan, &TBinaryFunction<&FunctionsLibrary::GreaterThan>::GetInstance},
  {Token::kGreaterThanEqual, &TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>::GetInstance},
  {Token::kPlus, &TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance},
  {Token::kMinus, &TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance},
  {Token::kMult, &TBinaryFunction<&FunctionsLibrary::Product>::GetInstance},
  {Token::kDiv, &TBinaryFunction<&FunctionsLibrary::Division>::GetInstance},
  {Token::kMod, &TBinaryFunction<&FunctionsLibrary::Modulo>::GetInstance},
  {Token::kPow, &TBinaryFunction<&FunctionsLibrary::Power>::GetInstance},
};

bool Equal(char const* a, char const* b) { return std::strcmp(a, b) == 0; }

// The match is exact and case-sensitive, so "Sin" is not found. The null test covers nodes without
// text.
UnaryEntry const* FindUnaryFunction(char const* name)
{
  if (name == nullptr)
    return nullptr;
  for (UnaryEntry const& entry : kUnaryFunctions)
  {
    if (Equal(name, entry.mName))
      return &entry;
  }
  return nullptr;
}

IBinaryFunction const* FindBinaryFunction(char const* name)
{
  if (name == nullptr)
    return nullptr;
  if (Equal(name, "min"))
    return &TBinaryFunction<&FunctionsLibrary::Min>::GetInstance();
  if (Equal(name, "max"))
    return &TBinaryFunction<&FunctionsLibrary::Max>::GetInstance();
  return nullptr;
}

} // namespace

template <class I>
I* TLocalFormulaBuilder<I>::Build(char const* text)
{
  if (text == nullptr)
    return nullptr;
  // Callers know null as the one sign of failure, so exceptions from allocation or building are
  // turned into it here.
  try
  {
    // The tree and its node texts die when this block is left, so a builder that keeps a name must
    // copy it.
    Corvel::Math::Private::CFormulaSyntaxTree tree(text);
    Node* root = tree.GetRoot();
    return root != nullptr ? BuildNode(root) : nullptr;
  }
  catch (...)
  {
    return nullptr;
  }
}

// Comes back to itself through the Build methods that compile the children; the tree's limit of
// 256 levels bounds this recursion. For "2+x" the root's type kPlus leads to the operator table,
// and the two children are then compiled as kInteger and kParam.
template <class I>
I* TLocalFormulaBuilder<I>::BuildNode(Node* node)
{
  int const type = GetNodeType(node);
  switch (type)
  {
    case Token::kParam:
      return BuildParameter(node);
    case Token::kNegate:
      // The called method must take over the clone, even when it returns null, as nothing here
      // would delete it.
      return BuildUnaryOperation(node, TFunction<&FunctionsLibrary::Negate>::GetInstance().Clone());
    case Token::kNot:
      return BuildUnaryOperation(node, TFunction<&FunctionsLibrary::Not>::GetInstance().Clone());
    case Token::kInteger:
    case Token::kFloat:
    {
      char const* text = GetNodeText(node);
      double value = 0.0;
      if (text == nullptr || !Corvel::Core::CCharString(text).ToDouble(value))
        return nullptr;
      return MakeConstant(value);
    }
    case Token::kBoolean:
    {
      // There is no separate truth type: the literal becomes the number 1 or 0 and can be used in
      // arithmetic.
      char const* text = GetNodeText(node);
      if (text != nullptr && Equal(text, "true"))
        return MakeConstant(1.0);
      if (text != nullptr && Equal(text, "false"))
        return MakeConstant(0.0);
      return nullptr;
    }
    case Token::kIdent:
      // The number of children is the number of arguments, so "max(x, 2)" goes to BuildFunction2.
      // A call with none or more than three is refused.
      switch (GetNodeChildCount(node))
      {
        case 1:
          return BuildFunction1(node);
        case 2:
          return BuildFunction2(node);
        case 3:
          return BuildFunction3(node);
        default:
          return nullptr;
      }
    default:
      for (BinaryEntry const& entry : kOperators)
      {
        if (entry.mToken == type)
          return BuildBinaryOperation(node, entry.mInstance().Clone());
      }
      // Strings, dates and anything else are never compiled.
      return nullptr;
  }
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildBinaryOperation(Node* node, IBinaryFunction* function)
{
  // Taking ownership first means that each return below frees the function. If the right operand
  // fails, the left one is deleted as well.
  std::unique_ptr<IBinaryFunction> combine(function);
  if (!combine || GetNodeChildCount(node) != 2)
    return nullptr;
  std::unique_ptr<I> left(BuildNode(GetNodeChild(node, 0)));
  if (!left)
    return nullptr;
  std::unique_ptr<I> right(BuildNode(GetNodeChild(node, 1)));
  if (!right)
    return nullptr;
  return FormulaKind<I>::Combine(left, right, combine);
}

// The operands of one tree share an interface, so in a formula of x and y the literal 2 becomes a
// function of two variables that gives 2.
template <class I>
I* TLocalFormulaBuilder<I>::MakeConstant(double value)
{
  return FormulaKind<I>::Constant(value);
}

// Puts a one-argument function around the node's single child and owns function from the start,
// whatever the outcome. In the three plain builders negation, "not" and library calls such as
// "sin(x)" end here.
template <class I>
I* TLocalFormulaBuilder<I>::ComposeOperand(Node* node, IFunction* function)
{
  std::unique_ptr<IFunction> outer(function);
  if (!outer || GetNodeChildCount(node) != 1)
    return nullptr;
  std::unique_ptr<I> operand(BuildNode(GetNodeChild(node, 0)));
  if (!operand)
    return nullptr;
  return FormulaKind<I>::Compose(outer, operand);
}

// Null means that the name is not "pi", so callers can go on to compare it with their variables.
template <class I>
I* TLocalFormulaBuilder<I>::BuildPi(char const* name)
{
  return name != nullptr && Equal(name, "pi") ? MakeConstant(kPi) : nullptr;
}

// A bare name arrives as a PARAM node whose one child holds the name; the node's own text is just
// the token's name.
template <class I>
char const* TLocalFormulaBuilder<I>::GetParameterName(Node* node)
{
  if (GetNodeChildCount(node) != 1)
    return nullptr;
  return GetNodeText(GetNodeChild(node, 0));
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildLibraryFunction1(Node* node)
{
  UnaryEntry const* entry = FindUnaryFunction(GetNodeText(node));
  // Checked before cloning, so a refused call allocates nothing.
  if (entry == nullptr || GetNodeChildCount(node) != 1)
    return nullptr;
  return BuildUnaryOperation(node, entry->mInstance().Clone());
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildLibraryFunction2(Node* node)
{
  IBinaryFunction const* function = FindBinaryFunction(GetNodeText(node));
  if (function == nullptr || GetNodeChildCount(node) != 2)
    return nullptr;
  return BuildBinaryOperation(node, function->Clone());
}

// Answers from the name alone: "sin" counts as a library function whatever number of arguments a
// node gives it.
template <class I>
bool TLocalFormulaBuilder<I>::IsLibraryFunction1(char const* name)
{
  return FindUnaryFunction(name) != nullptr;
}

template <class I>
bool TLocalFormulaBuilder<I>::IsLibraryFunction2(char const* name)
{
  return FindBinaryFunction(name) != nullptr;
}

// The member definitions are in this source file, so other files can link only against the kinds
// instantiated here. A new kind needs a line here and a FormulaKind specialisation.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;

// CConstantFormulaBuilder

IConstant* CConstantFormulaBuilder::BuildParameter(Node* node)
{
  // A constant formula has no variables, so a name other than "pi" makes the whole compile fail.
  return BuildPi(GetParameterName(node));
}

IConstant* CConstantFormulaBuilder::BuildUnaryOperation(Node* node, IFunction* function)
{
  return ComposeOperand(node, function);
}

IConstant* CConstantFormulaBuilder::BuildFunction1(Node* node)
{
  return BuildLibraryFunction1(node);
}

IConstant* CConstantFormulaBuilder::BuildFunction2(Node* node)
{
  return BuildLibraryFunction2(node);
}

// None of the library functions above takes three arguments, so such a call fails the compile.
IConstant* CConstantFormulaBuilder::BuildFunction3(Node*)
{
  return nullptr;
}

// CFunctionFormulaBuilder

CFunctionFormulaBuilder::CFunctionFormulaBuilder(char const* variableName) : mVariableName(variableName) {}

IFunction* CFunctionFormulaBuilder::BuildParameter(Node* node)
{
  char const* name = GetParameterName(node);
  if (name == nullptr)
    return nullptr;
  // "pi" is tested first, so a variable of that name is hidden by the constant.
  if (IFunction* pi = BuildPi(name))
    return pi;
  // The variable becomes the identity function, so "x+1" is the sum of the identity and the
  // constant function 1.
  if (Equal(name, mVariableName))
    return TFunction<&FunctionsLibrary::Identity>::GetInstance().Clone();
  return nullptr;
}

IFunction* CFunctionFormulaBuilder::BuildUnaryOperation(Node* node, IFunction* function)
{
  return ComposeOperand(node, function);
}

IFunction* CFunctionFormulaBuilder::BuildFunction1(Node* node)
{
  return BuildLibraryFunction1(node);
}

IFunction* CFunctionFormulaBuilder::BuildFunction2(Node* node)
{
  return BuildLibraryFunction2(node);
}

IFunction* CFunctionFormulaBuilder::BuildFunction3(Node*)
{
  return nullptr;
}

// CBinaryFunctionFormulaBuilder

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder() : mXName("x"), mYName("y") {}

// Must be called before Build to take effect, as the names are compared while the tree is walked;
// until then they are "x" and "y".
void CBinaryFunctionFormulaBuilder::SetVariableNames(char const* xName, char const* yName)
{
  mXName = xName;
  mYName = yName;
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildParameter(Node* node)
{
  char const* name = GetParameterName(node);
  if (name == nullptr)
    return nullptr;
  if (IBinaryFunction* pi = BuildPi(name))
    return pi;
  // The x name is tested first, so if both names are equal the second variable cannot be reached.
  if (Equal(name, mXName))
    return TBinaryFunction<&FunctionsLibrary::X>::GetInstance().Clone();
  if (Equal(name, mYName))
    return TBinaryFunction<&FunctionsLibrary::Y>::GetInstance().Clone();
  return nullptr;
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildUnaryOperation(Node* node, IFunction* function)
{
  // In "-(x+y)" the operand x+y is built as a function of two variables, and Negate is then put
  // around it.
  return ComposeOperand(node, function);
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildFunction1(Node* node)
{
  return BuildLibraryFunction1(node);
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildFunction2(Node* node)
{
  return BuildLibraryFunction2(node);
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildFunction3(Node*)
{
  return nullptr;
}
