/*
 * Builds preset lists from arrays of definitions and checks what the lists and single presets
 * report. Presets duplicate their texts and values, so a list does not depend on the definitions
 * it was built from. Missing texts, values or arrays must read as empty or zero.
 */
#include "Corvel/Audio/DSP/CLegacyPresets.h"

#include <gtest/gtest.h>

using namespace Corvel::Audio::DSP;

namespace {

TEST(CLegacyPresetsTest, HiddenPresetsAreLeftOutOfTheVisibleCount)
{
  const double values[2] = {0.5, 1.0};
  // A non-zero first argument hides a preset: it still counts and keeps its index, but is left out
  // of the visible count.
  const CLegacyPreset definitions[3] = {
      CLegacyPreset(0, "Init", "first", 2, values),
      CLegacyPreset(1, "Hidden", nullptr, 2, values),
      CLegacyPreset(0, "Bright", "", 2, nullptr),
  };
  CLegacyPresets presets(3, definitions);
  EXPECT_EQ(presets.GetCount(), 3);
  EXPECT_EQ(presets.GetVisibleCount(), 2);
  EXPECT_STREQ(presets.GetPreset(0).GetName(), "Init");
  EXPECT_STREQ(presets.GetPreset(0).GetComment(), "first");
  EXPECT_NE(presets.GetPreset(1).IsHidden(), 0);
  EXPECT_STREQ(presets.GetPreset(1).GetComment(), "") << "a null text reads as the empty text";
  EXPECT_EQ(presets.GetPreset(0).GetValues().GetCount(), 2);
  EXPECT_EQ(presets.GetPreset(0).GetValues().GetValue(1), 1.0);
  // Two values were announced without an array, so both exist and read 0.0.
  EXPECT_EQ(presets.GetPreset(2).GetValues().GetValue(0), 0.0);
  EXPECT_NE(presets.GetPreset(0).GetName(), definitions[0].GetName()) << "the list holds its own copies";
}

TEST(CLegacyPresetsTest, EmptyLists)
{
  const CLegacyPreset one(0, "One", nullptr, 0, nullptr);
  const CLegacyPresets none;
  // A count of 4 without an array gives an empty list, not four blank presets.
  const CLegacyPresets nullArray(4, nullptr);
  const CLegacyPresets zeroCount(0, &one);
  for (CLegacyPresets const* list : {&none, &nullArray, &zeroCount})
  {
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetVisibleCount(), 0);
  }
}

TEST(CLegacyPresetTest, CopyDuplicatesTextsAndValues)
{
  const double values[1] = {3.0};
  CLegacyPreset source(0, "Name", "Comment", 1, values);
  CLegacyPreset copy(source);
  EXPECT_NE(copy.GetName(), source.GetName());
  EXPECT_STREQ(copy.GetName(), "Name");
  EXPECT_STREQ(copy.GetComment(), "Comment");
  EXPECT_EQ(copy.GetValues().GetValue(0), 3.0);
}

} // namespace
