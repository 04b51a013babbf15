// Formulas: the input compiled by every entry (constant, one variable, parametrized of zero, one and two
// variables); what compiles is evaluated, its parameters bound, and written out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvel::Math;
using Corvel::Containers::IConstValueIterator;

// Takes ownership of iterator, so the result of a Get...Names call can be passed straight in. A
// null iterator counts as an empty list and visit is not called.
template <class F>
void ForEachName(IConstValueIterator<char const*>* iterator, F const& visit)
{
  std::unique_ptr<IConstValueIterator<char const*>> names(iterator);
  if (!names)
    return;
  for (names->First(); !names->IsDone(); names->Next())
    visit(names->GetValue());
}

template <class I>
void Bind(TIParametrizedFunction<I>& formula)
{
  // Both constants live until Bind returns, so the evaluation below can use them even if the
  // formula only refers to them.
  const CConstantFunction function(0.5);
  const CConstantBinaryFunction binary(2.0);
  ForEachName(formula.GetConstantParameterNames(), [&](char const* name) { formula.SetParameter(name, 1.5); });
  ForEachName(formula.GetFunctionParameterNames(), [&](char const* name) { formula.SetParameter(name, function); });
  ForEachName(formula.GetBinaryFunctionParameterNames(), [&](char const* name) { formula.SetParameter(name, binary); });
  if (formula.GetFunction() != nullptr)
    CorvelFuzz::Exercise(*formula.GetFunction());
}

} // namespace

// The entries are tried independently: a null result skips its own branch, and the next entry
// still gets the same text. Each result is freed at the end of its if statement.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  char const* const formula = text.c_str();
  if (std::unique_ptr<IConstant> constant{ParseConstantFormula(formula)})
    CorvelFuzz::Exercise(*constant);
  if (std::unique_ptr<IFunction> function{ParseFunctionFormula(formula, "x")})
    CorvelFuzz::Exercise(*function);
  if (std::unique_ptr<TIParametrizedFunction<IConstant>> parametrized{ParseParametrizedConstantFormula(formula)})
    Bind(*parametrized);
  if (std::unique_ptr<TIParametrizedFunction<IFunction>> parametrized{ParseParametrizedFunctionFormula(formula, "x")})
    Bind(*parametrized);
  if (std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> parametrized{
          ParseParametrizedBinaryFunctionFormula(formula, "x", "y")})
    Bind(*parametrized);
  return 0;
}
