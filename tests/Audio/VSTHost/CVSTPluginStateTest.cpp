#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>

#include <gtest/gtest.h>

#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTStateData.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/ThreadTime.h"

using namespace Corvel::Audio::VSTHost;
using namespace Platform::VST2;
using Corvel::Serialization::CMemDataObject;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTPath;

namespace {

// A memory data object that also records the names in the order written.
class CRecordingDataObject : public CMemDataObject
{
public:
  bool WriteBool(char const* name, bool const& value) override { return Record(name) && CMemDataObject::WriteBool(name, value); }
  bool WriteInt(char const* name, int const& value) override { return Record(name) && CMemDataObject::WriteInt(name, value); }
  bool WriteDouble(char const* name, double const& value) override
  {
    return Record(name) && CMemDataObject::WriteDouble(name, value);
  }
  bool WriteString(char const* name, char const* text) override
  {
    return Record(name) && CMemDataObject::WriteString(name, text);
  }
  bool WriteData(char const* name, void const* data, std::uint64_t size) override
  {
    return Record(name) && CMemDataObject::WriteData(name, data, size);
  }
  std::string Names() const
  {
    std::string names;
    for (std::string const& name : mNames)
      names += (names.empty() ? "" : " ") + name;
    return names;
  }

private:
  bool Record(char const* name)
  {
    mNames.push_back(name);
    return true;
  }
  std::vector<std::string> mNames;
};

class VSTStateTest : public ::testing::Test
{
protected:
  void Load(char const* name)
  {
    mName = name;
    mState = ResetVSTState(VSTPath(name));
    ASSERT_NE(nullptr, mState);
    mPlugin.reset(LoadPlugin(VSTPath(name).c_str(), 0));
    ASSERT_NE(nullptr, mPlugin);
  }
  void TearDown() override
  {
    mPlugin.reset();
    if (!mName.empty())
      ResetVSTState(VSTPath(mName.c_str()));
  }

  std::string mName;
  TestVSTState* mState = nullptr;
  std::unique_ptr<CVSTPluginAdapter> mPlugin;
};

TEST_F(VSTStateTest, ChunkPluginWritesItsChunk)
{
  Load("Chunky");
  mState->program = 1;
  CRecordingDataObject state;
  EXPECT_TRUE(mPlugin->Serialize(state));
  EXPECT_EQ("version bypassed uniqueID chunk programNumber programName", state.Names());
  unsigned char* data = nullptr;
  std::uint32_t size = 0;
  ASSERT_TRUE(state.ReadData("chunk", data, size));
  ASSERT_EQ(8u, size);
  EXPECT_EQ(1, data[0]);
  delete[] data;
  int program = 0;
  EXPECT_TRUE(state.ReadInt("programNumber", program));
  EXPECT_EQ(1, program);
}

// A plug-in whose chunk is larger than a saved state keeps (one byte more than the bound, held in its
// memory), or whose effGetChunk claims more than its chunk holds: beyond the bound (0x7fffffff bytes, and
// 2^32 + 16, whose low 32 bits claim 16), or within it but in memory it cannot read. The chunk is not
// written, with a line; its parameters are written in its place with the rest of the state. Restored into
// the plug-in afresh, the state is taken (a line again): no chunk is set, the parameters and the program are.
TEST_F(VSTStateTest, AChunkThatCannotBeReadIsLeftOutAndTheRestIsWritten)
{
  const std::uint64_t bound = Corvel::Audio::PluginHost::kMaxSavedPluginDataSize;
  const std::vector<unsigned char> large(bound + 1, 7);
  void* const unreadable = mmap(nullptr, bound, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, unreadable);
  for (std::int64_t claim : {std::int64_t(bound + 1), std::int64_t(0x7fffffff), (std::int64_t(1) << 32) + 16,
                             std::int64_t(bound)}) {
    Load("Chunky");
    mState->config.chunkData = claim == std::int64_t(bound + 1) ? large.data()
                               : claim == std::int64_t(bound) ? static_cast<unsigned char const*>(unreadable)
                                                              : nullptr;
    mState->config.chunkClaim64 = claim;
    mState->program = 1;
    mState->params[1] = 0.25f;
    CRecordingDataObject state;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mPlugin->Serialize(state)) << claim;
    const std::string saved = testing::internal::GetCapturedStderr();
    EXPECT_EQ("version bypassed uniqueID p0 p1 p2 programNumber programName", state.Names()) << claim;
    EXPECT_NE(std::string::npos, saved.find("The state of the plug-in \"Test Effect\" is saved without its chunk: "))
        << saved;
    int program = 0;
    EXPECT_TRUE(state.ReadInt("programNumber", program));
    EXPECT_EQ(1, program);

    Load("Chunky");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mPlugin->DeSerialize(state)) << claim;
    const std::string restored = testing::internal::GetCapturedStderr();
    EXPECT_EQ("The plug-in \"Test Effect\" is restored without its chunk, which was left out when the state was "
              "saved: it starts from its own settings and the saved parameters.\n",
              restored);
    EXPECT_EQ(0, mState->setChunkCount) << claim;
    EXPECT_EQ(0.25f, mState->params[1]) << claim;
    EXPECT_EQ(0.5f, mState->params[0]) << claim;
    EXPECT_EQ(1, mState->program) << claim;
  }
  munmap(unreadable, bound);
}

