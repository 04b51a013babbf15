/*
 * Checks the in-place real and complex transforms against results obtained independently: a direct
 * sum, a plain radix-2 transform in long double, and small cases worked out by hand. Random
 * signals go through Transform, which uses a new TFFT object per call, and RelativeError unpacks
 * the result with Bin before comparing it with the reference. Other tests follow the work area and
 * table that a TFFT object builds on its first Forward and then keeps, through repeated calls,
 * changes of size, copies and direct calls of the free functions. Lengths count doubles, so a
 * complex transform of length n has n / 2 points.
 */
#include "Corvel/Audio/DSP/Algorithm/TFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace TFFTTestUnit {
namespace {

using Corvel::Audio::DSP::Algorithm::ComplexForwardTransform;
using Corvel::Audio::DSP::Algorithm::RealForwardTransform;
using Corvel::Audio::DSP::Algorithm::TFFT;

typedef long double Real;
typedef std::complex<Real> Complex;

const Real kPi = 3.141592653589793238462643383279502884L;

// The generator is seeded explicitly, so a failure can be repeated with the same signal.
std::vector<double> RandomSignal(int n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> distribution(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x)
    v = distribution(generator);
  return x;
}

// X[k] = sum x[j] e^(+2 pi i j k / n), bins 0 .. n/2, by the definition (twiddles from one table).
std::vector<Complex> DirectDFT(std::vector<double> const& x)
{
  const int n = static_cast<int>(x.size());
  std::vector<Complex> twiddles(static_cast<std::size_t>(n));
  // Entry m holds e^(+2 pi i m / n). One turn is enough, because the factor repeats after n steps.
  for (int j = 0; j < n; ++j)
    twiddles[j] = std::polar(Real(1), Real(2) * kPi * Real(j) / Real(n));
  std::vector<Complex> result(static_cast<std::size_t>(n / 2 + 1));
  for (int k = 0; k <= n / 2; ++k)
  {
    // The exponent j * k is reduced modulo n to find its table entry: for n = 8, j = 5 and k = 3,
    // 15 becomes 7. The product is widened before the multiplication so that it cannot overflow an
    // int.
    Complex sum(0, 0);
    for (int j = 0; j < n; ++j)
      sum += Real(x[j]) * twiddles[(static_cast<long long>(j) * k) % n];
    result[k] = sum;
  }
  return result;
}

// A plain iterative radix-2 transform in long double with the same sign, all n bins.
std::vector<Complex> ReferenceFFT(std::vector<Complex> z)
{
  // The length must be a power of two; both the reordering and the doubling stages depend on it.
  const int n = static_cast<int>(z.size());
  // Puts the input in bit-reversed order. j is counted up from its top bit: for n = 8 it runs 4,
  // 2, 6, 1 and so on while i runs 1, 2, 3, 4. Swapping only when i < j keeps a pair from being
  // exchanged twice and so put back.
  for (int i = 1, j = 0; i < n; ++i)
  {
    int bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j)
      std::swap(z[i], z[j]);
  }
  // Each stage joins pairs of neighbouring transforms of length / 2 into one of the full length.
  // The positive angle gives the plus sign in the exponent.
  for (int length = 2; length <= n; length <<= 1)
  {
    const Real angle = Real(2) * kPi / Real(length);
    for (int start = 0; start < n; start += length)
      for (int k = 0; k < length / 2; ++k)
      {
        // The factor is computed afresh for each k instead of by repeated multiplication, so
        // rounding errors do not build up along the stage.
        const Complex w = std::polar(Real(1), angle * Real(k));
        const Complex u = z[start + k];
        const Complex v = z[start + k + length / 2] * w;
        z[start + k] = u + v;
        // Half a turn further on the factor is -w, so the upper half reuses the same product with
        // a minus sign.
        z[start + k + length / 2] = u - v;
      }
  }
  return z;
}

