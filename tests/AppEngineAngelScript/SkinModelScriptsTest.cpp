// Skin models built with the script library linked: the engine comes from the installed factory.

#include <string>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace SkinModelScriptsTestUnit {
namespace {

using namespace Corvel;
using AppEngine::Testing::CModelBuild;

TEST(SkinModelScriptsTest, ValueChangedScriptPrintsAfterEachChange)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='gain' max='10' on_value_changed_script='print(\"v\")'/></MODEL>"))
      << build.mLog.mEntries.size();
  EXPECT_TRUE(build.mLog.Errors().empty());
  ASSERT_NE(build.mModel.PeekScriptEngine(), nullptr);
  DataModel::Objects::ICaptureParam* const gain = build.Find<DataModel::Objects::ICaptureParam>("gain");
  ASSERT_NE(gain, nullptr);
  ::testing::internal::CaptureStdout();
  gain->SetValue(3.0);
  gain->SetValue(4.0);
  gain->SetValue(4.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "vv");
}

TEST(SkinModelScriptsTest, ScriptThatDoesNotCompileFailsTheBuild)
{
  CModelBuild build;
  EXPECT_FALSE(build.Load("<MODEL><PARAM id='gain' max='10' on_value_changed_script='print(v)'/></MODEL>"));
  const auto errors = build.mLog.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("Error: ", 0), 0u) << errors[0];
  DataModel::Objects::ICaptureParam* const gain = build.Find<DataModel::Objects::ICaptureParam>("gain");
  ASSERT_NE(gain, nullptr);
  ::testing::internal::CaptureStdout();
  gain->SetValue(3.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace SkinModelScriptsTestUnit
