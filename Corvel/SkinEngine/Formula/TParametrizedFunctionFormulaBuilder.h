#pragma once

// Parametrized formula builders: the plain builders of TLocalFormulaBuilder.h with one change. A name that the
// plain builder does not know becomes a parameter of the TParametrizedFunction being filled: a name without
// arguments a constant of value 0, a call with one argument a CFunctionProxy (the identity until bound), a call with
// two arguments a CBinaryFunctionProxy (the mean of its arguments until bound). Library functions, "pi" and the
// variables keep their meaning; a call with no or three arguments still fails.

#include "Corvel/SkinEngine/Formula/TLocalFormulaBuilder.h"
#include "Corvel/SkinEngine/Formula/TParametrizedFunction.h"

// The plain builder each kind starts from.
template <class I>
struct TPlainFormulaBuilder;
template <>
struct TPlainFormulaBuilder<Corvel::Math::IConstant>
{
  using Type = CConstantFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Corvel::Math::IFunction>
{
  using Type = CFunctionFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Corvel::Math::IBinaryFunction>
{
  using Type = CBinaryFunctionFormulaBuilder;
};

template <class I>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<I>::Type
{
public:
  using Base = typename TPlainFormulaBuilder<I>::Type;
  using Node = typename Base::Node;

  // Parameters go to function (not owned); with null no parameter can be made.
  explicit TParametrizedFunctionFormulaBuilder(TParametrizedFunction<I>* function = nullptr)
    : mParametrizedFunction(function)
  {
  }

  void SetParametrizedFunction(TParametrizedFunction<I>* function) { mParametrizedFunction = function; }

  I* BuildParameter(Node* node) override;
  I* BuildFunction1(Node* node) override;
  I* BuildFunction2(Node* node) override;

private:
  TParametrizedFunction<I>* mParametrizedFunction;
};

extern template class TParametrizedFunctionFormulaBuilder<Corvel::Math::IConstant>;
extern template class TParametrizedFunctionFormulaBuilder<Corvel::Math::IFunction>;
extern template class TParametrizedFunctionFormulaBuilder<Corvel::Math::IBinaryFunction>;

// Functions of one variable with parameters.
class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Corvel::Math::IFunction>
{
public:
  // A null name gives the empty name.
  explicit CParametrizedFunctionFormulaBuilder(TParametrizedFunction<Corvel::Math::IFunction>* function = nullptr,
                                               char const* variableName = "x");
};

// Functions of two variables with parameters.
class CParametrizedBinaryFunctionFormulaBuilder
  : public TParametrizedFunctionFormulaBuilder<Corvel::Math::IBinaryFunction>
{
public:
  // Null names give empty names.
  explicit CParametrizedBinaryFunctionFormulaBuilder(
    TParametrizedFunction<Corvel::Math::IBinaryFunction>* function = nullptr, char const* xName = "x",
    char const* yName = "y");
};
