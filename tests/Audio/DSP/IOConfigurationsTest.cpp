/*
 * Checks channel layouts, their buses and the search that picks a layout for a requested number of
 * channels. A CIOConfiguration holds one layout; a CProcessInfo is a layout itself and also
 * carries a list of alternatives with a default index. The free helper functions work on that pair
 * and fall back on the process info itself where an index names no listed configuration. Two
 * factory functions build the process infos that the search tests run their request tables
 * against. A process info built from configurations starts without buses of its own and takes them
 * over when UpdateBusInfos runs.
 */
#include "Corvel/Audio/DSP/IOConfigurations.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Core/TCommand.h"

using namespace Corvel::Audio::DSP;

namespace {

// The mono mixer channel's layouts: "Mono SC" (2 in with two 1-channel input buses, the second the side
// chain; 1 out) and "Mono" (1 in, 1 out), default 0.
CProcessInfo MakeMonoProcessInfo()
{
  // The first channel 7 is a throwaway value: the configuration renumbers its buses from their
  // widths, so these two end up starting at channels 0 and 1.
  const CBusInfo buses[2] = {CBusInfo(nullptr, 7, 1), CBusInfo("Side Chain", 7, 1)};
  // The two counts after the channel info pointers are the input and output bus counts. An output
  // bus count of 0 still yields the automatic "Output" bus. List order matters, because the tests
  // refer to "Mono SC" as index 0 and "Mono" as index 1.
  const CIOConfiguration configurations[2] = {
      CIOConfiguration(2, 1, "Mono SC", nullptr, nullptr, 2, 0, buses, nullptr),
      CIOConfiguration(1, 1, "Mono"),
  };
  return CProcessInfo(2, configurations, 0);
}

// A: 2/2 without buses of its own beyond the automatic ones; B: 2/2 with two 1-channel input buses.
CProcessInfo MakeBusChoiceProcessInfo()
{
  const CBusInfo buses[2] = {CBusInfo("L", 0, 1), CBusInfo("R", 0, 1)};
  CIOConfiguration a(2, 2, "A");
  // Constructing with 2 inputs has already added an "Input" bus, so it has to be removed again.
  // The bus helpers still count one bus for such a side because it has channels.
  a.GetInputBusesList().SetSize(0, true); // no input buses: one effective bus
  // A comes first so that a full tie in the search is visible as index 0. Both have the same
  // channel counts, which leaves the buses as the one thing that can favour B.
  const CIOConfiguration configurations[2] = {a, CIOConfiguration(2, 2, "B", nullptr, nullptr, 2, 0, buses, nullptr)};
  return CProcessInfo(2, configurations, 0);
}

// A side with channels and no given buses gets one bus that starts at channel 0 and spans the
// whole side; a side with 0 channels gets none.
TEST(CIOConfigurationTest, AutomaticBusesFollowTheChannels)
{
  CIOConfiguration none(0, 0, "none");
  EXPECT_EQ(none.GetInputBusInfos().GetCount(), 0);
  EXPECT_EQ(none.GetOutputBusInfos().GetCount(), 0);

  CIOConfiguration stereoIn(2, 0, "in only");
  ASSERT_EQ(stereoIn.GetInputBusInfos().GetCount(), 1);
  EXPECT_STREQ(stereoIn.GetInputBusInfos().GetItem(0).GetName(), "Input");
  EXPECT_EQ(stereoIn.GetInputBusInfos().GetItem(0).GetFirstChannel(), 0);
  EXPECT_EQ(stereoIn.GetInputBusInfos().GetItem(0).GetChannelsCount(), 2);
  EXPECT_EQ(stereoIn.GetOutputBusInfos().GetCount(), 0);
  EXPECT_STREQ(stereoIn.GetName(), "in only");
  // An omitted comment reads as an empty string, not as null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(stereoIn.GetComment(), "");
}

TEST(CIOConfigurationTest, ChannelEntriesAreDefaultsOrCopies)
{
  const CInputInfo inputs[2] = {CInputInfo("Left", "l"), CInputInfo("Right")};
  // Inputs are copied from the array, while the null output pointer leaves three default entries
  // named "Out".
  CIOConfiguration configuration(2, 3, "Main", inputs, nullptr);
  // The counts are fatal assertions because the item lookups below would otherwise index past the
  // end of a shorter list.
  ASSERT_EQ(configuration.GetInputInfos().GetCount(), 2);
  ASSERT_EQ(configuration.GetOutputInfos().GetCount(), 3);
  EXPECT_STREQ(configuration.GetInputInfos().GetItem(0).GetName(), "Left");
  EXPECT_STREQ(configuration.GetInputInfos().GetItem(0).GetComment(), "l");
  EXPECT_STREQ(configuration.GetInputInfos().GetItem(1).GetName(), "Right");
  EXPECT_STREQ(configuration.GetOutputInfos().GetItem(2).GetName(), "Out");
  ASSERT_EQ(configuration.GetOutputBusInfos().GetCount(), 1);
  EXPECT_STREQ(configuration.GetOutputBusInfos().GetItem(0).GetName(), "Output");
  EXPECT_EQ(configuration.GetOutputBusInfos().GetItem(0).GetChannelsCount(), 3);
}

TEST(CIOConfigurationTest, GivenBusesAreNumberedInOrder)
{
  // The given first channels 5, 9 and 0 differ from the expected ones on purpose. Adding up the
  // widths 2, 1 and 3 gives starts of 0, 2 and 3, and the total fills the 6 inputs.
  const CBusInfo buses[3] = {CBusInfo("Main", 5, 2), CBusInfo("Side Chain", 9, 1), CBusInfo("Aux", 0, 3)};
  CIOConfiguration configuration(6, 2, "Buses", nullptr, nullptr, 3, 0, buses, nullptr);
  Corvel::Containers::IConstVector<IBusInfo> const& inputBuses = configuration.GetInputBusInfos();
  ASSERT_EQ(inputBuses.GetCount(), 3) << "no automatic \"Input\" bus";
  const int expectedFirst[3] = {0, 2, 3};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_STREQ(inputBuses.GetItem(i).GetName(), buses[i].GetName()) << "bus " << i;
    EXPECT_EQ(inputBuses.GetItem(i).GetFirstChannel(), expectedFirst[i]) << "bus " << i;
    EXPECT_EQ(inputBuses.GetItem(i).GetChannelsCount(), buses[i].GetChannelsCount()) << "bus " << i;
  }
  EXPECT_STREQ(configuration.GetOutputBusInfos().GetItem(0).GetName(), "Output");

