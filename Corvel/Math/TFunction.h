#pragma once
// TFunction<&F>: the function object of a primitive of one variable of the function library
// (FunctionsLibrary.h). It has no fields; Evaluate(x) is F(x). Its content is empty: Serialize writes
// nothing and DeSerialize reads nothing, so a stored primitive is only its typed-pointer envelope.
//
// Every instance has a shared instance (GetInstance) that lives until the program ends, never changes and
// may be used from every thread. Other objects borrow it as their default (ownership mode 0) and Clone it
// when they need one of their own; it is never put into a tree that someone deletes.
//
// The 27 instances and their class identifiers are declared below and registered with the type registry
// for IFunction when the program is loaded.

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

template <double (*F)(double)>
class TFunction : public virtual IFunction
{
public:
  static char const* const kClassID;

  TFunction() {}

  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  ~TFunction() override {}
  char const* GetClassID() const override { return kClassID; }
  double Evaluate(double x) const override { return F(x); }
  // A new object of this instance, never the shared one.
  IFunction* Clone() const override { return new TFunction(); }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return true; }

  // The shared instance, built on first use (thread-safe) and destroyed when the program ends.
  static IFunction const& GetInstance()
  {
    static TFunction const sInstance;
    return sInstance;
  }
};

// Class identifiers, defined in TFunction.cpp.
template <> char const* const TFunction<&FunctionsLibrary::Identity>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Negate>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Square>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::SquareRoot>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Exp>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Log>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormExp>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormLog>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormExp1>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormLog1>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormExp2>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormLog2>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormExp3>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::NormLog3>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::TodB>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::FromdB>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Not>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Cos>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Sin>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Tan>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Cosh>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Sinh>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Tanh>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Floor>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Ceil>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Round>::kClassID;
template <> char const* const TFunction<&FunctionsLibrary::Abs>::kClassID;

} // namespace Math
} // namespace Corvel
