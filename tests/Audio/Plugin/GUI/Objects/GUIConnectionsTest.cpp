/*
 * Checks how a set of editor connections is copied or reset by Assign, and how the preset
 * clipboard type name is put together from its product and package entries. The connection objects
 * are filled in directly, then read back through their getters or passed to the naming function.
 */
#include "Corvel/Audio/Plugin/CGUIConnections.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace GUIConnectionsTestUnit {
namespace {

using Corvel::Audio::Plugin::CGUIConnections;
using Corvel::Audio::Plugin::PresetClipboardTypeName;

TEST(GUIConnections, AssignCopiesEveryEntryAndNullRestoresTheDefaults)
{
  CGUIConnections source;
  Corvel::Audio::Plugin::CMTDoubleValue rate(48000.0);
  source.sampleRate = &rate;
  source.packageInfo = PluginsFilters::GetPackageInfo();
  // The default is true, so the copy can read false only if Assign carried the option over.
  source.options.saveState = false;
  source.options.undoHistorySize = 7;
  CGUIConnections copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.GetSampleRate(), &rate);
  EXPECT_EQ(copy.GetPackageInfo(), PluginsFilters::GetPackageInfo());
  EXPECT_FALSE(copy.GetOptions().saveState);
  // The copy already holds data here, so null has to clear the pointers and put the options back,
  // not leave them alone.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.GetSampleRate(), nullptr);
  EXPECT_EQ(copy.GetPackageInfo(), nullptr);
  EXPECT_TRUE(copy.GetOptions().saveState);
  EXPECT_EQ(copy.GetOptions().undoHistorySize, 128);
  EXPECT_FALSE(copy.GetOptions().editorFlag1);
  EXPECT_TRUE(copy.GetOptions().editorFlag2);
}

TEST(GUIConnections, PresetClipboardTypeName)
{
  CGUIConnections none;
  CGUIConnections withProduct;
  withProduct.productInfo = PluginsFilters::GetProductInfo();
  CGUIConnections stereo;
  stereo.productInfo = PluginsFilters::GetProductInfo();
  stereo.packageInfo = PluginsFilters::GetPackageInfo();
  // Ends with an underscore because the name is built in parts: prefix, manufacturer, short name,
  // then the package's part. Without package info that last part is left out, and without product
  // info only the prefix remains.
  std::string const productName = std::string("Preset_") + PluginsFilters::GetProductInfo()->GetManufacturer() +
                                  "_" + PluginsFilters::GetProductInfo()->GetShortName() + "_";
  struct Row
  {
    char const* name;
    CGUIConnections const* connections;
    std::string expected;
  } const rows[] = {
      {"neither", &none, "Preset_"},
      {"product only", &withProduct, productName},
      {"stereo build", &stereo, "Preset_Quorvane Audio_Quorvane's Tolvane Mixer 2_Stereo"},
  };
  for (Row const& row : rows)
  {
    Corvel::Core::CCharString name;
    PresetClipboardTypeName(*row.connections, name);
    EXPECT_STREQ(name.GetText(), row.expected.c_str()) << row.name;
  }
}

} // namespace
} // namespace GUIConnectionsTestUnit
