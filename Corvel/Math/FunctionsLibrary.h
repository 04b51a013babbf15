#pragma once
// The function library: the elementary numeric functions of one and two variables from which every
// function object is built (each is wrapped by one TFunction or TBinaryFunction instance, see TFunction.h),
// and the value helpers of the data model (normalisation and rounding to significant digits).
// All functions are pure: no state, no allocation, callable from any thread, the audio thread included.
// Logical and comparison functions return exactly 1.0 for true and 0.0 for false; logical functions read
// any non-zero argument as true.

namespace Corvel {
namespace Math {
namespace FunctionsLibrary {

// Functions of one variable.
double Identity(double x);
double Negate(double x);
double Square(double x);
double SquareRoot(double x); // square root of max(x, 0): a negative x gives 0
double Exp(double x);
double Log(double x);
double NormExp(double x);  // 2^x - 1
double NormLog(double x);  // log2(x + 1)
double NormExp1(double x); // (11^x - 1) / 10
double NormLog1(double x); // log(10x + 1) / ln 11
double NormExp2(double x); // (101^x - 1) / 100
double NormLog2(double x); // log(100x + 1) / ln 101
double NormExp3(double x); // (1001^x - 1) / 1000
double NormLog3(double x); // log(1000x + 1) / ln 1001
double TodB(double x);     // 20 log10(x), unlimited
double FromdB(double x);   // 10^(x / 20)
double Not(double x);
double Cos(double x);
double Sin(double x);
double Tan(double x);
double Cosh(double x);
double Sinh(double x);
double Tanh(double x);
double Floor(double x);
double Ceil(double x);
double Round(double x); // nearest integer, halves away from zero
double Abs(double x);

// Functions of two variables.
double Average(double x, double y);
double Max(double x, double y); // equal arguments give y
double Min(double x, double y); // equal arguments give y
double Sum(double x, double y);
double Difference(double x, double y);
double Product(double x, double y);
double Power(double x, double y);
double Division(double x, double y); // unguarded: x / 0 follows floating-point rules
double Module(double x, double y);   // length of the vector (x, y)
double Distance(double x, double y); // |x - y|
double Equality(double x, double y);
double NotEqual(double x, double y);
double LowerThan(double x, double y);
double LowerThanEqual(double x, double y);
double GreaterThan(double x, double y);
double GreaterThanEqual(double x, double y);
double And(double x, double y);
double Or(double x, double y);
double Modulo(double x, double y); // remainder of the truncated integer parts, sign of x
double X(double x, double y);
double Y(double x, double y);

} // namespace FunctionsLibrary

// (x - min) / (max - min); x - min when max == min.
double NormalizeValue(double x, double min, double max);
// t * (max - min) + min.
double DenormalizeValue(double t, double min, double max);
// Rounds x to the given number of significant digits; digits below 1 round to the nearest integer with
// halves away from zero. Not-a-number and infinite values are returned as they are.
double RoundToSignificantDigits(int digits, double x);

} // namespace Math
} // namespace Corvel
