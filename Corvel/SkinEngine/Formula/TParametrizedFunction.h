#pragma once

// TParametrizedFunction<I>: the parametrized function that the parametrized formula builders fill. The parameters
// are objects inside the compiled tree, reached through three maps from a name to the objects made for each of its
// occurrences, in creation order: constants whose value SetParameter sets (CConstant, CConstantFunction or
// CConstantBinaryFunction, after the kind) and proxies whose target it replaces (CFunctionProxy,
// CBinaryFunctionProxy). The maps point into the tree without owning; the root owns every parameter object.
//
// Binding a function name clones the function once: the first proxy of the name owns the copy, the others borrow
// it, and the next binding replaces the copy.

#include <unordered_map>
#include <vector>

#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CFunctionProxy.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/SkinEngine/Formula/TIParametrizedFunction.h"

// The constant class of each kind, whose value a number parameter sets.
template <class I>
struct TParameterConstant;
template <>
struct TParameterConstant<Corvel::Math::IConstant>
{
  using Type = Corvel::Math::CConstant;
};
template <>
struct TParameterConstant<Corvel::Math::IFunction>
{
  using Type = Corvel::Math::CConstantFunction;
};
template <>
struct TParameterConstant<Corvel::Math::IBinaryFunction>
{
  using Type = Corvel::Math::CConstantBinaryFunction;
};

template <class I>
class TParametrizedFunction : public Corvel::Math::TIParametrizedFunction<I>
{
public:
  using Constant = typename TParameterConstant<I>::Type;
  template <class T>
  using ParameterMap = std::unordered_map<Corvel::Core::CCharString, std::vector<T*>,
                                          Corvel::CoreUtilities::CCharStringHash,
                                          Corvel::CoreUtilities::CCharStringEquals>;

  TParametrizedFunction() = default;
  TParametrizedFunction(TParametrizedFunction const&) = delete;
  TParametrizedFunction& operator=(TParametrizedFunction const&) = delete;
  // Frees the maps, then deletes the root and with it every parameter object.
  ~TParametrizedFunction() override;

  I const* GetFunction() const override { return mFunction; }
  bool SetParameter(char const* name, double value) override;
  bool SetParameter(char const* name, Corvel::Math::IFunction const& function) override;
  bool SetParameter(char const* name, Corvel::Math::IBinaryFunction const& function) override;
  Corvel::Containers::IConstValueIterator<char const*>* GetConstantParameterNames() const override;
  Corvel::Containers::IConstValueIterator<char const*>* GetFunctionParameterNames() const override;
  Corvel::Containers::IConstValueIterator<char const*>* GetBinaryFunctionParameterNames() const override;

  // Takes the root, deleting the previous one.
  void SetFunction(I* function);

  // Registers the object made for one occurrence of a parameter name (not empty); the tree being built owns it.
  void AddConstantParameter(char const* name, Constant* constant);
  void AddFunctionParameter(char const* name, Corvel::Math::CFunctionProxy* proxy);
  void AddBinaryFunctionParameter(char const* name, Corvel::Math::CBinaryFunctionProxy* proxy);

private:
  ParameterMap<Constant> mConstantParameters;
  ParameterMap<Corvel::Math::CFunctionProxy> mFunctionParameters;
  ParameterMap<Corvel::Math::CBinaryFunctionProxy> mBinaryFunctionParameters;
  I* mFunction = nullptr;
};

extern template class TParametrizedFunction<Corvel::Math::IConstant>;
extern template class TParametrizedFunction<Corvel::Math::IFunction>;
extern template class TParametrizedFunction<Corvel::Math::IBinaryFunction>;
