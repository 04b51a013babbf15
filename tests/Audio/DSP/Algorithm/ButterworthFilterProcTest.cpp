/*
 * Checks the Butterworth split filters in double precision, from single coefficients up to long
 * sample runs. MakeSplit turns an order and an angle in radians per sample into a low-pass and an
 * all-pass cascade; the low side is the low-pass applied twice, the high side is the all-pass
 * minus that. The response tests evaluate the cascades on the unit circle, while the run tests
 * feed samples through states that the test owns. A state needs its room reserved before a higher
 * order is set, because the order is cut to that room. The scalar reference routine is the
 * yardstick for the fast kernels.
 */
#include "Corvel/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Corvel::Audio::DSP::Algorithm;

typedef std::complex<double> Complex;
const double kPi = 3.14159265358979323846;

// Response of a cascade at the angular frequency omega: each section (b0 + b1 z^-1 + b2 z^-2) /
// (1 - a1 z^-1 - a2 z^-2), then the first-order section when the order is odd.
Complex Response(ButterworthFilterProc<double> const& filter, double omega)
{
  // On the unit circle z^-1 is e^(-j omega), so the transfer function evaluated here gives gain
  // and phase at omega without running any samples.
  const Complex z1 = std::polar(1.0, -omega);
  const Complex z2 = z1 * z1;
  Complex h(1.0, 0.0);
  for (int k = 0; k < filter.GetSectionsCount(); ++k)
  {
    TBiquadCoefficients<double> const& c = filter.GetSection(k);
    // The feedback terms are subtracted in the denominator, which means the stored a1 and a2 are
    // added in the recursion. Flipping the sign here would move the poles and break the
    // comparisons with the closed formulas.
    h *= (c.mB0 + c.mB1 * z1 + c.mB2 * z2) / (1.0 - c.mA1 * z1 - c.mA2 * z2);
  }
  if (filter.IsOdd())
    h *= (filter.GetFirstB0() + filter.GetFirstB1() * z1) / (1.0 - filter.GetFirstA1() * z1);
  return h;
}

// Builds the split for a given order and design angle. The order goes in first because DesignSplit
// receives no order of its own and has to find the section count already set.
TButterworthSplit<double> MakeSplit(int order, double w)
{
  TButterworthSplit<double> split;
  SetSplitOrder(split, order);
  DesignSplit(split, w);
  return split;
}

TEST(ButterworthFilterProcTest, SecondOrderDesignAtAQuarterOfTheRate)
{
  // The bilinear Butterworth low-pass at fs/4: b = (0.2929, 0.5858, 0.2929), denominator 1 + 0.1716 z^-2.
  const TButterworthSplit<double> split = MakeSplit(2, kPi / 2.0);
  ASSERT_EQ(split.mLowPass.GetSectionsCount(), 1);
  TBiquadCoefficients<double> const& lp = split.mLowPass.GetSection(0);
  // At w = pi / 2 the cosine is 0, so a1 vanishes. g is 1 / 1.7071 = 0.5858, half of it is the
  // 0.2929 of b0 and b2, and (0.7071 - 1) * 0.5858 gives a2 = -0.1716, stored negative because the
  // denominator subtracts it.
  const double g = 1.0 / (1.0 + std::sqrt(0.5));
  EXPECT_NEAR(lp.mB0, 0.5 * g, 1e-15);
  EXPECT_NEAR(lp.mB1, g, 1e-15);
  EXPECT_NEAR(lp.mB2, 0.5 * g, 1e-15);
  EXPECT_NEAR(lp.mA1, 0.0, 1e-15);
  EXPECT_NEAR(lp.mA2, (std::sqrt(0.5) - 1.0) * g, 1e-15);
  TBiquadCoefficients<double> const& ap = split.mAllPass.GetSection(0);
  // The all-pass numerator is the low-pass denominator (1, -a1, -a2) in reverse order. Sharing the
  // poles and mirroring the zeros this way is what keeps its gain at 1 for all frequencies.
  EXPECT_DOUBLE_EQ(ap.mB0, -lp.mA2);
  EXPECT_DOUBLE_EQ(ap.mB1, -lp.mA1);
  EXPECT_DOUBLE_EQ(ap.mB2, 1.0);
  EXPECT_DOUBLE_EQ(ap.mA1, lp.mA1);
  EXPECT_DOUBLE_EQ(ap.mA2, lp.mA2);
}

