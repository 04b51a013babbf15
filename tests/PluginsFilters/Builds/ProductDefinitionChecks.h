/*
 * Holds the one check routine that the mono, dual and stereo definition tests share. Each of them
 * fills a record of expected values and passes it on; the routine compares these, and the
 * constants common to the builds, with what the linked product definition reports. It then creates
 * two filters to confirm that instances are separate while the product and package information
 * stay the same objects.
 */
#pragma once
// The checks every build's product definition passes, with the values that differ per build.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace TolvaneTest {

// Filled by position in the tests, so the order of the fields is part of the contract.
struct CBuildIdentity
{
  char const* mName;
  char const* mShortName;
  char const* mVariant;
  char const* mViewFactory;
  char const* mViewBundle;
  char const* mFilterDescription;
  // Number of input parameters of the filter, not of audio inputs.
  int mInputs;
};

// A failing ASSERT leaves only this function, which must therefore return void.
inline void CheckProductDefinition(CBuildIdentity const& expected)
{
  using namespace PluginsFilters;
  Corvel::Audio::DSP::IConstFilterProductInfo* product = GetProductInfo();
  ASSERT_NE(nullptr, product);
  EXPECT_STREQ("Quorvane Audio", product->GetManufacturer());
  EXPECT_STREQ(expected.mName, product->GetName());
  EXPECT_STREQ("2.54", product->GetVersion());
  ASSERT_NE(nullptr, product->GetComment()) << "empty, not null";
  EXPECT_STREQ("", product->GetComment());
  EXPECT_EQ(14, product->GetCategory());
  EXPECT_STREQ(expected.mShortName, product->GetShortName());
  EXPECT_STRNE(product->GetName(), product->GetShortName());
  EXPECT_STRNE("", product->GetCopyright());

  Corvel::Audio::Plugin::IPackageInfo* package = GetPackageInfo();
  ASSERT_NE(nullptr, package);
  EXPECT_STREQ("Quorvane Audio", package->GetManufacturer());
  EXPECT_STREQ("Quorvane's Tolvane Mixer 2", package->GetProductName());
  EXPECT_STREQ(expected.mVariant, package->GetVariant());

  EXPECT_EQ(50.0, GetOutputRefreshRate());
  EXPECT_FALSE(GetInputElementOption());
  EXPECT_STREQ(expected.mViewFactory, GetCocoaViewFactoryName());
  EXPECT_STREQ(expected.mViewBundle, GetCocoaViewBundleName());

  // The second round shows that reading the options once does not change what the next call
  // reports.
  for (int call = 0; call < 2; ++call)
  {
    const Corvel::Audio::Plugin::CAudioPluginOptions options = GetPluginOptions();
    EXPECT_TRUE(options.saveState);
    EXPECT_EQ(128, options.undoHistorySize);
    EXPECT_TRUE(options.editorFlag1);
    EXPECT_TRUE(options.editorFlag2);
    EXPECT_FALSE(options.editorFlag3);
    EXPECT_TRUE(options.editorFlag4);
    EXPECT_TRUE(options.notifyCapturesOnGUIThread);
    EXPECT_FALSE(options.programChangeOnGUIThread);
  }
  // Plain options have these two flags off, so the true values found above come from the product
  // definition and not from the defaults.
  const Corvel::Audio::Plugin::CAudioPluginOptions defaults;
  EXPECT_FALSE(defaults.editorFlag1);
  EXPECT_FALSE(defaults.notifyCapturesOnGUIThread);

  // Two instances: two filters, the same statics.
  std::unique_ptr<Corvel::Audio::DSP::IFilter> first(CreateFilter());
  std::unique_ptr<Corvel::Audio::DSP::IFilter> second(CreateFilter());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(product, GetProductInfo());
  EXPECT_EQ(package, GetPackageInfo());
  EXPECT_EQ(expected.mInputs, first->GetInputParamInfos().GetCount());
  // The filter describes itself separately from the product: it has its own name, a non-empty
  // comment and category 13 instead of 14.
  EXPECT_STREQ("Tolvane Mixer", first->GetProductInfo().GetName());
  EXPECT_STREQ(expected.mFilterDescription, first->GetProductInfo().GetComment());
  EXPECT_EQ(13, first->GetProductInfo().GetCategory());
}

} // namespace TolvaneTest