  // A bus count without a bus array creates that many empty entries. Their widths are 0, so the
  // second one also starts at channel 0, and the 2 input channels are not spread over them.
  CIOConfiguration unnamed(2, 1, "Counts only", nullptr, nullptr, 2, 0, nullptr, nullptr);
  ASSERT_EQ(unnamed.GetInputBusInfos().GetCount(), 2);
  EXPECT_STREQ(unnamed.GetInputBusInfos().GetItem(1).GetName(), "");
  EXPECT_EQ(unnamed.GetInputBusInfos().GetItem(1).GetChannelsCount(), 0);
  EXPECT_EQ(unnamed.GetInputBusInfos().GetItem(1).GetFirstChannel(), 0);
}

TEST(CIOConfigurationTest, CopiesAreDeep)
{
  const CBusInfo buses[2] = {CBusInfo("a", 0, 1), CBusInfo("b", 0, 1)};
  CIOConfiguration source(2, 1, "Source", nullptr, nullptr, 2, 0, buses, nullptr);
  source.SetComment("comment");
  CIOConfiguration copy(source);
  // The cast selects construction from the interface, which has to read everything through the
  // virtual getters, instead of the ordinary copy constructor used one line above.
  CIOConfiguration fromInterface(static_cast<IIOConfiguration const&>(source));
  CIOConfiguration assigned;
  assigned = source;
  // The source is changed after the three copies were made. A copy that shared its lists with the
  // source would now show "changed" in the loop below.
  source.GetInputBusesList().GetElement(1).SetName("changed");
  source.GetInputInfosList().GetElement(0).SetName("changed");
  for (CIOConfiguration const* c : {&copy, &fromInterface, &assigned})
  {
    EXPECT_STREQ(c->GetName(), "Source");
    EXPECT_STREQ(c->GetComment(), "comment");
    ASSERT_EQ(c->GetInputBusInfos().GetCount(), 2);
    EXPECT_STREQ(c->GetInputBusInfos().GetItem(1).GetName(), "b");
    EXPECT_EQ(c->GetInputBusInfos().GetItem(1).GetFirstChannel(), 1);
    EXPECT_STREQ(c->GetInputInfos().GetItem(0).GetName(), "In");
    EXPECT_EQ(c->GetOutputInfos().GetCount(), 1);
  }
}