// The bins 0 .. n/2 of the packed real result.
Complex Bin(std::vector<double> const& a, int k)
{
  // For real input, bins 0 and n / 2 have no imaginary part, so the packed form keeps them in a[0]
  // and a[1]. Other bins take a real and imaginary pair from a[2 * k] on.
  const int n = static_cast<int>(a.size());
  if (k == 0)
    return Complex(a[0], 0);
  // This has to be tested before the general case, where k = n / 2 would read a[n], past the end.
  // For n = 2 it serves bin 1.
  if (k == n / 2)
    return Complex(a[1], 0);
  return Complex(a[2 * k], a[2 * k + 1]);
}

// Largest error over the bins relative to the largest magnitude.
double RelativeError(std::vector<double> const& a, std::vector<Complex> const& reference)
{
  // Dividing by the largest magnitude rather than bin by bin keeps a bin that happens to be near
  // zero from dominating the result. An all-zero reference would give 0 / 0, so inputs need some
  // energy.
  Real error = 0;
  Real magnitude = 0;
  for (int k = 0; k < static_cast<int>(a.size()) / 2 + 1; ++k)
  {
    error = std::max(error, std::abs(Bin(a, k) - reference[k]));
    magnitude = std::max(magnitude, std::abs(reference[k]));
  }
  return static_cast<double>(error / magnitude);
}

// The argument is taken by value because Forward overwrites its buffer; the caller's signal stays
// intact for the reference. The new object ensures that no tables from an earlier size are
// involved.
std::vector<double> Transform(std::vector<double> x)
{
  TFFT<double> fft;
  fft.SetCount(static_cast<int>(x.size()));
  fft.Forward(x.data());
  return x;
}

TEST(TFFTTest, AgreesWithDirectDFTUpTo2048)
{
  // The direct sum takes a number of steps quadratic in n; the larger sizes use the fast reference
  // in the next test.
  for (int n = 2; n <= 2048; n *= 2)
  {
    const std::vector<double> x = RandomSignal(n, 100u + static_cast<unsigned>(n));
    EXPECT_LT(RelativeError(Transform(x), DirectDFT(x)), 1e-9) << "n = " << n;
  }
}

TEST(TFFTTest, AgreesWithLongDoubleFFTUpTo65536)
{
  for (int n = 4096; n <= 65536; n *= 2)
  {
    const std::vector<double> x = RandomSignal(n, 7u + static_cast<unsigned>(n));
    std::vector<Complex> z(x.begin(), x.end());
    const std::vector<Complex> reference = ReferenceFFT(z);
    // The reference itself against the definition on a few bins.
    for (int k : {0, 1, 3, n / 8 + 5, n / 2 - 1, n / 2})
    {
      Complex sum(0, 0);
      for (int j = 0; j < n; ++j)
        sum += Real(x[j]) * std::polar(Real(1), Real(2) * kPi * Real((static_cast<long long>(j) * k) % n) / Real(n));
      // An assertion, because comparing the transform with a reference that is itself off would
      // say nothing.
      ASSERT_LT(std::abs(sum - reference[k]), 1e-12L * std::sqrt(Real(n))) << "n = " << n << ", bin " << k;
    }
    EXPECT_LT(RelativeError(Transform(x), reference), 1e-9) << "n = " << n;
  }
}

struct CKnownCase
{
  char const* mName;
  std::vector<double> mInput;
  std::vector<double> mOutput;
};