TEST_F(VSTStateTest, PluginWithoutChunksWritesItsParameters)
{
  Load("Foo");
  CRecordingDataObject state;
  EXPECT_TRUE(mPlugin->Serialize(state));
  EXPECT_EQ("version bypassed uniqueID p0 p1 p2 programNumber programName", state.Names());
  double p0 = 0.0;
  EXPECT_TRUE(state.ReadDouble("p0", p0));
  EXPECT_EQ(0.5, p0);
}

// A plug-in with the most parameters a slot takes: its state is written into the XML document of a saved
// state and printed, and its parameters are read back from that document into a new instance, each in well
// under a second in an optimised build (20 s each before, every item being found along the element's list).
TEST_F(VSTStateTest, APlugInWithTheMostParametersIsSavedAndRestoredQuickly)
{
  mName = "Foo";
  mState = ResetVSTState(VSTPath("Foo"));
  ASSERT_NE(nullptr, mState);
  mState->config.numParams = kMaxParams;
  for (int i = 0; i < kMaxParams; ++i)
    mState->params[i] = static_cast<float>(i % 1024) / 1024.0f;
  mPlugin.reset(LoadPlugin(VSTPath("Foo").c_str(), 0));
  ASSERT_NE(nullptr, mPlugin);
  typedef std::chrono::steady_clock Clock;
  const double kBoundSeconds = 5.0;  // Release: some 0.1 s; the sanitizer build is several times slower

  Clock::time_point start = Clock::now();
  Corvel::Serialization::CXmlDataObject document("Preset");
  EXPECT_TRUE(mPlugin->Serialize(document));
  char* text = nullptr;
  ASSERT_TRUE(document.Print(text));
  const double saved = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string printed(text);
  delete[] text;
  EXPECT_LT(saved, kBoundSeconds);
  EXPECT_NE(std::string::npos, printed.find(" p65535=\"0.9990234375\"")) << printed.substr(0, 200);

  mPlugin.reset();
  for (int i = 0; i < kMaxParams; ++i)
    mState->params[i] = 0.0f;
  mPlugin.reset(LoadPlugin(VSTPath("Foo").c_str(), 0));
  ASSERT_NE(nullptr, mPlugin);
  start = Clock::now();
  EXPECT_TRUE(mPlugin->DeSerialize(document));
  const double restored = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_LT(restored, kBoundSeconds);
  int wrong = 0;
  for (int i = 0; i < kMaxParams; ++i)
    wrong += mState->params[i] != static_cast<float>(i % 1024) / 1024.0f;
  EXPECT_EQ(0, wrong);
  std::printf("%d parameters: saved in %.3f s, restored in %.3f s\n", kMaxParams, saved, restored);
}

