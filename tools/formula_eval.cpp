// formula_eval: compiles a formula of the skin formula language and prints its value, or "null" when it does not
// compile (the parser's own messages, if any, go to the standard error stream).
//
//   formula_eval [-x VALUE [-v NAME]] [-p NAME=VALUE]... FORMULA
//
//   -x VALUE       compile a formula of one variable and evaluate it at VALUE (otherwise: a constant formula)
//   -v NAME        the variable's name (default "x")
//   -p NAME=VALUE  compile with parameters (every unknown name is one) and bind NAME to VALUE
//
// Exit status: 0 with a value, 1 for null, 2 for a usage error.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Corvel/SkinEngine/Formula/ParseFormula.h"

using namespace Corvel::Math;

namespace {

int Usage()
{
  std::fprintf(stderr, "usage: formula_eval [-x VALUE [-v NAME]] [-p NAME=VALUE]... FORMULA\n");
  return 2;
}

// Whole-text number in the C locale.
bool ParseNumber(char const* text, double& value)
{
  char const* end = text + std::strlen(text);
  auto const result = std::from_chars(text, end, value);
  return *text != 0 && result.ec == std::errc() && result.ptr == end;
}

// The shortest text that reads back as the same double.
std::string FormatNumber(double value)
{
  char buffer[64];
  auto const result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

int Print(bool compiled, double value)
{
  std::printf("%s\n", compiled ? FormatNumber(value).c_str() : "null");
  return compiled ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  bool hasX = false;
  double x = 0.0;
  char const* variable = "x";
  std::vector<std::pair<std::string, double>> parameters;
  char const* formula = nullptr;

  for (int i = 1; i < argc; ++i)
  {
    char const* arg = argv[i];
    bool const hasValue = i + 1 < argc;
    if (std::strcmp(arg, "-x") == 0 && hasValue)
    {
      if (!ParseNumber(argv[++i], x))
        return Usage();
      hasX = true;
    }
    else if (std::strcmp(arg, "-v") == 0 && hasValue)
    {
      variable = argv[++i];
    }
    else if (std::strcmp(arg, "-p") == 0 && hasValue)
    {
      char const* binding = argv[++i];
      char const* equals = std::strchr(binding, '=');
      double value = 0.0;
      if (equals == nullptr || equals == binding || !ParseNumber(equals + 1, value))
        return Usage();
      parameters.emplace_back(std::string(binding, equals), value);
    }
    else if (formula == nullptr && (arg[0] != '-' || arg[1] == 0 || i == argc - 1))
    {
      formula = arg;
    }
    else
    {
      return Usage();
    }
  }
  if (formula == nullptr)
    return Usage();

  if (parameters.empty())
  {
    if (hasX)
    {
      std::unique_ptr<IFunction> function(ParseFunctionFormula(formula, variable));
      return Print(function != nullptr, function ? function->Evaluate(x) : 0.0);
    }
    std::unique_ptr<IConstant> constant(ParseConstantFormula(formula));
    return Print(constant != nullptr, constant ? constant->GetValue() : 0.0);
  }

  auto bindAll = [&](auto& parametrized) {
    for (auto const& [name, value] : parameters)
    {
      if (!parametrized.SetParameter(name.c_str(), value))
        std::fprintf(stderr, "formula_eval: the formula has no parameter \"%s\"\n", name.c_str());
    }
  };
  if (hasX)
  {
    std::unique_ptr<TIParametrizedFunction<IFunction>> function(ParseParametrizedFunctionFormula(formula, variable));
    if (function)
      bindAll(*function);
    return Print(function != nullptr, function ? function->GetFunction()->Evaluate(x) : 0.0);
  }
  std::unique_ptr<TIParametrizedFunction<IConstant>> constant(ParseParametrizedConstantFormula(formula));
  if (constant)
    bindAll(*constant);
  return Print(constant != nullptr, constant ? constant->GetFunction()->GetValue() : 0.0);
}