// Shrinking discards the entries beyond the new count. Going from 3 to 1 and back to 3 gives a
// fresh "In" at index 2, not the earlier "Side".
TEST(CIOConfigurationTest, ChannelListsRegrowWithDefaultEntries)
{
  CIOConfiguration configuration(3, 0, "c");
  configuration.GetInputInfosList().GetElement(2).SetName("Side");
  configuration.SetInputsCount(1);
  configuration.SetInputsCount(3);
  EXPECT_STREQ(configuration.GetInputInfos().GetItem(2).GetName(), "In");
}

TEST(CBusInfoTest, CopyFromTakesEveryFieldAndNotifies)
{
  CBusInfo source("Side Chain", 1, 1, "sc");
  CBusInfo target;
  int events = 0;
  // A local listener that counts through a pointer, so the test can read the number of
  // notifications from its own variable.
  struct SCounter
  {
    int* mEvents;
    void Count() { ++*mEvents; }
  } counter{&events};
  Corvel::Core::TCommand<SCounter> command(&counter, &SCounter::Count);
  target.GetChangedEvent().AddListener(&command);
  // Copying goes through the interface, so the fields have to arrive by way of the getters.
  target.CopyFrom(static_cast<IBusInfo const&>(source));
  EXPECT_STREQ(target.GetName(), "Side Chain");
  EXPECT_STREQ(target.GetComment(), "sc");
  EXPECT_EQ(target.GetFirstChannel(), 1);
  EXPECT_EQ(target.GetChannelsCount(), 1);
  // At least one notification is required; how many a copy sends is left open.
  EXPECT_GE(events, 1);
  EXPECT_TRUE(target == source);
  // The command is declared after the target and is therefore destroyed first. Removing it here
  // keeps the target's event from holding a pointer to a dead listener.
  target.GetChangedEvent().RemoveAllListenersOf(&command);
}

// The helpers report effective buses: the stored ones, or a single bus with all channels if none
// is stored but the side has channels. A bus index outside that range, negative ones included, has
// 0 channels.
TEST(BusHelpersTest, BusCountsAndChannels)
{
  struct SCase
  {
    char const* mName;
    CIOConfiguration mConfiguration;
    int mInputBuses;
    int mBus0Channels;
    int mBus1Channels;
  };
  const CBusInfo buses[2] = {CBusInfo(nullptr, 0, 1), CBusInfo("Side Chain", 0, 3)};
  // Changed before it goes into the table, since the constructor adds a bus for the 2 inputs. The
  // row expects 1 bus with 2 channels even though the list is empty.
  CIOConfiguration noBuses(2, 2, "2 in, no buses");
  noBuses.GetInputBusesList().SetSize(0, true);
  const SCase cases[] = {
      {"2 in, no buses", noBuses, 1, 2, 0},
      {"no inputs", CIOConfiguration(0, 2, "out only"), 0, 0, 0},
      {"automatic bus", CIOConfiguration(3, 1, "auto"), 1, 3, 0},
      {"two buses", CIOConfiguration(4, 1, "sc", nullptr, nullptr, 2, 0, buses, nullptr), 2, 1, 3},
  };
  for (SCase const& c : cases)
  {
    EXPECT_EQ(GetInputBusesCount(c.mConfiguration), c.mInputBuses) << c.mName;
    EXPECT_EQ(GetInputBusChannels(c.mConfiguration, 0), c.mBus0Channels) << c.mName;
    EXPECT_EQ(GetInputBusChannels(c.mConfiguration, 1), c.mBus1Channels) << c.mName;
    EXPECT_EQ(GetInputBusChannels(c.mConfiguration, -1), 0) << c.mName;
  }
  EXPECT_EQ(GetOutputBusesCount(CIOConfiguration(2, 0, "no outputs")), 0);
  EXPECT_EQ(GetOutputBusChannels(CIOConfiguration(2, 3, "x"), 0), 3);
}

