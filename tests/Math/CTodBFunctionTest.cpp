/*
 * Checks a function that turns a gain into 20 log10(gain) decibels, held between a lower and an
 * upper limit. The tests cover the clamping, the stored form with its two limits, and the
 * difference between a complete stream, where a missing limit is a failure, and an incremental
 * one, where it keeps its value.
 */
#include "Corvel/Math/CTodBFunction.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Audio::DSP::Functions::CTodBFunction;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;

struct DbCase
{
  double gain;
  double expected;
};

TEST(CTodBFunctionTest, DefaultLimits)
{
  std::unique_ptr<IFunction> function(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{999F366A-274C-4bd8-9E5A-B14A2865C500}", IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, function);
  // A gain of 0.1 gives -20 directly, while 1e-20 would give -400 and stops at -200. Zero,
  // negative gains and not-a-number have no logarithm and take the lower limit.
  const DbCase cases[] = {
    {1.0, 0.0},      {10.0, 20.0},     {0.0, -200.0},   {-1.0, -200.0},
    {1e-20, -200.0}, {1e20, 200.0},    {0.1, -20.0},    {std::numeric_limits<double>::infinity(), 200.0},
    {std::numeric_limits<double>::quiet_NaN(), -200.0},
  };
  for (auto const& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, function->Evaluate(c.gain)) << "gain " << c.gain;
}

TEST(CTodBFunctionTest, UpperLimitWinsWhenTheLimitsCross)
{
  // The lower limit 10 is above the upper limit 0. A gain of 0 would take the lower limit and 100
  // would give 40 dB, yet both end at 0.
  CTodBFunction function(10.0, 0.0);
  for (double gain : {0.0, 0.5, 1.0, 100.0})
    EXPECT_EQ(0.0, function.Evaluate(gain)) << gain;
}

TEST(CTodBFunctionTest, SaveLoadAndClone)
{
  CTodBFunction function(-60.0, 12.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &function));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  CorvelTest::ExpectSameOnGrid(function, *loaded, "loaded");
  EXPECT_EQ(-60.0, loaded->Evaluate(0.0));
  EXPECT_EQ(12.0, loaded->Evaluate(100.0));

  std::unique_ptr<IFunction> clone(function.Clone());
  CorvelTest::ExpectSameOnGrid(function, *clone, "clone");
}

TEST(CTodBFunctionTest, MissingLimitBecomesZeroOnACompleteStream)
{
  CMemDataObject onlyMax;
  onlyMax.WriteDouble("maxdB", 6.0);
  CTodBFunction function;
  EXPECT_FALSE(function.DeSerialize(onlyMax));
  EXPECT_EQ(0.0, function.GetMindB());
  EXPECT_EQ(6.0, function.GetMaxdB());
  // A gain of 0.5 is about -6 dB, which the lower limit, now 0, raises to 0.
  EXPECT_EQ(0.0, function.Evaluate(0.5));

  CTodBFunction kept(-90.0, 3.0);
  CorvelTest::CIncrementalView view(onlyMax);
  EXPECT_TRUE(kept.DeSerialize(view));
  EXPECT_EQ(-90.0, kept.GetMindB());
  EXPECT_EQ(6.0, kept.GetMaxdB());
}

TEST(CTodBFunctionTest, SerializeAttemptsBothWrites)
{
  CTodBFunction function;
  // The first write fails, and the second must still be attempted while the overall result stays
  // false.
  CorvelTest::CRecordingWriteStream failing("mindB");
  EXPECT_FALSE(function.Serialize(failing));
  EXPECT_EQ("mindB;maxdB;", failing.GetNames());

  CorvelTest::CRecordingWriteStream working;
  EXPECT_TRUE(function.Serialize(working));
}

} // namespace