TEST(ButterworthFilterProcTest, OrderSetsSectionsOddFlagAndAngleStep)
{
  ButterworthFilterProc<double> filter;
  // Before an order is set there are no sections, and the angle step is infinite, the limit of pi
  // / order as the order goes to 0.
  EXPECT_TRUE(std::isinf(filter.GetAngleStep()));
  EXPECT_EQ(filter.GetSectionsCount(), 0);
  for (int order = 1; order <= 16; ++order)
  {
    filter.SetOrder(order);
    // Two orders go into one section and an odd order leaves one for the first-order section:
    // order 7 gives 3 sections, the odd flag and a step of pi / 7.
    EXPECT_EQ(filter.GetSectionsCount(), order / 2) << "order " << order;
    EXPECT_EQ(filter.IsOdd(), order % 2 == 1) << "order " << order;
    EXPECT_DOUBLE_EQ(filter.GetAngleStep(), kPi / order) << "order " << order;
    EXPECT_EQ(filter.GetOrder(), order);
  }
}

// For every order the split is a Butterworth low-pass squared and its complement: with r the warped
// frequency ratio tan(omega / 2) / tan(w / 2), |L^2| = 1 / (1 + r^2N), |A - L^2| = 1 / (1 + r^-2N), |A| = 1.
TEST(ButterworthFilterProcTest, SplitSidesAreButterworthSquaresAndSumToAnAllPass)
{
  // A very low, a middle and a high split. At 20 Hz the poles sit close to z = 1, where rounding
  // errors in the coefficients weigh most.
  const double designs[] = {2.0 * kPi * 20.0 / 48000.0, 2.0 * kPi * 1000.0 / 44100.0, 2.0 * kPi * 15000.0 / 48000.0};
  for (int order = 1; order <= 16; ++order)
    for (double w : designs)
    {
      const TButterworthSplit<double> split = MakeSplit(order, w);
      for (double ratio : {0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 8.0})
      {
        // Inverts the bilinear warping, so that tan(omega / 2) is exactly ratio times tan(w / 2).
        // A ratio of 1 gives omega = w, and since atan stays below pi / 2, even a ratio of 8 lands
        // below Nyquist.
        const double omega = 2.0 * std::atan(ratio * std::tan(w / 2.0));
        const Complex l = Response(split.mLowPass, omega);
        const Complex a = Response(split.mAllPass, omega);
        // For ratio 2 and order 2 this is 2^4 = 16, so the low side must have a gain of 1 / 17 =
        // 0.059 and the high side 16 / 17 = 0.941.
        const double r2n = std::pow(ratio, 2.0 * order);
        EXPECT_NEAR(std::abs(l * l), 1.0 / (1.0 + r2n), 1e-9) << "order " << order << ", w " << w << ", r " << ratio;
        EXPECT_NEAR(std::abs(a - l * l), 1.0 / (1.0 + 1.0 / r2n), 1e-9)
            << "order " << order << ", w " << w << ", r " << ratio;
        EXPECT_NEAR(std::abs(a), 1.0, 1e-10) << "order " << order << ", w " << w << ", r " << ratio;
      }
      // At the split both sides stand at 0.5 (-6.02 dB).
      const Complex l = Response(split.mLowPass, w);
      const Complex a = Response(split.mAllPass, w);
      // The low-pass alone is at 1 / sqrt(2) here; squared it is 0.5, and 20 log10(0.5) is -6.0206
      // dB.
      EXPECT_NEAR(20.0 * std::log10(std::abs(l * l)), -6.0206, 1e-4) << "order " << order << ", w " << w;
      EXPECT_NEAR(20.0 * std::log10(std::abs(a - l * l)), -6.0206, 1e-4) << "order " << order << ", w " << w;
    }
}

