#include "Corvel/SkinEngine/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <memory>

#include "Corvel/SkinEngine/Formula/Private/CFormulaSyntaxTree.h"

using namespace Corvel::Math;
using Corvel::Math::Private::GetNodeChildCount;
using Corvel::Math::Private::GetNodeText;

// An object registered here and then deleted because its node failed stays in its list; that is harmless, since a
// failed node fails the whole compile and the parametrized function is deleted unused.
//
// A call of a library function whose argument fails is not retried as a parameter: it would fail the same way, and
// retrying at every level would build nested arguments exponentially often.

template <class I>
I* TParametrizedFunctionFormulaBuilder<I>::BuildParameter(Node* node)
{
  if (I* known = Base::BuildParameter(node))
    return known;
  char const* name = this->GetParameterName(node);
  if (name == nullptr || *name == 0 || mParametrizedFunction == nullptr)
    return nullptr;
  auto constant = std::make_unique<typename TParametrizedFunction<I>::Constant>(0.0);
  mParametrizedFunction->AddConstantParameter(name, constant.get());
  return constant.release();
}

template <class I>
I* TParametrizedFunctionFormulaBuilder<I>::BuildFunction1(Node* node)
{
  I* known = Base::BuildFunction1(node);
  char const* name = GetNodeText(node);
  if (known != nullptr || this->IsLibraryFunction1(name))
    return known;
  if (name == nullptr || *name == 0 || GetNodeChildCount(node) != 1 || mParametrizedFunction == nullptr)
    return nullptr;
  auto proxy = std::make_unique<CFunctionProxy>();
  mParametrizedFunction->AddFunctionParameter(name, proxy.get());
  return this->BuildUnaryOperation(node, proxy.release());
}

template <class I>
I* TParametrizedFunctionFormulaBuilder<I>::BuildFunction2(Node* node)
{
  I* known = Base::BuildFunction2(node);
  char const* name = GetNodeText(node);
  if (known != nullptr || this->IsLibraryFunction2(name))
    return known;
  if (name == nullptr || *name == 0 || GetNodeChildCount(node) != 2 || mParametrizedFunction == nullptr)
    return nullptr;
  auto proxy = std::make_unique<CBinaryFunctionProxy>();
  mParametrizedFunction->AddBinaryFunctionParameter(name, proxy.get());
  return this->BuildBinaryOperation(node, proxy.release());
}

template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

CParametrizedFunctionFormulaBuilder::CParametrizedFunctionFormulaBuilder(TParametrizedFunction<IFunction>* function,
                                                                         char const* variableName)
  : TParametrizedFunctionFormulaBuilder<IFunction>(function)
{
  SetVariableName(variableName);
}

CParametrizedBinaryFunctionFormulaBuilder::CParametrizedBinaryFunctionFormulaBuilder(
  TParametrizedFunction<IBinaryFunction>* function, char const* xName, char const* yName)
  : TParametrizedFunctionFormulaBuilder<IBinaryFunction>(function)
{
  SetVariableNames(xName, yName);
}
