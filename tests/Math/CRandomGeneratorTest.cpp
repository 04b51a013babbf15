/*
 * Checks a 32-bit Mersenne Twister word by word against std::mt19937 and against a known check
 * value. It also covers seeding from the clock and the scaling of words into float and double
 * ranges. A generator hands out its words in sequence and the draws use them up in order, so the
 * tests with exact numbers depend on the seed and on how many words were taken before.
 */
#include "Corvel/Math/CRandomGenerator.h"

#include <ctime>
#include <random>

#include <gtest/gtest.h>

using Corvel::Math::CRandomGenerator;

namespace {

// A seed whose word at index kLargeWordIndex is at least 2^32 - 128 (found offline with std::mt19937).
constexpr std::uint32_t kLargeWordSeed = 10694u;
// Counted from zero: this many words must be drawn and dropped before the large one comes next.
constexpr int kLargeWordIndex = 745;

} // namespace

TEST(CRandomGeneratorTest, WordsMatchReferenceMersenneTwister)
{
  // Zero and the largest 32-bit value are included as the ends of the seed range.
  const std::uint32_t seeds[] = {0u, 1u, 5489u, 0xdeadbeefu, 0xffffffffu};
  for (std::uint32_t seed : seeds)
  {
    CRandomGenerator generator;
    generator.Seed(seed);
    std::mt19937 reference(seed);
    // Three full regenerations of the state.
    for (int i = 0; i < 3 * CRandomGenerator::kStateSize + 5; ++i)
      ASSERT_EQ(reference(), generator.NextWord()) << "seed " << seed << ", draw " << i;
  }
}

TEST(CRandomGeneratorTest, DefaultSeedTenThousandthWord)
{
  // The published check value of MT19937 for the default seed 5489.
  CRandomGenerator generator;
  generator.Seed(5489u);
  std::uint32_t word = 0;
  for (int i = 0; i < 10000; ++i)
    word = generator.NextWord();
  EXPECT_EQ(4123659995u, word);
}

TEST(CRandomGeneratorTest, UnseededGeneratorIsDeterministic)
{
  // Neither generator is seeded, so both must start from the same fixed state and not from the
  // clock or from uninitialised memory.
  CRandomGenerator a;
  CRandomGenerator b;
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a.NextWord(), b.NextWord());
}

TEST(CRandomGeneratorTest, SeedUsesTheCalendarSecond)
{
  // Retry when the second turns between the reads of the clock.
  for (int attempt = 0; attempt < 20; ++attempt)
  {
    CRandomGenerator a;
    CRandomGenerator b;
    CRandomGenerator reference;
    // Read before the two clock-based seeds, so that the comparison below can tell whether the
    // second changed around them.
    const std::time_t before = std::time(nullptr);
    a.Seed();
    b.Seed();
    reference.Seed(static_cast<std::uint32_t>(before));
    // If the second has turned, a and b may hold different seeds, so this attempt proves nothing
    // and is repeated.
    if (std::time(nullptr) != before)
      continue;
    for (int i = 0; i < 1000; ++i)
    {
      const std::uint32_t expected = reference.NextWord();
      ASSERT_EQ(expected, a.NextWord()) << "draw " << i;
      ASSERT_EQ(expected, b.NextWord()) << "draw " << i;
    }
    return;
  }
  FAIL() << "the clock never stayed in one second";
}

TEST(CRandomGeneratorTest, DrawsScaleTheWordsIntoTheRange)
{
  // The first five MT19937 words of seed 5489 (3499211612, 581869302, 3890346734, 3586334585, 545404204),
  // each drawn into a range: word * 2^-32 * (max - min) + min.
  struct Draw
  {
    bool single;
    double min;
    double max;
    double expected;
  };
  // The rows must stay in this order, since each uses the next word. For the second row, 581869302
  // / 2^32 is about 0.13548, and 0.13548 * 10 - 3 gives about -1.6452. The fourth runs backwards:
  // 0.83501 * (0 - 10) + 10 is about 1.6499.
  const Draw draws[] = {
      {false, 0.0, 1.0, 0.81472369190305471},
      {false, -3.0, 7.0, -1.6452299589291215},
      {true, 1.0, 2.0, 1.905792},
      {false, 10.0, 0.0, 1.6499141021631658},  // reversed range: from max towards min
      {true, -1.0, 1.0, -0.746026397},
  };
  CRandomGenerator generator;
  generator.Seed(5489u);
  for (Draw const& d : draws)
  {
    if (d.single)
      EXPECT_FLOAT_EQ(static_cast<float>(d.expected),
                      generator.GetFloat(static_cast<float>(d.min), static_cast<float>(d.max)))
          << "[" << d.min << ", " << d.max << ")";
    else
      EXPECT_DOUBLE_EQ(d.expected, generator.GetDouble(d.min, d.max)) << "[" << d.min << ", " << d.max << ")";
  }
}

TEST(CRandomGeneratorTest, DrawsStayInRange)
{
  CRandomGenerator generator;
  generator.Seed(7u);
  for (int i = 0; i < 20000; ++i)
  {
    const double d = generator.GetDouble(-2.0, 3.0);
    ASSERT_GE(d, -2.0);
    ASSERT_LT(d, 3.0);
    const float f = generator.GetFloat(10.0f, 20.0f);
    ASSERT_GE(f, 10.0f);
    // The upper bound is inclusive for float, unlike the double check above, because rounding to
    // single precision can land exactly on max.
    ASSERT_LE(f, 20.0f);
  }
}

TEST(CRandomGeneratorTest, LargestWordsReachMaxInSinglePrecisionOnly)
{
  CRandomGenerator probe;
  probe.Seed(kLargeWordSeed);
  for (int i = 0; i < kLargeWordIndex; ++i)
    probe.NextWord();
  // Confirms that the seed and index above still lead to a large enough word; otherwise the two
  // checks below would test nothing.
  ASSERT_GE(probe.NextWord(), 0xffffff80u);

  CRandomGenerator floats;
  floats.Seed(kLargeWordSeed);
  for (int i = 0; i < kLargeWordIndex; ++i)
    floats.NextWord();
  // Such a word scales to at least 1 - 2^-25. That is halfway between 1 and the float just below
  // it, 1 - 2^-24, and rounds to 1.
  EXPECT_EQ(1.0f, floats.GetFloat(0.0f, 1.0f));

  CRandomGenerator doubles;
  doubles.Seed(kLargeWordSeed);
  for (int i = 0; i < kLargeWordIndex; ++i)
    doubles.NextWord();
  const double d = doubles.GetDouble(0.0, 1.0);
  // A double has enough digits to hold the scaled word exactly, so the result stays just under 1.
  EXPECT_LT(d, 1.0);
  EXPECT_GT(d, 0.99999997);
}

TEST(CRandomGeneratorTest, EmptyAndReversedRanges)
{
  CRandomGenerator generator;
  generator.Seed(3u);
  for (int i = 0; i < 1000; ++i)
  {
    // The width max - min is 0, so the word drops out and min is returned exactly.
    ASSERT_EQ(5.0, generator.GetDouble(5.0, 5.0));
    ASSERT_EQ(5.0f, generator.GetFloat(5.0f, 5.0f));
    const double reversed = generator.GetDouble(4.0, 1.0);
    // In a reversed range the bounds swap roles: a word of 0 gives 4, and larger words approach 1
    // without reaching it.
    ASSERT_GT(reversed, 1.0);
    ASSERT_LE(reversed, 4.0);
  }
}
