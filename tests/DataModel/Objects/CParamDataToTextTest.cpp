/*
 * Checks two ways of showing a parameter's value as text. One converter fills tokens such as
 * {value} or {unit} in a template from the description it was given. The other is a string that
 * builds an enumeration out of its own text and installs it as the converter of a parameter's
 * description, counting items from the minimum; with empty text it installs a saved converter
 * instead.
 */
#include "Corvel/DataModel/Objects/CParamDataToText.h"
#include "Corvel/DataModel/Objects/CParamTextEnumValueBuilderString.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace CParamDataToTextTestUnit {
namespace {

std::string ToText(IParamValueToText const& converter, double value)
{
  char* text = nullptr;
  converter.ToText(text, value);
  std::string result = text;
  delete[] text;
  return result;
}

struct STokenCase
{
  char const* content;
  double value;
  char const* expected;
};

// Numbers use the converter's own format, so even an integer description shows 3.0, while
// {text_value} goes through the description's converter and shows On. An unknown token stays as
// written. 2.25 is exact in binary, and the tie rounds to the even digit, giving 2.2.
const STokenCase kTokenCases[] = {
    {"Gain: {value} {unit}", 3.0, "Gain: 3.0 dB"},
    {"{name} [{min}..{max}], default {default}", 0.0, "Gain [-60.0..12.0], default 0.0"},
    {"{comment}", 0.0, "output gain"},
    {"{text_value}", 1.0, "On"},
    {"{text_value} {unit}", 0.0, "Off dB"},
    {"{other} {value}", 2.25, "{other} 2.2"},
};

TEST(CParamDataToTextTest, ExpandsTheFactsOfItsDescription)
{
  CParamInfo info(kParamTypeInteger, "Gain", "dB", "output gain", new CEnumToText("Off;On", 0), nullptr, -60.0,
                  12.0, 0.0);
  for (STokenCase const& row : kTokenCases)
  {
    CParamDataToText converter("%.1f", false, row.content);
    converter.SetParamInfo(info);
    EXPECT_EQ(ToText(converter, row.value), row.expected) << row.content;
  }
}

TEST(CParamDataToTextTest, NullTextsExpandToNothing)
{
  CParamInfo info(kParamTypeReal, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0, 1.0, 0.0);
  CParamDataToText converter("%.1f", false, "[{name}|{unit}|{comment}]");
  converter.SetParamInfo(info);
  EXPECT_EQ(ToText(converter, 0.0), "[||]");
}

TEST(CParamDataToTextTest, SetParamInfoNotifiesAndCloneStartsOver)
{
  CParamDataToText converter("%.1f", false, "{value} {unit}");
  CCountingListener changed(converter.GetChangedEvent());
  CParamInfo info(kParamTypeReal, "Gain", "dB", "", nullptr, nullptr, -60.0, 12.0, 0.0);
  converter.SetParamInfo(info);
  EXPECT_EQ(changed.GetCount(), 1);

  // The clone keeps format and template but not the description, so {unit} is empty and a trailing
  // space remains until a description is set.
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  EXPECT_EQ(ToText(*clone, 3.0), "3.0 ");
  auto& cloned = dynamic_cast<CParamDataToText&>(*clone);
  cloned.SetParamInfo(info);
  EXPECT_EQ(ToText(*clone, 3.0), "3.0 dB");
}

TEST(CParamDataToTextTest, ReadsThroughTheDescriptionThenByType)
{
  CParamDataToText converter("%.1f", false, "{value}");
  CParamInfo info(kParamTypeInteger, "Mode", "", "", new CEnumToText("Off;On", 0), nullptr, 0.0, 1.0, 0.0);
  converter.SetParamInfo(info);
  double value = -1.0;
  EXPECT_TRUE(converter.TextToValue("on", value));
  EXPECT_EQ(value, 1.0);
  // Digits match no item here and are read as an integer.
  EXPECT_TRUE(converter.TextToValue("0", value));
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(converter.TextToValue("maybe", value));
  EXPECT_EQ(value, 0.0);
}

class CEnumBuilderTest : public ::testing::Test
{
protected:
  CEnumBuilderTest()
  {
    // The minimum of 1 is where the enumerations below start counting.
    mParam.GetParamInfo().CopyFrom(
        CParamInfo(kParamTypeInteger, "Bands", "", "", nullptr, nullptr, 1.0, 3.0, 1.0));
  }

