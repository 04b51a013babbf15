/*
 * Checks a holder of three texts that accepts null pointers and reads them back as empty strings.
 * Copying and assigning leave the two objects independent of each other.
 */
#include "Corvel/Audio/DSP/CPackageInfo.h"

#include <gtest/gtest.h>

using Corvel::Audio::Plugin::CPackageInfo;
using Corvel::Audio::Plugin::IPackageInfo;

namespace {

TEST(CPackageInfoTest, AbsentTextsReadEmpty)
{
  CPackageInfo info(nullptr, nullptr, nullptr);
  EXPECT_STREQ(info.GetManufacturer(), "");
  EXPECT_STREQ(info.GetProductName(), "");
  EXPECT_STREQ(info.GetVariant(), "");
}

TEST(CPackageInfoTest, AssignCopiesTheThreeTexts)
{
  CPackageInfo product("Quorvane Audio", "Tolvane Mixer", "Mono");
  CPackageInfo copy;
  copy.Assign(product);
  EXPECT_STREQ(copy.GetManufacturer(), "Quorvane Audio");
  EXPECT_STREQ(copy.GetProductName(), "Tolvane Mixer");
  EXPECT_STREQ(copy.GetVariant(), "Mono");
  CPackageInfo other(product);
  // The source is a temporary that is gone after this statement, so the texts read afterwards must
  // be the object's own.
  product.Assign(CPackageInfo("A", nullptr, "Dual"));
  EXPECT_STREQ(other.GetVariant(), "Mono") << "copies are independent";
  EXPECT_STREQ(product.GetProductName(), "");
}

} // namespace