// A restore of a plug-in with the most parameters as the host makes it, in the calling thread's CPU time and
// allocations: the plug-in loaded, its saved parameters read back from a state document, and closed. Each
// parameter's adapter was five blocks of its own, with three locks, its name and unit read at load: 0.15 to
// 0.18 s of CPU time and 327,832 allocations here (some 0.03 s and 150 now), paid by the module check and
// again by the unit restoring the state.
TEST_F(VSTStateTest, APlugInWithTheMostParametersIsLoadedRestoredAndClosedWithoutWorkForEachParameter)
{
  mName = "Foo";
  mState = ResetVSTState(VSTPath("Foo"));
  ASSERT_NE(nullptr, mState);
  mState->config.numParams = kMaxParams;
  for (int i = 0; i < kMaxParams; ++i)
    mState->params[i] = static_cast<float>(i % 1000) / 1000.0f;
  Corvel::Serialization::CXmlDataObject document("Preset");
  {
    std::unique_ptr<CVSTPluginAdapter> saved(LoadPlugin(VSTPath("Foo").c_str(), 0));
    ASSERT_NE(nullptr, saved);
    ASSERT_TRUE(saved->Serialize(document));
  }
  for (int i = 0; i < kMaxParams; ++i)
    mState->params[i] = 0.0f;

  long allocations = 0;
  bool restored = false;
  const double start = CorvelTest::ThreadCPUSeconds();
  {
    CorvelTest::CAllocationCounter counter;
    std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(VSTPath("Foo").c_str(), 0));
    ASSERT_NE(nullptr, plugin);
    ASSERT_EQ(kMaxParams, plugin->GetProcessor().GetParams().GetCount());
    restored = plugin->DeSerialize(document);
    plugin.reset();
    allocations = counter.Count();
  }
  const double seconds = CorvelTest::ThreadCPUSeconds() - start;
  EXPECT_TRUE(restored);
  int wrong = 0;
  for (int i = 0; i < kMaxParams; ++i)
    wrong += mState->params[i] != static_cast<float>(i % 1000) / 1000.0f;
  EXPECT_EQ(0, wrong);
  std::printf("%d parameters: loaded, restored and closed in %.3f s of CPU time, %ld allocations\n", kMaxParams,
              seconds, allocations);
  EXPECT_LT(allocations, kMaxParams / 64);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(NDEBUG)
  EXPECT_LT(seconds, 0.1);
#endif
}

TEST_F(VSTStateTest, RoundTripRestoresParametersAndProgram)
{
  Load("Foo");
  mState->params[1] = 0.75f;
  mState->program = 1;
  std::strcpy(mState->programName, "Mine");
  CMemDataObject state;
  mPlugin->Serialize(state);
  mState->params[1] = 0.0f;
  mState->program = 0;
  std::strcpy(mState->programName, "Other");
  EXPECT_TRUE(mPlugin->DeSerialize(state));
  EXPECT_EQ(0.75f, mState->params[1]);
  EXPECT_EQ(1, mState->program);
  EXPECT_STREQ("Mine", mState->programName);
}

TEST_F(VSTStateTest, StateOfAnotherPluginIsRefused)
{
  Load("Chunky");
  CMemDataObject state;
  mPlugin->Serialize(state);
  state.WriteInt("uniqueID", 1234);
  state.WriteBool("bypassed", true);
  EXPECT_FALSE(mPlugin->DeSerialize(state));
  EXPECT_EQ(0, mState->setChunkCount);
  EXPECT_EQ(0, mState->setProgramCount);
  EXPECT_TRUE(mPlugin->GetProcessor().GetBypass());  // applied before the check
}