  // Asks the description for its converter at each call, so it shows the one installed at that
  // moment.
  std::string Show(double value) const { return ToText(mParam.GetInfo().GetValueToText(), value); }

  CCaptureParam mParam;
};

TEST_F(CEnumBuilderTest, TextBecomesTheEnumerationFromTheMinimum)
{
  CParamTextEnumValueBuilderString builder(&mParam.GetParamInfo(), nullptr);
  CCountingListener changed(builder.GetValueChangedEvent());
  builder.SetValue("one;two;three");
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(Show(1.0), "one");
  EXPECT_EQ(Show(3.0), "three");

  // Moving the minimum shifts the enumeration without a new SetValue: one now stands for 2 and
  // three for 4.
  mParam.GetParamInfo().SetMin(2.0);
  EXPECT_EQ(Show(2.0), "one");
  EXPECT_EQ(Show(4.0), "three");

  // Setting the same text again is no change and fires nothing.
  builder.SetValue("one;two;three");
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(CEnumBuilderTest, EmptyTextInstallsTheSavedConverter)
{
  CParamTextEnumValueBuilderString builder(&mParam.GetParamInfo(), new CParamValueToText("%.1f", false, "#{value}"));
  // The saved converter is installed on construction, before a text is set.
  EXPECT_EQ(Show(2.0), "#2.0");
  builder.SetValue("a;b;c");
  EXPECT_EQ(Show(2.0), "b");
  builder.SetValue("");
  EXPECT_EQ(Show(2.0), "#2.0");
}

TEST_F(CEnumBuilderTest, CaseSensitivityReachesTheEnumeration)
{
  CParamTextEnumValueBuilderString builder(&mParam.GetParamInfo(), nullptr);
  builder.SetValue("Low;High");
  double value = 0.0;
  EXPECT_TRUE(mParam.GetInfo().GetValueToText().TextToValue("high", value));
  EXPECT_EQ(value, 2.0);
  // The switch must reach the enumeration already installed, though the text stays the same.
  builder.SetCaseSensitive(true);
  EXPECT_FALSE(mParam.GetInfo().GetValueToText().TextToValue("high", value));
}

TEST_F(CEnumBuilderTest, DescriptionKeepsNoConverterOfADestroyedBuilder)
{
  {
    // The builder's scope ends before the description is used again, so a converter left behind by
    // it would show as one or x instead of 2.
    CParamTextEnumValueBuilderString builder(&mParam.GetParamInfo(), new CParamValueToText("%.1f", false, "x"));
    builder.SetValue("one;two;three");
  }
  // The default converter of the integer description is back.
  EXPECT_EQ(Show(2.0), "2");
  {
    CParamTextEnumValueBuilderString builder(&mParam.GetParamInfo(), new CParamValueToText("%.1f", false, "x"));
    builder.Disconnect();
    EXPECT_EQ(Show(2.0), "2");
    // After Disconnect the builder must no longer follow the description, or this change could
    // install its converter again.
    mParam.GetParamInfo().SetMin(0.0);
  }
  EXPECT_EQ(Show(2.0), "2");
}

TEST(CEnumBuilderWithoutDescriptionTest, StoresTheTextOnly)
{
  // Without a description there is nothing to install a converter into, yet setting a text must
  // still work.
  CParamTextEnumValueBuilderString builder(nullptr, nullptr);
  builder.SetValue("a;b");
  EXPECT_STREQ(builder.GetValue(), "a;b");
}

} // namespace
} // namespace CParamDataToTextTestUnit