// Without a list the process info counts as its own single configuration, so the count helper
// gives 1 while the list is empty and the default index is -1.
TEST(CProcessInfoTest, FixedLayoutIsItsOwnOnlyConfiguration)
{
  CProcessInfo processInfo(2, 2);
  EXPECT_STREQ(processInfo.GetName(), "Main");
  EXPECT_EQ(processInfo.GetIOConfigurations().GetCount(), 0);
  EXPECT_EQ(processInfo.GetDefaultIOConfigurationIndex(), -1);
  EXPECT_EQ(GetIOConfigurationsCount(processInfo), 1);
  // The addresses are compared to prove that the very object is returned and not an equal copy.
  // The cast gives both sides the same interface pointer type.
  EXPECT_EQ(&GetIOConfiguration(processInfo, 0), static_cast<IIOConfiguration const*>(&processInfo));
  EXPECT_EQ(&GetDefaultIOConfiguration(processInfo), static_cast<IIOConfiguration const*>(&processInfo));
  EXPECT_EQ(processInfo.GetInputBusInfos().GetCount(), 1);
  // The search looks at listed configurations, so even a request that equals the own 2/2 layout
  // gives -1 here.
  EXPECT_EQ(FindIOConfiguration(processInfo, 2, 2, 0, 0), -1);

  CProcessInfo empty;
  EXPECT_STREQ(empty.GetName(), "");
  EXPECT_EQ(empty.GetInputInfos().GetCount(), 0);
  EXPECT_EQ(empty.GetInputBusInfos().GetCount(), 0);
}

// The channel counts are the maxima over the list, taken per side: inputs max(2, 1) = 2 and
// outputs max(1, 1) = 1. The channel entries are defaults.
TEST(CProcessInfoTest, BuiltFromConfigurationsSpansTheWidest)
{
  CProcessInfo mono = MakeMonoProcessInfo();
  EXPECT_STREQ(mono.GetName(), "Main");
  EXPECT_EQ(mono.GetInputInfos().GetCount(), 2);
  EXPECT_EQ(mono.GetOutputInfos().GetCount(), 1);
  EXPECT_STREQ(mono.GetInputInfos().GetItem(1).GetName(), "In");
  EXPECT_EQ(mono.GetInputBusInfos().GetCount(), 0) << "no buses of its own";
  EXPECT_EQ(mono.GetIOConfigurations().GetCount(), 2);
  EXPECT_EQ(mono.GetDefaultIOConfigurationIndex(), 0);
  EXPECT_STREQ(GetDefaultIOConfiguration(mono).GetName(), "Mono SC");
  EXPECT_STREQ(GetIOConfiguration(mono, 1).GetName(), "Mono");
  IIOConfiguration const& sideChain = GetIOConfiguration(mono, 0);
  EXPECT_EQ(sideChain.GetInputBusInfos().GetItem(0).GetFirstChannel(), 0);
  EXPECT_EQ(sideChain.GetInputBusInfos().GetItem(1).GetFirstChannel(), 1);
  EXPECT_STREQ(sideChain.GetInputBusInfos().GetItem(1).GetName(), "Side Chain");
  EXPECT_STREQ(sideChain.GetOutputBusInfos().GetItem(0).GetName(), "Output");
}

