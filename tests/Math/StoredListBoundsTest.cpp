// Stored lists of the function objects (aggregates, swept curves, swept values) read from a short complete
// document that claims a huge element count: the read fails at the first missing element, and the number
// of reads made stays in proportion to the document, whatever the count claims.

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CSweptCurvesFunction.h"
#include "Corvel/Math/CSweptValues.h"
#include "Corvel/Math/TFunctionsOperation.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"
#include "Serialization/TestStreams.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using namespace Corvel::Math;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IWriteDataStream;
using Corvel::Serialization::kMaxStoredCount;
using Corvel::Serialization::Testing::CCountingView;

// The most reads any of these short documents needs: a few per item.
constexpr long kReadBound = 100;

TEST(StoredListBoundsTest, AggregateClaimingAHugeCount)
{
  const CConstantFunction constant(2.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("functions", CorvelTest::MakeWriter([&](IWriteDataStream& list) {
    return list.WriteInt("itemCount", kMaxStoredCount) && CorvelTest::WriteTyped(list, "item0", &constant);
  })));

  long reads = 0;
  const CCountingView counted(document, reads);
  TFunctionsOperation<&FL::Sum> sum(1, 1);
  EXPECT_FALSE(sum.DeSerialize(counted));
  EXPECT_LT(reads, kReadBound);
}

TEST(StoredListBoundsTest, SweptCurvesClaimingAHugeCount)
{
  const CConstantFunction constant(2.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("values", CorvelTest::MakeWriter([&](IWriteDataStream& list) {
    return list.WriteInt("valueCount", kMaxStoredCount) && CorvelTest::WriteTyped(list, "value0", &constant);
  })));

  long reads = 0;
  const CCountingView counted(document, reads);
  CSweptCurvesFunction curves;
  curves.SetCapacity(4);
  EXPECT_FALSE(curves.DeSerialize(counted));
  EXPECT_LT(reads, kReadBound);
}

TEST(StoredListBoundsTest, SweptValuesClaimingAHugeCount)
{
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.WriteObject("values", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    return list.WriteInt("valueCount", kMaxStoredCount) && list.WriteDouble("value0", 1.0);
  })));
  ASSERT_TRUE(document.WriteObject("times", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    return list.WriteInt("timeCount", kMaxStoredCount) && list.WriteDouble("time0", 0.0);
  })));

  long reads = 0;
  const CCountingView counted(document, reads);
  CSweptValues values;
  EXPECT_FALSE(values.DeSerialize(counted));
  EXPECT_LT(reads, kReadBound);
}

} // namespace
