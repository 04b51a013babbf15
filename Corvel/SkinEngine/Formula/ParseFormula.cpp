/*
 * Compiles formula text by setting up a short-lived builder for the wanted kind of result and
 * returning what it builds. The plain entries return the builder's tree as it is. The parametrized
 * ones share a helper that also makes the object holding the tree and its parameters.
 */
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

#include <memory>

#include "Corvel/SkinEngine/Formula/TLocalFormulaBuilder.h"
#include "Corvel/SkinEngine/Formula/TParametrizedFunctionFormulaBuilder.h"

namespace Corvel {
namespace Math {

namespace {

// Fills a new parametrized function with the builder; null when the text does not compile.
template <class I, class Builder>
TIParametrizedFunction<I>* BuildParametrized(Builder& builder, char const* text)
{
  std::unique_ptr<TParametrizedFunction<I>> function;
  try
  {
    function = std::make_unique<TParametrizedFunction<I>>();
  }
  catch (...)
  {
    return nullptr;
  }
  // The builder gets the function before Build, so it is there while the tree is walked. The
  // unique_ptr stays the owner and deletes it if the build fails.
  builder.SetParametrizedFunction(function.get());
  I* root = builder.Build(text);
  if (root == nullptr)
    return nullptr;
  function->SetFunction(root);
  return function.release();
}

} // namespace

IConstant* ParseConstantFormula(char const* text)
{
  CConstantFormulaBuilder builder;
  return builder.Build(text);
}

IFunction* ParseFunctionFormula(char const* text, char const* variableName)
{
  CFunctionFormulaBuilder builder(variableName);
  return builder.Build(text);
}

TIParametrizedFunction<IConstant>* ParseParametrizedConstantFormula(char const* text)
{
  TParametrizedFunctionFormulaBuilder<IConstant> builder;
  return BuildParametrized<IConstant>(builder, text);
}

TIParametrizedFunction<IFunction>* ParseParametrizedFunctionFormula(char const* text, char const* variableName)
{
  // The function starts as null and is set by BuildParametrized before it builds.
  CParametrizedFunctionFormulaBuilder builder(nullptr, variableName);
  return BuildParametrized<IFunction>(builder, text);
}

TIParametrizedFunction<IBinaryFunction>* ParseParametrizedBinaryFunctionFormula(char const* text, char const* xName,
                                                                               char const* yName)
{
  CParametrizedBinaryFunctionFormulaBuilder builder(nullptr, xName, yName);
  return BuildParametrized<IBinaryFunction>(builder, text);
}

} // namespace Math
} // namespace Corvel
