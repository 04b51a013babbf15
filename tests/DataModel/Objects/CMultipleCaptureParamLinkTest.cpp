/*
 * Checks a link that reads several source parameters, reduces them to one number with a mux
 * function, optionally passes it through a further function and writes it to the destination
 * parameters. With normalising, sources are taken as positions within their ranges and the result
 * is mapped onto the range of the destination it goes to. The link also forwards gestures from
 * sources to destinations, and a trigger range decides which source changes count. A parameter may
 * be source and destination at once.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;
using CorvelTest::CGestureRecorder;
using CorvelTest::CRangeParam;

namespace {

struct SMuxCase
{
  char const* mName;
  std::vector<double> mValues;
  double mExpected;
};

// The minus names negate the reduced result, so -max gives -0.9 and not the largest of the negated
// values. Comparisons test neighbours in order: 0.3, 0.1, 0.2 fails >= at its last pair. A single
// value has no pair to fail and yields 1.
const SMuxCase kMuxCases[] = {
    {"max", {0.2, 0.9, 0.5}, 0.9},
    {"-max", {0.2, 0.9, 0.5}, -0.9},
    {"min", {0.2, 0.9, 0.5}, 0.2},
    {"-min", {0.2, 0.9, 0.5}, -0.2},
    {"mean", {0.2, 0.9, 0.5}, 1.6 / 3.0},
    {"-mean", {0.2, 0.9, 0.5}, -1.6 / 3.0},
    {"<", {0.1, 0.2, 0.2}, 0.0},
    {"<=", {0.1, 0.2, 0.2}, 1.0},
    {"<", {0.1, 0.2, 0.3}, 1.0},
    {">", {0.3, 0.2, 0.1}, 1.0},
    {">", {0.3, 0.3, 0.1}, 0.0},
    {">=", {0.3, 0.3, 0.1}, 1.0},
    {">=", {0.3, 0.1, 0.2}, 0.0},
    {"=", {0.4}, 1.0},
    {"=", {0.4, 0.4, 0.4}, 1.0},
    {"=", {0.4, 0.4, 0.5}, 0.0},
    {"<", {0.7}, 1.0},
};

TEST(CMultipleParamLinkMuxTest, ReducesTheSourcesInOrder)
{
  for (SMuxCase const& row : kMuxCases)
  {
    std::vector<std::unique_ptr<CRangeParam>> sources;
    CMultipleCaptureParamLink link;
    for (double value : row.mValues)
    {
      sources.emplace_back(new CRangeParam(-10.0, 10.0, value));
      link.AddSource(sources.back().get());
    }
    MuxFunction mux = FindMuxFunction(row.mName);
    ASSERT_NE(mux, nullptr) << row.mName;
    link.SetMuxFunction(mux);
    EXPECT_NEAR(link.ComputeValue(), row.mExpected, 1e-12) << row.mName;
    link.Disconnect();
  }
}

TEST(CMultipleParamLinkMuxTest, UnknownNamesFindNothing)
{
  // Matching is exact: case and a trailing space count.
  for (char const* name : {"", "MAX", "average", "<>", "mean "})
    EXPECT_EQ(FindMuxFunction(name), nullptr) << name;
  EXPECT_EQ(FindMuxFunction(nullptr), nullptr);
}

// Sources and destinations as the skin's model connects them.
class CMultipleParamLinkTest : public ::testing::Test
{
protected:
  CMultipleParamLinkTest()
      : mWide(0.0, 10.0, 5.0), mUnit(0.0, 1.0, 1.0), mDestination(-1.0, 1.0, 0.0), mOther(0.0, 100.0, 0.0)
  {
  }

  CRangeParam mWide;
  CRangeParam mUnit;
  CRangeParam mDestination;
  CRangeParam mOther;
};

TEST_F(CMultipleParamLinkTest, NormalisedMeanMapsOntoEachDestination)
{
  CMultipleCaptureParamLink link;
  link.SetMuxFunction(&MuxMean);
  link.SetNormalized(true);
  link.AddSource(&mWide);
  link.AddSource(&mUnit);
  link.AddDestination(&mDestination);
  link.AddDestination(&mOther);
  link.Enable(true);
  // 5 in 0..10 is 0.5 and 1 in 0..1 is 1, so the mean is 0.75. That is 0.5 on -1..1 and 75 on
  // 0..100.
  EXPECT_DOUBLE_EQ(link.ComputeValue(), 0.75);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 75.0);

  // Reversing turns 0.75 into 1 - 0.75 = 0.25, which lands at -0.5 and 25.
  link.SetReverse(true);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), -0.5);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 25.0);
}

TEST_F(CMultipleParamLinkTest, NormalisedResultIsClampedBeforeMapping)
{
  CMultipleCaptureParamLink link;
  link.SetNormalized(true);
  link.AddSource(&mWide);
  link.AddDestination(&mOther);
  link.Enable(true);
  // The function returns 2 whatever the source holds; unclamped, that would map to 200 on 0..100.
  link.SetFunction(new Corvel::Math::CConstantFunction(2.0), true);
  EXPECT_DOUBLE_EQ(link.ComputeValue(), 1.0);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 100.0);
}

TEST_F(CMultipleParamLinkTest, ReverseIsAppliedAlsoWithoutNormalising)
{
  CMultipleCaptureParamLink link;
  link.AddSource(&mUnit);
  link.AddDestination(&mOther);
  mUnit.SetValue(0.25);
  link.SetReverse(true);
  link.Enable(true);
  // 1 - 0.25 is written as it is, without mapping onto 0..100.
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 0.75);
}

TEST_F(CMultipleParamLinkTest, FunctionSettingRefreshesAlsoWhileDisabled)
{
  CMultipleCaptureParamLink link;
  link.AddSource(&mWide);
  link.AddDestination(&mOther);
  link.SetMuxFunction(&MuxMean);
  // Up to here the disabled link has written nothing, not even for the new mux function. Setting
  // the function does write: 2 * 5 = 10.
  EXPECT_EQ(mOther.GetValue(), 0.0);
  link.SetFunction(CorvelTest::MakeLinearFunction(2.0, 0.0), true);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 10.0);
}

TEST_F(CMultipleParamLinkTest, AddingADestinationToAnEnabledLinkWritesIt)
{
  CMultipleCaptureParamLink link;
  link.AddSource(&mWide);
  link.Enable(true);
  link.AddDestination(&mOther);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 5.0);

  CRangeParam quiet(0.0, 100.0, 0.0);
  link.SetTriggerOnModifyOnly(true);
  // With triggering on modification only, joining an enabled link does not write the destination,
  // so it keeps its 0.
  link.AddDestination(&quiet);
  EXPECT_EQ(quiet.GetValue(), 0.0);
  link.SetTriggerOnModifyOnly(false);
  link.Pause(true);
  CRangeParam paused(0.0, 100.0, 0.0);
  link.AddDestination(&paused);
  EXPECT_EQ(paused.GetValue(), 0.0);
  link.Pause(false);
  EXPECT_DOUBLE_EQ(paused.GetValue(), 5.0) << "resuming refreshes";
  // quiet and paused are declared after the link and destroyed before it, so the link has to let
  // go of them first.
  link.Disconnect();
}

TEST_F(CMultipleParamLinkTest, SourceChangesRecomputeFromAllSources)
{
  CMultipleCaptureParamLink link;
  link.SetMuxFunction(&MuxMax);
  link.AddSource(&mWide);
  link.AddSource(&mUnit);
  link.AddDestination(&mOther);
  link.Enable(true);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 5.0);
  // mUnit still holds 1, so the maximum is 1; passing on just the changed source would give 0.5.
  mWide.SetValue(0.5);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 1.0);
  link.Enable(false);
  mWide.SetValue(7.0);
  EXPECT_DOUBLE_EQ(mOther.GetValue(), 1.0) << "a disabled link writes nothing";
}

TEST(CMultipleParamLinkTriggerTest, SingleFloatBoundRejectsItsDoubleValue)
{
  CRangeParam source(0.0, 1.0, 0.5);
  CRangeParam destination(0.0, 1.0, 0.0);
  CMultipleCaptureParamLink link;
  link.AddSource(&source);
  link.AddDestination(&destination);
  link.EnableTriggerMin(true);
  // As a float 0.1 is about 0.1000000015, so the double 0.1 falls just below the bound.
  link.SetTriggerMin(static_cast<float>(0.1));
  link.Enable(true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.5);

  source.SetValue(0.1);
  EXPECT_FALSE(link.InTriggerRange(&source)) << "0.1f lies slightly above 0.1";
  EXPECT_EQ(destination.GetValue(), 0.5) << "a change outside the trigger range writes nothing";
  source.SetValue(0.2);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.2);
  EXPECT_TRUE(link.InTriggerRange(nullptr));
}

TEST(CMultipleParamLinkTriggerTest, ExclusiveGroupOfSwitches)
{
  // Three switches that are sources and destinations at once: turning one on turns the others off.
  CRangeParam a(0.0, 1.0, 0.5);
  CRangeParam b(0.0, 1.0, 1.0);
  CRangeParam c(0.0, 1.0, 1.0);
  CMultipleCaptureParamLink link;
  // The constant makes the written value 0 whatever the mux function yields, so a write from this
  // link switches its target off. With both trigger bounds at 1, a switch has to be fully on to
  // cause one.
  link.SetFunction(new Corvel::Math::CConstantFunction(0.0), true);
  link.EnableTriggerMin(true);
  link.SetTriggerMin(1.0);
  link.EnableTriggerMax(true);
  link.SetTriggerMax(1.0);
  for (CRangeParam* param : {&a, &b, &c})
  {
    link.AddSource(param);
    link.AddDestination(param);
  }
  link.Enable(true);
  EXPECT_EQ(a.GetValue(), 0.0) << "a refresh writes only those outside the trigger range";
  EXPECT_EQ(b.GetValue(), 1.0);
  EXPECT_EQ(c.GetValue(), 1.0);

  // Writing 0 to b and c changes two sources as well, but 0 is outside the trigger range, so those
  // changes write nothing back to a.
  a.SetValue(1.0);
  EXPECT_EQ(a.GetValue(), 1.0) << "never written by its own change";
  EXPECT_EQ(b.GetValue(), 0.0);
  EXPECT_EQ(c.GetValue(), 0.0);

  // b is already 0, so its value could not reveal another write of 0; the count of the set event
  // can.
  CCountingListener written(b.GetValueSetEvent());
  a.SetValue(0.0);
  EXPECT_EQ(written.GetCount(), 0) << "a change outside the trigger range writes nothing";
}

// Every begin the link puts on a destination is matched by exactly one end, whatever happens to the link
// in the middle of the gesture.
struct SMultipleGestureCase
{
  char const* mName;
  // Takes the owning pointer by reference so that a case can destroy the link.
  std::function<void(std::unique_ptr<CMultipleCaptureParamLink>&)> mAction;
};

const SMultipleGestureCase kMultipleGestureCases[] = {
    {"normal drag", [](std::unique_ptr<CMultipleCaptureParamLink>&) {}},
    {"switched off", [](std::unique_ptr<CMultipleCaptureParamLink>& link) { link->Enable(false); }},
    {"switched off while paused", [](std::unique_ptr<CMultipleCaptureParamLink>& link) {
       // Pausing already ends the forwarded gestures, so switching off afterwards must not end
       // them a second time.
       link->Pause(true);
       link->Enable(false);
     }},
    {"paused and resumed", [](std::unique_ptr<CMultipleCaptureParamLink>& link) {
       link->Pause(true);
       link->Pause(false);
     }},
    {"sources cleared", [](std::unique_ptr<CMultipleCaptureParamLink>& link) { link->DisconnectAll(); }},
    {"disconnected", [](std::unique_ptr<CMultipleCaptureParamLink>& link) { link->Disconnect(); }},
    {"destroyed", [](std::unique_ptr<CMultipleCaptureParamLink>& link) { link.reset(); }},
};

TEST(CMultipleParamLinkGestureTest, EveryBeginOnADestinationIsMatchedByOneEnd)
{
  for (SMultipleGestureCase const& row : kMultipleGestureCases)
  {
    CRangeParam first(0.0, 1.0, 0.0);
    CRangeParam second(0.0, 1.0, 0.0);
    CRangeParam out1(0.0, 1.0, 0.0);
    CRangeParam out2(0.0, 1.0, 0.0);
    CGestureRecorder out1Gestures(out1);
    CGestureRecorder out2Gestures(out2);
    std::unique_ptr<CMultipleCaptureParamLink> link(new CMultipleCaptureParamLink());
    link->AddSource(&first);
    link->AddSource(&second);
    link->AddDestination(&out1);
    link->AddDestination(&out2);
    link->Enable(true);

    first.BeginCapture();
    EXPECT_TRUE(out1.IsCaptured()) << row.mName;
    EXPECT_TRUE(out2.IsCaptured()) << row.mName;
    // The action runs while the gesture is open; afterwards the source carries on, even where the
    // link is gone.
    row.mAction(link);
    first.SetValue(0.5);
    first.EndCapture();

    EXPECT_FALSE(out1.IsCaptured()) << row.mName;
    EXPECT_FALSE(out2.IsCaptured()) << row.mName;
    // Pausing ends the forwarded gesture and resuming during the drag begins a new one, hence two
    // pairs. The std::string makes this a comparison of text, as two char pointers would compare
    // addresses.
    const int begins = row.mName == std::string("paused and resumed") ? 2 : 1;
    EXPECT_EQ(out1Gestures.GetBegins(), begins) << row.mName;
    EXPECT_EQ(out1Gestures.GetEnds(), begins) << row.mName;
    EXPECT_EQ(out2Gestures.GetBegins(), begins) << row.mName;
    EXPECT_EQ(out2Gestures.GetEnds(), begins) << row.mName;
  }
}

TEST(CMultipleParamLinkGestureTest, SwitchingOffLeavesOtherGesturesAlone)
{
  CRangeParam source(0.0, 1.0, 0.0);
  CRangeParam out(0.0, 1.0, 0.0);
  CMultipleCaptureParamLink link;
  link.AddSource(&source);
  link.AddDestination(&out);
  link.Enable(true);
  // The destination is already in a gesture of its own when the source's begins, so the link has
  // none of its own to end there.
  out.BeginCapture();
  source.BeginCapture();
  link.Enable(false);
  EXPECT_TRUE(out.IsCaptured()) << "the link did not begin this gesture";
  source.EndCapture();
  out.EndCapture();
}

TEST(CMultipleParamLinkGestureTest, EnablingDuringAGestureJoinsIt)
{
  CRangeParam source(0.0, 1.0, 0.0);
  CRangeParam sourceAndOut(0.0, 1.0, 0.0);
  CRangeParam out(0.0, 1.0, 0.0);
  CMultipleCaptureParamLink link;
  link.AddSource(&source);
  link.AddSource(&sourceAndOut);
  link.AddDestination(&sourceAndOut);
  link.AddDestination(&out);
  // The gesture starts before the link is enabled, so the link misses its begin and has to find
  // out that the source is captured.
  source.BeginCapture();
  link.Enable(true);
  EXPECT_TRUE(out.IsCaptured());
  EXPECT_TRUE(sourceAndOut.IsCaptured());
  // sourceAndOut is captured by the link itself, being a destination; if that counted as a source
  // gesture, the destinations would not be released here.
  source.EndCapture();
  EXPECT_FALSE(out.IsCaptured());
  EXPECT_FALSE(sourceAndOut.IsCaptured());
}

TEST(CMultipleParamLinkStateTest, EnableFiresOnChangesAndResumeFiresTwice)
{
  CMultipleCaptureParamLink link;
  CCountingListener changed(link.GetEnableChangedEvent());
  link.Enable(true);
  link.Enable(true);
  EXPECT_EQ(changed.GetCount(), 1);
  // The second Enable(true) changed nothing and stayed silent. Pause and resume together add two
  // events and leave the link enabled.
  link.Pause(true);
  link.Pause(false);
  EXPECT_EQ(changed.GetCount(), 3);
  EXPECT_TRUE(link.IsEnabled());
}

TEST(CMultipleParamLinkStateTest, NullSourcesAndDestinationsAreIgnored)
{
  CMultipleCaptureParamLink link;
  link.AddSource(nullptr);
  link.AddDestination(nullptr);
  link.Enable(true);
  // Null entries must not be stored, since enabling goes on to read the sources and write the
  // destinations.
  EXPECT_EQ(link.GetSourcesCount(), 0);
  EXPECT_EQ(link.GetDestinationsCount(), 0);
}

} // namespace