// Biquad 1 - a1 z^-1 - a2 z^-2 is stable when |a2| < 1 and |a1| < 1 - a2; first order when |a1| < 1.
void ExpectStable(ButterworthFilterProc<double> const& filter, char const* what)
{
  for (int k = 0; k < filter.GetSectionsCount(); ++k)
  {
    TBiquadCoefficients<double> const& c = filter.GetSection(k);
    // A failed ASSERT leaves just this helper, not the calling test, so the caller goes on with
    // its next filter. Finite values are required first because the bounds below say nothing
    // useful about a NaN.
    ASSERT_TRUE(std::isfinite(c.mB0) && std::isfinite(c.mA1) && std::isfinite(c.mA2)) << what;
    EXPECT_LT(std::fabs(c.mA2), 1.0) << what << ", section " << k;
    // With the bound on a2 this is the stability triangle: both poles lie inside the unit circle
    // exactly when both conditions hold.
    EXPECT_LT(std::fabs(c.mA1), 1.0 - c.mA2) << what << ", section " << k;
  }
  if (filter.IsOdd())
  {
    EXPECT_LT(std::fabs(filter.GetFirstA1()), 1.0) << what;
  }
}

TEST(ButterworthFilterProcTest, DesignFrequencyStaysBelowNyquist)
{
  struct CCase
  {
    char const* mName;
    double mW;
    bool mDecays;  // near Nyquist the slowest pole dies within the run; near 0 Hz it takes far longer
  };
  // The angles are radians per sample. 22000 Hz at 44100 Hz is 3.134, just under pi, while the
  // same frequency at 32000 Hz is 4.320 and at 8000 Hz is 17.28, both past Nyquist. The design has
  // to turn these, and the zero, negative and NaN angles, into stable filters.
  const CCase cases[] = {
      {"22000 Hz at 44100 Hz", 2.0 * kPi * 22000.0 / 44100.0, true},
      {"exactly Nyquist", kPi, true},
      {"22000 Hz at 32000 Hz", 2.0 * kPi * 22000.0 / 32000.0, true},
      {"22000 Hz at 8000 Hz", 2.0 * kPi * 22000.0 / 8000.0, true},
      {"zero (sample rate 0)", 0.0, false},
      {"negative", -1.0, false},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (CCase const& c : cases)
  {
    for (int order = 1; order <= 16; ++order)
    {
      const TButterworthSplit<double> split = MakeSplit(order, c.mW);
      ExpectStable(split.mLowPass, c.mName);
      ExpectStable(split.mAllPass, c.mName);
    }
    // The sample runs are long, so they take a selection of orders: first-order section alone,
    // sections alone, and both together, at the small and the large end.
    for (int order : {1, 2, 3, 8, 15, 16})
    {
      const TButterworthSplit<double> split = MakeSplit(order, c.mW);
      TBiquadCascadeState<double> l1, l2, a;
      for (TBiquadCascadeState<double>* state : {&l1, &l2, &a})
      {
        // Room comes first: SetOrder cuts an order that does not fit the reserved sections, and
        // the state would then have fewer sections than the filter.
        state->Reserve(16);
        state->SetOrder(order);
      }
      double peak = 0.0;
      double last = 0.0;
      for (int i = 0; i < 20000; ++i)
      {
        double low = 0.0, high = 0.0;
        ProcessSplitSampleReference(split, l1, l2, a, i == 0 ? 1.0 : 0.0, low, high);
        // The magnitudes are added so that two large sides of opposite sign cannot cancel and hide
        // a growing filter.
        peak = std::max(peak, std::fabs(low) + std::fabs(high));
        last = std::fabs(low) + std::fabs(high);
      }
      EXPECT_LT(peak, 10.0) << c.mName << ", order " << order;
      if (c.mDecays)
      {
        EXPECT_LT(last, 1e-9) << c.mName << ", order " << order;
      }
    }
  }
  // An angle inside the range must come back unchanged to the last digit, so ordinary designs are
  // not shifted. 4.0 lies above pi and -4.0 below zero, and they land on the upper and lower
  // limit.
  EXPECT_DOUBLE_EQ(LimitSplitAngle(2.0 * kPi * 1000.0 / 48000.0), 2.0 * kPi * 1000.0 / 48000.0);
  EXPECT_DOUBLE_EQ(LimitSplitAngle(4.0), kMaxSplitAngle);
  EXPECT_DOUBLE_EQ(LimitSplitAngle(-4.0), kMinSplitAngle);
}

TEST(ButterworthFilterProcTest, FirstOrderLowPassImpulseResponse)
{
  const double w = 0.3;
  const TButterworthSplit<double> split = MakeSplit(1, w);
  // With tan(w / 2) = s / (1 + c), the bilinear first-order low-pass has b0 = b1 = s * h and a1 =
  // (c - s + 1) * h. For w = 0.3 that is 0.1313 and 0.7374, so the impulse response starts 0.1313,
  // 0.2281.
  const double s = std::sin(w), c = std::cos(w), h = 1.0 / (s + c + 1.0);
  TBiquadCascadeState<double> state;
  // Order 1 has no second-order sections, so this state works without a Reserve call.
  state.SetOrder(1);
  double y1 = 0.0, x1 = 0.0;
  for (int i = 0; i < 20; ++i)
  {
    const double x = i == 0 ? 1.0 : 0.0;
    const double expected = s * h * x + s * h * x1 + (c - s + 1.0) * h * y1;
    double sample = x;
    split.mLowPass.ProcessSample(state, sample);
    EXPECT_DOUBLE_EQ(sample, expected) << "sample " << i;
    x1 = x;
    // The recursion continues from the expected value and not from the filter's output, so an
    // error in the filter cannot carry over into the expectation.
    y1 = expected;
  }
}

TEST(ButterworthFilterProcTest, StateOrderChangesKeepOrZeroAsTheRulesSay)
{
  TBiquadCascadeState<double> state;
  state.Reserve(16);
  state.SetOrder(4);
  // Different markers per slot show which values survive a change of order and which are reset.
  state.GetSections()[0].mY1 = 1.0;
  state.GetSections()[1].mY1 = 2.0;
  state.mX1 = 7.0;
  state.mY1 = 8.0;
  state.SetOrder(5);  // higher and odd: first-order state zeroed, sections kept
  EXPECT_EQ(state.GetSectionsCount(), 2);
  EXPECT_EQ(state.GetSections()[1].mY1, 2.0);
  EXPECT_EQ(state.mY1, 0.0);
  state.mY1 = 3.0;
  state.SetOrder(3);  // lower: kept
  EXPECT_EQ(state.mY1, 3.0);
  EXPECT_EQ(state.GetSectionsCount(), 1);
  state.SetOrder(5);  // higher and odd again: zeroed; the re-added section starts at 0
  EXPECT_EQ(state.mY1, 0.0);
  // Section 0 stayed in use through the drop to order 3 and keeps its marker, whereas section 1
  // left and came back, so its old 2.0 must be gone.
  EXPECT_EQ(state.GetSections()[0].mY1, 1.0);
  EXPECT_EQ(state.GetSections()[1].mY1, 0.0);
  state.mY1 = 4.0;
  state.SetOrder(4);  // even: first-order state left as it was
  EXPECT_EQ(state.mY1, 4.0);
  EXPECT_EQ(state.GetOrder(), 4);
  state.SetOrder(40);  // beyond the reserved room: cut to it
  // Reserve(16) gives room for 16 / 2 = 8 sections.
  EXPECT_EQ(state.GetSectionsCount(), 8);
}

// The crossover's split state (paired sections, paired first-order state, second low-pass pass) follows
// the cascade state's order rules, checked on all three and on a plain cascade state: sections that stay
// keep their state, sections (re-)added start at 0, the first-order state is zeroed only for an odd order
// higher than the previous one, orders beyond the reserved room are cut to it.
TEST(ButterworthFilterProcTest, SplitStateOrderChangesFollowTheCascadeRules)
{
  // One order change and its expected outcome. The steps build on each other, because whether the
  // first-order state is zeroed depends on the order before.
  struct CStep
  {
    int mOrder;
    int mExpectedOrder;
    int mSections;
    bool mFirstOrderZeroed;
  };
  // Order 40 becomes 17: the 8 reserved sections plus the first-order section. It is odd and above
  // the previous 4, so the first-order state is zeroed; asking for 17 again is not higher and
  // keeps it. A negative order becomes 0.
  const CStep steps[] = {
      {4, 4, 2, false},  {5, 5, 2, true},   {3, 3, 1, false}, {5, 5, 2, true}, {4, 4, 2, false},
      {40, 17, 8, true}, {17, 17, 8, false}, {1, 1, 0, false}, {2, 2, 1, false}, {-3, 0, 0, false},
  };
  constexpr int kReservedSections = 8;
  CButterworthSplitState split;
  split.Reserve(16);
  TBiquadCascadeState<double> cascade;
  cascade.Reserve(16);
  int previousSections = 0;
  for (CStep const& step : steps)
  {
    // Every slot of the reserved room marked, in use or not.
    for (int k = 0; k < kReservedSections; ++k)
    {
      const double m = k + 1;
      CPairedSectionState& paired = split.GetSections()[k];
      // The two lanes get opposite signs, so a swapped or doubly written lane shows up in the
      // comparison.
      paired.mX1 = paired.mX2 = paired.mY1 = paired.mY2 = CDoublePair{m, -m};
      split.mLowPass2.GetSections()[k] = {m, m, m, m};
      cascade.GetSections()[k] = {m, m, m, m};
    }
    split.mFirstX1 = CDoublePair{100.0, -100.0};
    split.mFirstY1 = CDoublePair{100.0, -100.0};
    split.mLowPass2.mX1 = split.mLowPass2.mY1 = 100.0;
    cascade.mX1 = cascade.mY1 = 100.0;

    split.SetOrder(step.mOrder);
    cascade.SetOrder(step.mOrder);

    const std::string where = "order " + std::to_string(step.mOrder);
    EXPECT_EQ(split.GetOrder(), step.mExpectedOrder) << where;
    EXPECT_EQ(split.GetSectionsCount(), step.mSections) << where;
    EXPECT_EQ(split.mLowPass2.GetSectionsCount(), step.mSections) << where;
    EXPECT_EQ(cascade.GetSectionsCount(), step.mSections) << where;
    for (int k = 0; k < step.mSections; ++k)
    {
      // Going from order 3 to 5, section 0 was in use and keeps its marker 1, while section 1 is
      // added and must read 0 although it was marked 2 just before the call.
      const double m = k < previousSections ? k + 1 : 0.0;  // kept, or added and zeroed
      CPairedSectionState const& paired = split.GetSections()[k];
      for (CDoublePair const* v : {&paired.mX1, &paired.mX2, &paired.mY1, &paired.mY2})
      {
        EXPECT_EQ((*v)[0], m) << where << ", section " << k;
        // For a zeroed section -m is -0.0, which compares equal to 0.0, so one check serves kept
        // and added sections.
        EXPECT_EQ((*v)[1], -m) << where << ", section " << k;
      }
      for (TBiquadCascadeState<double> const* state : {&split.mLowPass2, &cascade})
      {
        TBiquadState<double> const& section = state->GetSections()[k];
        EXPECT_EQ(section.mX1, m) << where << ", section " << k;
        EXPECT_EQ(section.mX2, m) << where << ", section " << k;
        EXPECT_EQ(section.mY1, m) << where << ", section " << k;
        EXPECT_EQ(section.mY2, m) << where << ", section " << k;
      }
    }
    const double first = step.mFirstOrderZeroed ? 0.0 : 100.0;
    EXPECT_EQ(split.mFirstX1[0], first) << where;
    EXPECT_EQ(split.mFirstX1[1], -first) << where;
    EXPECT_EQ(split.mFirstY1[0], first) << where;
    EXPECT_EQ(split.mFirstY1[1], -first) << where;
    EXPECT_EQ(split.mLowPass2.mX1, first) << where;
    EXPECT_EQ(split.mLowPass2.mY1, first) << where;
    EXPECT_EQ(cascade.mX1, first) << where;
    EXPECT_EQ(cascade.mY1, first) << where;
    previousSections = step.mSections;
  }
}

TEST(ButterworthFilterProcTest, CopyHoldsTheSectionsInUse)
{
  ButterworthFilterProc<double> filter;
  filter.ReserveOrder(16);
  filter.SetOrder(6);
  // Section 2 is the last one in use at order 6, so a copy that stopped short of the section count
  // would lose this value.
  filter.GetSection(2).mB0 = 0.25;
  const ButterworthFilterProc<double> copy(filter);
  EXPECT_EQ(copy.GetSectionsCount(), 3);
  EXPECT_EQ(copy.GetSection(2).mB0, 0.25);
  EXPECT_EQ(copy.GetOrder(), 6);
}

// The fast kernels against the reference on the same signal, for every order and a spread of frequencies.
TEST(ButterworthFilterProcTest, FastKernelsAgreeWithTheReference)
{
  // The fixed seed makes the signal the same on each run, so a failure can be repeated.
  std::mt19937 generator(42u);
  std::uniform_real_distribution<double> distribution(-1.0, 1.0);
  std::vector<double> signal(3000);
  for (double& v : signal)
    v = distribution(generator);
  for (int i = 2000; i < 3000; ++i)
    signal[i] = 0.0;  // a silent tail: decays the same way
  for (int order = 1; order <= 16; ++order)
    for (double hz : {20.0, 250.0, 3000.0, 19000.0})
    {
      const TButterworthSplit<double> split = MakeSplit(order, 2.0 * kPi * hz / 48000.0);
      CButterworthSplitKernel kernel;
      kernel.Reserve(16);
      // Load takes the coefficients from the finished design, so the split must be designed and
      // the room reserved before it.
      kernel.Load(split);
      CButterworthSplitState fast;
      fast.Reserve(16);
      fast.SetOrder(order);
      TBiquadCascadeState<double> l1, l2, a, sumReference, sumFast;
      for (TBiquadCascadeState<double>* state : {&l1, &l2, &a, &sumReference, &sumFast})
      {
        state->Reserve(16);
        state->SetOrder(order);
      }
      double worst = 0.0;
      for (double x : signal)
      {
        double lowR = 0.0, highR = 0.0, lowF = 0.0, highF = 0.0;
        ProcessSplitSampleReference(split, l1, l2, a, x, lowR, highR);
        ProcessSplitSample(kernel, fast, x, lowF, highF);
        // ProcessSample overwrites its argument with the result, hence the copy; x is still needed
        // for the fast all-pass below.
        double allPassR = x;
        split.mAllPass.ProcessSample(sumReference, allPassR);
        const double allPassF = ProcessAllPassSample(kernel, sumFast, x);
        worst = std::max({worst, std::fabs(lowR - lowF), std::fabs(highR - highF), std::fabs(allPassR - allPassF)});
      }
      EXPECT_LT(worst, 1e-9) << "order " << order << ", " << hz << " Hz";
    }
}

// Values decay to exact zeros instead of lingering in denormal range, in both kernels.
TEST(ButterworthFilterProcTest, DecayEndsInExactZeros)
{
  for (int order : {1, 4, 16})
  {
    const TButterworthSplit<double> split = MakeSplit(order, 2.0 * kPi * 1000.0 / 48000.0);
    CButterworthSplitKernel kernel;
    kernel.Reserve(16);
    kernel.Load(split);
    CButterworthSplitState fast;
    fast.Reserve(16);
    fast.SetOrder(order);
    TBiquadCascadeState<double> l1, l2, a;
    for (TBiquadCascadeState<double>* state : {&l1, &l2, &a})
    {
      state->Reserve(16);
      state->SetOrder(order);
    }
    double lowR = 0.0, highR = 0.0, lowF = 0.0, highF = 0.0;
    // At 48000 Hz this is a little over two seconds of silence after one impulse, enough for a
    // 1000 Hz split to fall through the whole double range.
    for (int i = 0; i < 100000; ++i)
    {
      const double x = i == 0 ? 1.0 : 0.0;
      ProcessSplitSampleReference(split, l1, l2, a, x, lowR, highR);
      ProcessSplitSample(kernel, fast, x, lowF, highF);
      // A non-zero value below min() is subnormal, and arithmetic on such values is slow on many
      // processors. The check runs on each sample because the outputs may pass through that range
      // only briefly on their way to zero.
      for (double v : {lowR, highR, lowF, highF})
        ASSERT_FALSE(v != 0.0 && std::fabs(v) < std::numeric_limits<double>::min()) << "order " << order;
    }
    EXPECT_EQ(lowR, 0.0) << "order " << order;
    EXPECT_EQ(highR, 0.0) << "order " << order;
    EXPECT_EQ(lowF, 0.0) << "order " << order;
    EXPECT_EQ(highF, 0.0) << "order " << order;
    // A silent output alone does not prove that the recursion has stopped, so the second low-pass
    // pass is checked inside too. Order 1 has no sections and skips the loop.
    for (int k = 0; k < order / 2; ++k)
      EXPECT_EQ(l2.GetSections()[k].mY1, 0.0) << "order " << order << ", section " << k;
  }
}

} // namespace