TEST(CProcessInfoTest, CopiesKeepConfigurationsAndDefault)
{
  CProcessInfo mono = MakeMonoProcessInfo();
  // Covers construction from the interface; the plain assignment below is the second way to copy.
  // Both must bring along the nested buses of the listed configurations.
  CProcessInfo copy(static_cast<IProcessInfo const&>(mono));
  CProcessInfo assigned;
  assigned = mono;
  for (CProcessInfo const* c : {&copy, &assigned})
  {
    EXPECT_EQ(c->GetIOConfigurations().GetCount(), 2);
    EXPECT_EQ(c->GetDefaultIOConfigurationIndex(), 0);
    EXPECT_EQ(c->GetInputInfos().GetCount(), 2);
    EXPECT_STREQ(c->GetIOConfigurations().GetItem(0).GetInputBusInfos().GetItem(1).GetName(), "Side Chain");
  }
}

// With two configurations the valid indices are 0 and 1. Both 5 as an argument and 7 as the
// default lead back to the process info, so callers get a usable reference in either case.
TEST(CProcessInfoTest, OutOfRangeIndicesGiveTheProcessInfoItself)
{
  CProcessInfo mono = MakeMonoProcessInfo();
  EXPECT_EQ(&GetIOConfiguration(mono, 5), static_cast<IIOConfiguration const*>(&mono));
  mono.SetDefaultIOConfigurationIndex(7);
  EXPECT_EQ(&GetDefaultIOConfiguration(mono), static_cast<IIOConfiguration const*>(&mono));
}

TEST(CProcessInfoTest, MaximaOverItselfAndItsConfigurations)
{
  CProcessInfo mono = MakeMonoProcessInfo();
  EXPECT_EQ(GetMaxInputChannels(mono), 2);
  EXPECT_EQ(GetMaxOutputChannels(mono), 1);
  // The process info stores no buses, so its 2 inputs count as one effective bus 0. That beats the
  // 1 channel that bus 0 has in both configurations.
  EXPECT_EQ(GetMaxInputBusChannels(mono, 0), 2) << "the process info's own inputs count";
  EXPECT_EQ(GetMaxInputBusChannels(mono, 1), 1) << "the side chain";
  // No layout here has a third bus, so the maximum stays 0.
  EXPECT_EQ(GetMaxInputBusChannels(mono, 2), 0);

  const CBusInfo buses[2] = {CBusInfo(nullptr, 0, 2), CBusInfo("Side Chain", 0, 2)};
  const CIOConfiguration configurations[2] = {CIOConfiguration(4, 2, "Stereo SC", nullptr, nullptr, 2, 0, buses, nullptr),
                                              CIOConfiguration(2, 2, "Stereo")};
  CProcessInfo stereo(2, configurations, 1);
  EXPECT_EQ(GetMaxInputChannels(stereo), 4);
  EXPECT_EQ(GetMaxInputBusChannels(stereo, 0), 4) << "own inputs count, no own buses";
  EXPECT_EQ(GetMaxInputBusChannels(stereo, 1), 2);
  // This copies the two 2-channel buses of "Stereo SC" to the process info. Its 4 inputs then no
  // longer count as one wide bus, and the maximum for bus 0 drops from 4 to 2.
  stereo.UpdateBusInfos();
  EXPECT_EQ(GetMaxInputBusChannels(stereo, 0), 2) << "own bus 0 now has 2 channels";
}