TEST_F(VSTStateTest, VersionOneChunkIsAProgramChunk)
{
  Load("Chunky");
  CMemDataObject state;
  mPlugin->Serialize(state);
  state.RemoveItem("version");
  EXPECT_TRUE(mPlugin->DeSerialize(state));
  EXPECT_EQ(1, mState->setChunkCount);
  EXPECT_EQ(1, mState->setChunkIndex);
  EXPECT_EQ(8, mState->setChunkSize);
  EXPECT_EQ(0, mState->setProgramCount);
  EXPECT_EQ(1, mPlugin->GetStateVersion());

  CMemDataObject current;
  mPlugin->Serialize(current);
  EXPECT_TRUE(mPlugin->DeSerialize(current));
  EXPECT_EQ(0, mState->setChunkIndex);
  EXPECT_EQ(1, mState->setProgramCount);
}

TEST_F(VSTStateTest, EmptyChunkIsNotSent)
{
  Load("Chunky");
  CMemDataObject state;
  mPlugin->Serialize(state);
  state.WriteData("chunk", nullptr, 0);
  mPlugin->DeSerialize(state);
  EXPECT_EQ(0, mState->setChunkCount);
}

TEST_F(VSTStateTest, IncrementalStepWithOneParameter)
{
  Load("Foo");
  Corvel::Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  step.WriteDouble("p1", 0.125);
  ASSERT_TRUE(step.IsIncremental());
  EXPECT_TRUE(mPlugin->DeSerialize(step));
  EXPECT_EQ(0.125f, mState->params[1]);
  EXPECT_EQ(0.5f, mState->params[0]);
}

TEST_F(VSTStateTest, LongProgramNameIsCutToTheInterfacesLength)
{
  Load("Foo");
  CMemDataObject state;
  mPlugin->Serialize(state);
  const std::string longName(300, 'n');
  state.WriteString("programName", longName.c_str());
  mPlugin->DeSerialize(state);
  EXPECT_EQ(23u, std::strlen(mState->programName));
}

TEST_F(VSTStateTest, NonFiniteParameterValuesAreNotSent)
{
  Load("Foo");
  CMemDataObject state;
  mPlugin->Serialize(state);
  state.WriteDouble("p2", std::numeric_limits<double>::quiet_NaN());
  const int before = mState->setParameterCount;
  EXPECT_FALSE(mPlugin->DeSerialize(state));
  EXPECT_EQ(before, mState->setParameterCount);
  EXPECT_EQ(0.0f, mState->params[2]);
}

TEST(VSTStateData, KeepsParameterValuesWithoutAPlugin)
{
  CMemDataObject saved;
  saved.WriteInt("version", 2);
  saved.WriteBool("bypassed", false);
  saved.WriteInt("uniqueID", 77);
  for (int i = 0; i < 10; ++i)
    saved.WriteDouble(("p" + std::to_string(i)).c_str(), i / 10.0);
  saved.WriteInt("programNumber", 3);
  saved.WriteString("programName", "Kept");

  CVSTStateData data;
  EXPECT_TRUE(data.DeSerialize(saved));
  CMemDataObject written;
  EXPECT_TRUE(data.Serialize(written));
  EXPECT_EQ(saved.GetItemsCount(), written.GetItemsCount());
  double p9 = 0.0;
  EXPECT_TRUE(written.ReadDouble("p9", p9));
  EXPECT_EQ(0.9, p9);

  // A complete state with fewer values replaces the kept ones.
  for (int i = 5; i < 10; ++i)
    saved.RemoveItem(("p" + std::to_string(i)).c_str());
  EXPECT_TRUE(data.DeSerialize(saved));
  EXPECT_FALSE(data.GetData().HasItem("p7"));
  EXPECT_TRUE(data.GetData().HasItem("p4"));

  // A copy is deep.
  CVSTStateData copy(data);
  EXPECT_EQ(data.GetData().GetItemsCount(), copy.GetData().GetItemsCount());
}

} // namespace
