// A stored plug-in state is outside input: program numbers and parameter values the plug-in interface
// does not allow never reach the plug-in.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

using namespace Corvel::Audio::VSTHost;
using Corvel::Serialization::CMemDataObject;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTPath;

namespace {

// Foo: three parameters, two programs.
class VSTStateRangesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mState = ResetVSTState(VSTPath("Foo"));
    ASSERT_NE(nullptr, mState);
    mPlugin.reset(LoadPlugin(VSTPath("Foo").c_str(), 0));
    ASSERT_NE(nullptr, mPlugin);
    // A state saved from the fresh plug-in serves as the valid base; each test copies it and
    // spoils single entries.
    mPlugin->Serialize(mSaved);
  }
  // The plug-in is released before its record is reset, so closing it cannot touch the fresh
  // defaults.
  void TearDown() override
  {
    mPlugin.reset();
    ResetVSTState(VSTPath("Foo"));
  }

  TestVSTState* mState = nullptr;
  std::unique_ptr<CVSTPluginAdapter> mPlugin;
  CMemDataObject mSaved;
};

TEST_F(VSTStateRangesTest, ProgramThePluginDoesNotHaveIsNotSent)
{
  // With two programs the valid numbers are 0 and 1, so 2 is the first one past the end.
  for (int program : {2, 99, -1})
  {
    CMemDataObject state(mSaved);
    state.WriteInt("programNumber", program);
    // The counter is compared as well as the program, since a rejected number must not even cause
    // a call.
    const int before = mState->setProgramCount;
    EXPECT_FALSE(mPlugin->DeSerialize(state)) << program;
    EXPECT_EQ(before, mState->setProgramCount) << program;
    EXPECT_EQ(0, mState->program) << program;
  }
  CMemDataObject state(mSaved);
  state.WriteInt("programNumber", 1);
  EXPECT_TRUE(mPlugin->DeSerialize(state));
  EXPECT_EQ(1, mState->program);
}

TEST_F(VSTStateRangesTest, ParameterValuesOutsideZeroToOneAreNotSent)
{
  CMemDataObject state(mSaved);
  state.WriteDouble("p0", 1.5);
  state.WriteDouble("p1", -0.25);
  // This value is also beyond the range of a float, so it has to be judged as a double, before any
  // narrowing.
  state.WriteDouble("p2", 1e300);
  const int before = mState->setParameterCount;
  // The values are copied because the record is live and would show any change on both sides of
  // the comparison.
  const float kept[3] = {mState->params[0], mState->params[1], mState->params[2]};
  EXPECT_FALSE(mPlugin->DeSerialize(state));
  EXPECT_EQ(before, mState->setParameterCount);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(kept[i], mState->params[i]) << i;

  // Both ends of the range are allowed. They are exact in a float, so the checks need no
  // tolerance.
  CMemDataObject edges(mSaved);
  edges.WriteDouble("p0", 1.0);
  edges.WriteDouble("p1", 0.0);
  EXPECT_TRUE(mPlugin->DeSerialize(edges));
  EXPECT_EQ(1.0f, mState->params[0]);
  EXPECT_EQ(0.0f, mState->params[1]);
}

} // namespace