// Each side is resized to the largest count in the list: inputs max(1, 4) = 4, outputs max(3, 2) =
// 3. Entries that already exist keep their names, and new ones get the defaults.
TEST(CProcessInfoTest, ResizeChannelInfosFollowsTheConfigurations)
{
  CProcessInfo processInfo;
  processInfo.GetIOConfigurationsList().SetSize(2, true);
  processInfo.GetIOConfigurationsList().GetElement(0) = CIOConfiguration(1, 3, "a");
  processInfo.GetIOConfigurationsList().GetElement(1) = CIOConfiguration(4, 2, "b");
  processInfo.SetInputsCount(1);
  processInfo.GetInputInfosList().GetElement(0).SetName("Kept");
  processInfo.ResizeChannelInfos();
  EXPECT_EQ(processInfo.GetInputInfos().GetCount(), 4);
  EXPECT_EQ(processInfo.GetOutputInfos().GetCount(), 3);
  EXPECT_STREQ(processInfo.GetInputInfos().GetItem(0).GetName(), "Kept");
  EXPECT_STREQ(processInfo.GetInputInfos().GetItem(3).GetName(), "In");
  EXPECT_STREQ(processInfo.GetOutputInfos().GetItem(2).GetName(), "Out");

  // An empty list has a maximum of 0, so the resize removes even the renamed entry.
  processInfo.GetIOConfigurationsList().SetSize(0, true);
  processInfo.ResizeChannelInfos();
  EXPECT_EQ(processInfo.GetInputInfos().GetCount(), 0);
}

// Each side picks its source separately, first by number of buses and then by number of channels.
// Inputs therefore come from "sc" with 2 buses although "wide" has 4 channels, and outputs come
// from "wide out", whose single bus has 6 channels against 1.
TEST(CProcessInfoTest, UpdateBusInfosTakesTheBestEquippedConfigurations)
{
  const CBusInfo twoBuses[2] = {CBusInfo("Main", 0, 1), CBusInfo("Side Chain", 0, 1)};
  CIOConfiguration wideNoBus(4, 0, "wide");
  wideNoBus.GetInputBusesList().SetSize(0, true);
  const CIOConfiguration configurations[3] = {
      wideNoBus,
      CIOConfiguration(2, 1, "sc", nullptr, nullptr, 2, 0, twoBuses, nullptr),
      CIOConfiguration(2, 6, "wide out"),
  };
  CProcessInfo processInfo(3, configurations, 1);
  processInfo.UpdateBusInfos();
  ASSERT_EQ(processInfo.GetInputBusInfos().GetCount(), 2) << "most buses wins over more channels";
  EXPECT_STREQ(processInfo.GetInputBusInfos().GetItem(1).GetName(), "Side Chain");
  EXPECT_EQ(processInfo.GetInputBusInfos().GetItem(1).GetFirstChannel(), 1);
  ASSERT_EQ(processInfo.GetOutputBusInfos().GetCount(), 1);
  EXPECT_EQ(processInfo.GetOutputBusInfos().GetItem(0).GetChannelsCount(), 6) << "same bus count: more channels";

  // Chosen for its channels alone: the side gets no buses.
  CIOConfiguration onlyNoBus(3, 0, "plain");
  onlyNoBus.GetInputBusesList().SetSize(0, true);
  CProcessInfo plain(1, &onlyNoBus, 0);
  // Gives the process info a bus beforehand, so that the count of 0 below proves the list was
  // replaced and not merely left empty.
  plain.GetInputBusesList().SetSize(1, true);
  plain.UpdateBusInfos();
  EXPECT_EQ(plain.GetInputBusInfos().GetCount(), 0);

  // No configuration qualifies on the output side: its buses stay.
  plain.GetOutputBusesList().SetSize(1, true);
  plain.GetOutputBusesList().GetElement(0) = CBusInfo("kept", 0, 2);
  plain.UpdateBusInfos();
  ASSERT_EQ(plain.GetOutputBusInfos().GetCount(), 1);
  EXPECT_STREQ(plain.GetOutputBusInfos().GetItem(0).GetName(), "kept");
}

