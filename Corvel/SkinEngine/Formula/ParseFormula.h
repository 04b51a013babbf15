#pragma once

// Entries that compile formula text. The plain entries give an ordinary tree of function objects; the parametrized
// ones keep every unknown name as a parameter to bind later (TIParametrizedFunction.h). Every result is a new object
// owned by the caller, or null when the text is null or does not compile (a syntax error, a string or date literal,
// an unknown name or function, a call with a wrong number of arguments). Callers report a null result in their own
// words, for instance "Cannot create curve, invalid formula.".
//
// The parser reports lexical and syntax errors on the standard error stream. Formula text is outside input: a text
// longer than 16384 bytes, with more than 64 brackets open at once or whose tree is deeper than 256 levels is refused
// there too, with one message, before it can exhaust the stack.
//
// Compile on the thread that loads the skin; compiles on different threads do not interfere.

#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/SkinEngine/Formula/TIParametrizedFunction.h"

namespace Corvel {
namespace Math {

// A constant formula: numbers, "true", "false", "pi" and the library functions.
IConstant* ParseConstantFormula(char const* text);

// A formula of one variable; callers pass "x" when the element names none. A null name matches no identifier.
IFunction* ParseFunctionFormula(char const* text, char const* variableName);

// As above, with every other name a parameter.
TIParametrizedFunction<IConstant>* ParseParametrizedConstantFormula(char const* text);
TIParametrizedFunction<IFunction>* ParseParametrizedFunctionFormula(char const* text, char const* variableName);
// Variables named xName and yName (callers pass "x" and "y" when the element names none); null names match nothing.
TIParametrizedFunction<IBinaryFunction>* ParseParametrizedBinaryFunctionFormula(char const* text, char const* xName,
                                                                               char const* yName);

} // namespace Math
} // namespace Corvel