TEST(TFFTTest, KnownSmallTransforms)
{
  // Outputs are in packed order. For 1, 2, 3, 4: bin 0 is 10, bin 2 is 1 - 2 + 3 - 4 = -2 and goes
  // to entry 1, and bin 1 is 1 + 2i - 3 - 4i = -2 - 2i. With a minus sign in the exponent the last
  // entry would be +2.
  const CKnownCase cases[] = {
      {"two points", {3.0, 5.0}, {8.0, -2.0}},
      {"four points", {1.0, 2.0, 3.0, 4.0}, {10.0, -2.0, -2.0, -2.0}},
      {"four points, x1 = 1", {0.0, 1.0, 0.0, 0.0}, {1.0, -1.0, 0.0, 1.0}},
      {"eight point impulse", {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 1, 0}},
      {"eight point constant", {1, 1, 1, 1, 1, 1, 1, 1}, {8, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (CKnownCase const& c : cases)
  {
    const std::vector<double> result = Transform(c.mInput);
    ASSERT_EQ(result.size(), c.mOutput.size()) << c.mName;
    for (std::size_t i = 0; i < result.size(); ++i)
      EXPECT_NEAR(result[i], c.mOutput[i], 1e-12) << c.mName << ", entry " << i;
  }
}

TEST(TFFTTest, ImpulseAndConstantAtEverySize)
{
  for (int n = 2; n <= 4096; n *= 2)
  {
    std::vector<double> impulse(static_cast<std::size_t>(n), 0.0);
    impulse[0] = 1.0;
    const std::vector<double> a = Transform(impulse);
    for (int k = 0; k < n / 2; ++k)
    {
      EXPECT_NEAR(a[2 * k], 1.0, 1e-12) << "impulse, n = " << n << ", bin " << k;
      // For k = 0 the odd entry is bin n / 2, not an imaginary part. An impulse puts 1 there,
      // which is checked after the loop.
      if (k > 0)
      {
        EXPECT_NEAR(a[2 * k + 1], 0.0, 1e-12) << "impulse, n = " << n << ", bin " << k;
      }
    }
    EXPECT_NEAR(a[1], 1.0, 1e-12) << "impulse, n = " << n;

    const std::vector<double> b = Transform(std::vector<double>(static_cast<std::size_t>(n), 1.0));
    EXPECT_NEAR(b[0], n, 1e-9) << "constant, n = " << n;
    for (int i = 1; i < n; ++i)
      EXPECT_NEAR(b[i], 0.0, 1e-9) << "constant, n = " << n << ", entry " << i;
  }
}

TEST(TFFTTest, SineAndCosineLandOnTheirBinWithThePlusSign)
{
  for (int n : {8, 64, 1024, 8192})
  {
    // Lies strictly between 0 and n / 2 for these sizes, for example 2 for n = 8 and 9 for n = 64,
    // so the bin has an ordinary real and imaginary pair.
    const int k0 = n / 8 + 1;
    std::vector<double> sine(static_cast<std::size_t>(n));
    std::vector<double> cosine(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
    {
      sine[j] = std::sin(2.0 * 3.14159265358979323846 * j * k0 / n);
      cosine[j] = std::cos(2.0 * 3.14159265358979323846 * j * k0 / n);
    }
    const std::vector<double> s = Transform(sine);
    const std::vector<double> c = Transform(cosine);
    for (int i = 0; i < n; ++i)
    {
      // With the plus sign a sine gives +i n / 2 in its bin: for n = 8 and k0 = 2, entry 5 is 4.
      // The opposite sign would give -4. The cosine's 4 is in entry 4.
      EXPECT_NEAR(s[i], i == 2 * k0 + 1 ? n / 2.0 : 0.0, 1e-9 * n) << "sine, n = " << n << ", entry " << i;
      EXPECT_NEAR(c[i], i == 2 * k0 ? n / 2.0 : 0.0, 1e-9 * n) << "cosine, n = " << n << ", entry " << i;
    }
  }
}

TEST(TFFTTest, TablesAreBuiltOnTheFirstTransformAndKept)
{
  TFFT<double> fft;
  EXPECT_EQ(fft.GetCount(), 0);
  fft.SetCount(1024);
  EXPECT_EQ(fft.GetCount(), 1024);
  // SetCount alone leaves the first entry at zero; the first Forward puts a quarter of the length
  // there, 256 for 1024.
  EXPECT_EQ(fft.GetWorkArea()[0], 0);
  std::vector<double> x = RandomSignal(1024, 3u);
  std::vector<double> first = x;
  fft.Forward(first.data());
  EXPECT_EQ(fft.GetWorkArea()[0], 256);
  EXPECT_EQ(fft.GetWorkArea()[1], 256);
  std::vector<double> second = x;
  fft.Forward(second.data());
  // Exact equality: the call that builds the tables and the one that finds them ready must give
  // identical results.
  EXPECT_EQ(first, second);
}

TEST(TFFTTest, NewSizeGivesTheSameResultAsANewObject)
{
  TFFT<double> fft;
  fft.SetCount(4096);
  std::vector<double> warm = RandomSignal(4096, 5u);
  fft.Forward(warm.data());
  // The object is warm from 4096, so the sizes shrink, grow past the first one and shrink again,
  // down to the smallest transform.
  for (int n : {256, 8192, 16, 2})
  {
    fft.SetCount(n);
    std::vector<double> x = RandomSignal(n, 9u);
    std::vector<double> reused = x;
    fft.Forward(reused.data());
    EXPECT_EQ(reused, Transform(x)) << "n = " << n;
  }
  // The loop leaves the source at size 2, which the copy must take over without a SetCount of its
  // own.
  TFFT<double> copy(fft);
  std::vector<double> x = RandomSignal(2, 11u);
  std::vector<double> fromCopy = x;
  copy.Forward(fromCopy.data());
  EXPECT_EQ(fromCopy, Transform(x));
}

// The routine reuses tables built for a larger size: every stage reads the sub-table of its own length.
TEST(TFFTTest, TablesOfALargerSizeServeSmallerOnes)
{
  const int largest = 4096;
  // The caller supplies the storage here: 66 integers and 4096 table values for the largest size.
  // The zeroed ip[0] is the state in which no tables have been built.
  std::vector<int> ip(static_cast<std::size_t>(std::sqrt(static_cast<float>(largest))) + 2, 0);
  std::vector<double> w(static_cast<std::size_t>(largest), 0.0);
  std::vector<double> warm = RandomSignal(largest, 1u);
  RealForwardTransform(largest, warm.data(), ip.data(), w.data());
  ASSERT_EQ(ip[0], largest / 4);
  for (int n = 2; n <= largest; n *= 2)
  {
    const std::vector<double> x = RandomSignal(n, 21u + static_cast<unsigned>(n));
    std::vector<double> a = x;
    RealForwardTransform(n, a.data(), ip.data(), w.data());
    EXPECT_LT(RelativeError(a, DirectDFT(x)), 1e-9) << "n = " << n;
  }
  // Still the value for the largest size, so the smaller transforms in between did not rebuild the
  // tables.
  EXPECT_EQ(ip[0], largest / 4);
}

TEST(TFFTTest, ComplexTransformInNaturalOrder)
{
  for (int n : {4, 8, 16, 32, 64, 128, 512, 2048})
  {
    TFFT<double> tables;
    tables.SetCount(n);
    // The zeros are transformed only to make the object build its tables, which are then copied
    // out for the direct call.
    std::vector<double> warm(static_cast<std::size_t>(n), 0.0);
    tables.Forward(warm.data());
    const std::vector<double> x = RandomSignal(n, 31u + static_cast<unsigned>(n));
    std::vector<Complex> z(static_cast<std::size_t>(n / 2));
    for (int j = 0; j < n / 2; ++j)
      z[j] = Complex(x[2 * j], x[2 * j + 1]);
    // n counts doubles, so the reference has n / 2 points: two for n = 4, 1024 for n = 2048.
    const std::vector<Complex> reference = ReferenceFFT(z);
    std::vector<double> a = x;
    std::vector<int> ip(tables.GetWorkArea(), tables.GetWorkArea() + static_cast<int>(std::sqrt(float(n))) + 2);
    std::vector<double> w(tables.GetTable(), tables.GetTable() + n);
    ComplexForwardTransform(n, a.data(), ip.data(), ip[0], w.data());
    Real error = 0;
    for (int k = 0; k < n / 2; ++k)
      error = std::max(error, std::abs(Complex(a[2 * k], a[2 * k + 1]) - reference[k]));
    EXPECT_LT(static_cast<double>(error), 1e-12 * n) << "n = " << n;
  }
}

TEST(TFFTTest, SizesItCannotTransformLeaveTheDataAlone)
{
  // Zero, one, a negative number and lengths that are not powers of two. The buffer holds three
  // values, so for 12 even a partial transform would run past its end.
  for (int n : {0, 1, 3, 12, -8})
  {
    TFFT<double> fft;
    fft.SetCount(n);
    std::vector<double> x = {1.0, 2.0, 3.0};
    fft.Forward(x.data());
    EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0})) << "n = " << n;
  }
}

} // namespace
} // namespace TFFTTestUnit