// A configuration needs at least the requested channels, and the smallest surplus wins. For 0/0,
// "Mono SC" has 2 + 1 = 3 channels too many and "Mono" 1 + 1 = 2, so index 1 is chosen. Bus counts
// of 0 state no wish, and channel counts of -1 lead to index 0.
TEST(FindIOConfigurationTest, MonoChannelRequests)
{
  struct SCase
  {
    char const* mName;
    int mInputs;
    int mOutputs;
    int mInputBuses;
    int mOutputBuses;
    int mExpected;
  };
  static const SCase kCases[] = {
      {"1/1 exact", 1, 1, 0, 0, 1},
      {"2/1 exact", 2, 1, 0, 0, 0},
      {"1/2: no configuration has 2 outputs", 1, 2, 0, 0, -1},
      {"own layout", -1, -1, 0, 0, 0},
      {"channel distance decides before buses", 1, 1, 2, 0, 1},
      {"side chain asked by buses", 2, 1, 2, 1, 0},
      {"4/4: too many", 4, 4, 0, 0, -1},
      {"0/0: fewest surplus", 0, 0, 0, 0, 1},
  };
  const CProcessInfo mono = MakeMonoProcessInfo();
  for (SCase const& c : kCases)
    EXPECT_EQ(FindIOConfiguration(mono, c.mInputs, c.mOutputs, c.mInputBuses, c.mOutputBuses), c.mExpected) << c.mName;
}

// For 1/2 both layouts have one input too many, so buses decide. Asked for 2 buses, A is one short
// with its single effective bus and B wins; asked for 1, both have enough, and the earlier index
// is kept.
TEST(FindIOConfigurationTest, BusCountsBreakChannelTies)
{
  struct SCase
  {
    char const* mName;
    int mInputs;
    int mOutputs;
    int mInputBuses;
    int mExpected;
  };
  static const SCase kCases[] = {
      {"two buses asked: B reaches it", 1, 2, 2, 1},
      {"one bus asked: B's surplus bus is not closer", 1, 2, 1, 0},
      {"any buses: full tie keeps the earlier", 1, 2, 0, 0},
      {"exact with buses", 2, 2, 2, 1},
      {"exact without buses", 2, 2, 0, 0},
  };
  const CProcessInfo processInfo = MakeBusChoiceProcessInfo();
  for (SCase const& c : kCases)
    EXPECT_EQ(FindIOConfiguration(processInfo, c.mInputs, c.mOutputs, c.mInputBuses, 0), c.mExpected) << c.mName;
}

// The request is both input and output: it receives the found index and the limited channel
// counts. For 4/4 the index is -1 and the process info's own 2/1 becomes the limit, while
// automatic counts of -1 pass through unchanged.
TEST(ClampChannelsToIOConfigurationTest, RequestsAgainstTheMonoChannel)
{
  struct SCase
  {
    char const* mName;
    int mInputs;
    int mOutputs;
    int mIndex;
    int mClampedInputs;
    int mClampedOutputs;
  };
  static const SCase kCases[] = {
      {"4/4 finds nothing, clamps to the process info", 4, 4, -1, 2, 1},
      {"1/1", 1, 1, 1, 1, 1},
      {"2/1", 2, 1, 0, 2, 1},
      {"automatic", -1, -1, 0, -1, -1},
  };
  const CProcessInfo mono = MakeMonoProcessInfo();
  for (SCase const& c : kCases)
  {
    CChannelRequest request;
    // No row expects 5, so a stale index that was not overwritten shows up as a failure.
    request.mIOConfigurationIndex = 5;
    request.mInputChannels = c.mInputs;
    request.mOutputChannels = c.mOutputs;
    ClampChannelsToIOConfiguration(mono, request);
    EXPECT_EQ(request.mIOConfigurationIndex, c.mIndex) << c.mName;
    EXPECT_EQ(request.mInputChannels, c.mClampedInputs) << c.mName;
    EXPECT_EQ(request.mOutputChannels, c.mClampedOutputs) << c.mName;
  }
}

} // namespace
