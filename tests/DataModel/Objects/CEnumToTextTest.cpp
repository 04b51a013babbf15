/*
 * Checks a converter between numbers and the items of a semicolon-separated list, where the first
 * item stands for a given first value and later items count up from it. Numbers are rounded to
 * find their item; text is matched against the items and read as an integer if none fits.
 */
#include "Corvel/DataModel/Objects/CEnumToText.h"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using Corvel::DataModel::Objects::CEnumToText;
using Corvel::DataModel::Objects::IParamValueToText;

namespace CEnumToTextTestUnit {
namespace {

// The converter hands out a new[] array, which must be freed with delete[] once it is copied.
std::string ToText(IParamValueToText const& converter, double value)
{
  char* text = nullptr;
  converter.ToText(text, value);
  std::string result = text != nullptr ? text : "<null>";
  delete[] text;
  return result;
}

struct SToTextCase
{
  char const* items;
  int firstValue;
  double value;
  char const* expected;
};

// Halves round away from zero: 0.5 becomes 1 and shows On, -0.5 becomes -1 and is out of bounds,
// and -1.5 becomes -2 and shows x, whose list starts at -2. NaN and 1e300 fit no int, so they have
// to be caught before a conversion to one.
const SToTextCase kToTextCases[] = {
    {"Off;On", 0, 0.0, "Off"},
    {"Off;On", 0, 0.4, "Off"},
    {"Off;On", 0, 0.5, "On"},
    {"Off;On", 0, 1.0, "On"},
    {"Off;On", 0, -0.5, "Out Of Bounds"},
    {"Off;On", 0, -0.4, "Off"},
    {"Off;On", 0, 2.0, "Out Of Bounds"},
    {"normal;diff", 1, 1.0, "normal"},
    {"normal;diff", 1, 2.0, "diff"},
    {"normal;diff", 1, 0.0, "Out Of Bounds"},
    {"a;;c", 0, 1.0, ""},
    {"a;;c", 0, 2.0, "c"},
    {"", 0, 0.0, "Out Of Bounds"},
    {"x;y", -2, -1.5, "x"},
    {"x;y", -2, -1.4, "y"},
    {"Off;On", 0, std::numeric_limits<double>::quiet_NaN(), "Out Of Bounds"},
    {"Off;On", 0, 1e300, "Out Of Bounds"},
};

TEST(CEnumToTextTest, ShowsTheItemOfTheRoundedValue)
{
  for (SToTextCase const& row : kToTextCases)
  {
    CEnumToText converter(row.items, row.firstValue);
    EXPECT_EQ(ToText(converter, row.value), row.expected) << row.items << " @ " << row.value;
  }
}

TEST(CEnumToTextTest, SplitsItemsKeepingEmptyOnes)
{
  // A trailing semicolon adds an empty item, but an empty or null list has none.
  EXPECT_EQ(CEnumToText("a;;c", 0).GetItemsCount(), 3);
  EXPECT_EQ(CEnumToText("a;", 0).GetItemsCount(), 2);
  EXPECT_EQ(CEnumToText("", 0).GetItemsCount(), 0);
  EXPECT_EQ(CEnumToText(nullptr, 0).GetItemsCount(), 0);
}

TEST(CEnumToTextTest, ReadsItemsThenIntegers)
{
  CEnumToText converter("Off;On", 0);
  double value = -1.0;
  EXPECT_TRUE(converter.TextToValue("On", value));
  EXPECT_EQ(value, 1.0);
  EXPECT_TRUE(converter.TextToValue("on", value));
  EXPECT_EQ(value, 1.0);
  EXPECT_TRUE(converter.TextToValue("OFF", value));
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(converter.TextToValue("1", value));
  EXPECT_EQ(value, 1.0);

  converter.SetCaseSensitive(true);
  value = -1.0;
  EXPECT_FALSE(converter.TextToValue("on", value));
  // A failed reading leaves the caller's value as it was.
  EXPECT_EQ(value, -1.0);
  EXPECT_TRUE(converter.TextToValue("On", value));
  EXPECT_EQ(value, 1.0);
}

TEST(CEnumToTextTest, EmptyItemReadsAsItsValue)
{
  CEnumToText converter("a;;c", 5);
  double value = 0.0;
  EXPECT_TRUE(converter.TextToValue("", value));
  // The empty item has index 1, so it reads as 5 + 1.
  EXPECT_EQ(value, 6.0);
}

TEST(CEnumToTextTest, WithoutItemsTextReadsAsInteger)
{
  CEnumToText converter("", 0);
  double value = 0.0;
  // Leading digits are enough; the rest of the text is ignored.
  EXPECT_TRUE(converter.TextToValue("7abc", value));
  EXPECT_EQ(value, 7.0);
  EXPECT_FALSE(converter.TextToValue("abc", value));
  EXPECT_EQ(value, 7.0);
}

TEST(CEnumToTextTest, CloneKeepsItemsFirstValueAndCase)
{
  CEnumToText converter("Low;Mid;High", 3);
  converter.SetCaseSensitive(true);
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  // Replacing the original's items must not reach the clone, which still counts Low 3, Mid 4, High
  // 5.
  converter.SetItems("x", 0);
  EXPECT_EQ(ToText(*clone, 4.0), "Mid");
  double value = 0.0;
  EXPECT_FALSE(clone->TextToValue("high", value));
  EXPECT_TRUE(clone->TextToValue("High", value));
  EXPECT_EQ(value, 5.0);
}

} // namespace
} // namespace CEnumToTextTestUnit
