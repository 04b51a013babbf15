#pragma once
// TBinaryFunction<&F>: the function object of a primitive of two variables of the function library
// (FunctionsLibrary.h); Evaluate(x, y) is F(x, y). The same rules as TFunction (TFunction.h): no fields, an
// empty content, a shared instance from GetInstance that others borrow (the shared Average function is the
// default combining function of the combinators), Clone for an object of one's own. It is the one function
// class whose interface is not a virtual base.
//
// The 21 instances and their class identifiers are declared below and registered with the type registry
// for IBinaryFunction when the program is loaded.

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/IBinaryFunction.h"

namespace Corvel {
namespace Math {

template <double (*F)(double, double)>
class TBinaryFunction : public IBinaryFunction
{
public:
  static char const* const kClassID;

  TBinaryFunction() {}

  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  ~TBinaryFunction() override {}
  char const* GetClassID() const override { return kClassID; }
  double Evaluate(double x, double y) const override { return F(x, y); }
  // A new object of this instance, never the shared one.
  IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return true; }

  // The shared instance, built on first use (thread-safe) and destroyed when the program ends.
  static IBinaryFunction const& GetInstance()
  {
    static TBinaryFunction const sInstance;
    return sInstance;
  }
};

// Class identifiers, defined in TBinaryFunction.cpp.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Average>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Max>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Min>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Sum>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Difference>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Product>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Power>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Division>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Module>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Distance>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Equality>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::NotEqual>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::LowerThan>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::GreaterThan>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::And>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Or>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Modulo>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::X>::kClassID;
template <> char const* const TBinaryFunction<&FunctionsLibrary::Y>::kClassID;

} // namespace Math
} // namespace Corvel
