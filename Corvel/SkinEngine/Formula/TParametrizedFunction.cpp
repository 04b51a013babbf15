/*
 * Lets a compiled formula be re-evaluated with new parameter values or functions without compiling
 * it again. The builders register each parameter object while the tree grows, and SetFunction
 * hands over the root. A later SetParameter looks the name up in the map its argument type selects
 * and changes the objects inside the tree directly. The same name can therefore stand in several
 * maps: f(x)+f has a function f and a constant f, set separately.
 */
#include "Corvel/SkinEngine/Formula/TParametrizedFunction.h"

#include <memory>

#include "Corvel/Containers/TStdConstValueIterator.h"

using namespace Corvel::Math;
using Corvel::Containers::CFirstAdapt;
using Corvel::Containers::IConstValueIterator;
using Corvel::Containers::TStdConstValueIterator;
using Corvel::Core::CCharString;

namespace {

// The iterator gets the map's address, not a copy. A name used several times appears once, in no
// fixed order.
template <class Map>
IConstValueIterator<char const*>* NewNamesIterator(Map const& map)
{
  return new TStdConstValueIterator<char const*, Map, CFirstAdapt>(&map);
}

// Gives the first proxy of the list a copy of function, owned, and the others the same copy, borrowed. Each proxy
// deletes the target it owned before taking the copy.
template <class Proxy, class F>
bool BindProxies(std::vector<Proxy*> const* proxies, F const& function)
{
  if (proxies == nullptr || proxies->empty())
    return false;
  // Cloned before any old target is deleted, so function may be the very object bound now.
  std::unique_ptr<F> copy(function.Clone());
  bool first = true;
  // For f(x)+f(2*x) the first proxy gets flag 1 and the second 0, so the shared copy is deleted
  // once.
  for (Proxy* proxy : *proxies)
  {
    proxy->SetTarget(copy.get(), first ? 1 : 0);
    first = false;
  }
  copy.release();
  return true;
}

// Uses find, not operator[], so asking for an unknown name adds no entry.
template <class Map>
typename Map::mapped_type const* Find(Map const& map, char const* name)
{
  if (name == nullptr)
    return nullptr;
  auto found = map.find(CCharString(name));
  return found != map.end() ? &found->second : nullptr;
}

} // namespace

template <class I>
TParametrizedFunction<I>::~TParametrizedFunction()
{
  mConstantParameters.clear();
  mFunctionParameters.clear();
  mBinaryFunctionParameters.clear();
  delete mFunction;
}

template <class I>
bool TParametrizedFunction<I>::SetParameter(char const* name, double value)
{
  auto const* constants = Find(mConstantParameters, name);
  if (constants == nullptr)
    return false;
  // In a*x+a both constants named a change together.
  for (Constant* constant : *constants)
    constant->SetValue(value);
  return !constants->empty();
}

template <class I>
bool TParametrizedFunction<I>::SetParameter(char const* name, IFunction const& function)
{
  return BindProxies(Find(mFunctionParameters, name), function);
}

template <class I>
bool TParametrizedFunction<I>::SetParameter(char const* name, IBinaryFunction const& function)
{
  return BindProxies(Find(mBinaryFunctionParameters, name), function);
}

template <class I>
IConstValueIterator<char const*>* TParametrizedFunction<I>::GetConstantParameterNames() const
{
  return NewNamesIterator(mConstantParameters);
}

template <class I>
IConstValueIterator<char const*>* TParametrizedFunction<I>::GetFunctionParameterNames() const
{
  return NewNamesIterator(mFunctionParameters);
}

template <class I>
IConstValueIterator<char const*>* TParametrizedFunction<I>::GetBinaryFunctionParameterNames() const
{
  return NewNamesIterator(mBinaryFunctionParameters);
}

template <class I>
void TParametrizedFunction<I>::SetFunction(I* function)
{
  // Passing the current root again must not delete it.
  if (function != mFunction)
    delete mFunction;
  mFunction = function;
}

template <class I>
void TParametrizedFunction<I>::AddConstantParameter(char const* name, Constant* constant)
{
  mConstantParameters[CCharString(name)].push_back(constant);
}

template <class I>
void TParametrizedFunction<I>::AddFunctionParameter(char const* name, CFunctionProxy* proxy)
{
  // Registration order matters: the first proxy under a name becomes the owner in BindProxies.
  mFunctionParameters[CCharString(name)].push_back(proxy);
}

template <class I>
void TParametrizedFunction<I>::AddBinaryFunctionParameter(char const* name, CBinaryFunctionProxy* proxy)
{
  mBinaryFunctionParameters[CCharString(name)].push_back(proxy);
}

// The header declares these instantiations extern, so the member definitions are compiled here.
template class TParametrizedFunction<IConstant>;
template class TParametrizedFunction<IFunction>;
template class TParametrizedFunction<IBinaryFunction>;
