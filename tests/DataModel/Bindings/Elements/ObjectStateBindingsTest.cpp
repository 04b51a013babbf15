/*
 * Checks that the published visible, opacity and pushed objects stay in step with the widget state
 * behind them. Names are referenced first, then published, then looked up in the fixture's model,
 * because an unreferenced name is left out while the publishing call still returns true. Writes go
 * in through the model objects and are read back from the grid or the pushable double, and event
 * counters show when listeners are told.
 */
#include "Corvel/DataModel/Bindings/Elements/ObjectStateBindings.h"

#include <gtest/gtest.h>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/GUI/OpenGL/C3DGrid.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"

namespace ObjectStateBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel::Bindings;
namespace Objects = Corvel::DataModel::Objects;
using Corvel::DataModel::Bindings::Testing::CEventCounter;
using Corvel::DataModel::Bindings::Testing::CModelFixture;
using Corvel::DataModel::Bindings::Testing::TextOf;

// The members of a pushable widget's state that the pushed property binds.
class CPushableStateDouble
{
public:
  bool IsPushed() const { return mPushed; }
  void SetPushed(bool pushed)
  {
    // A write of the held value returns before the notification, so listeners hear of real
    // transitions only.
    if (pushed == mPushed)
      return;
    mPushed = pushed;
    mPushedChanged.Notify();
  }
  Core::IEventProvider& GetPushedChangedEvent() { return mPushedChanged; }

private:
  bool mPushed = false;
  Core::CEventProvider mPushedChanged;
};

class ObjectStateBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  ObjectStateBindingsTest()
      : mInfo(Objects::kParamTypeReal, "axis", "", "", nullptr, nullptr, 0.0, 1.0, 0.0), mGrid(mInfo, mInfo, mInfo)
  {
  }
  // Members die before the CModelFixture base, so the model is cleared here, while the grid and
  // the state its objects are bound to still exist.
  ~ObjectStateBindingsTest() override { mModel.Clear(); }

  // Must stay declared before mGrid, whose constructor receives it for all three axes.
  Objects::CParamInfo mInfo;
  DataModel::GUIWidgets::C3DGrid mGrid;
  CPushableStateDouble mState;
};

TEST_F(ObjectStateBindingsTest, HiddenObjectKeepsItsOpacityUntilShown)
{
  Reference("*");
  mGrid.SetVisible(false);
  ASSERT_TRUE(Publish3DObjectProperties(mModel, "g", mGrid));
  Objects::ICaptureParam* const visible = Param("g.visible");
  Objects::ICaptureParam* const opacity = Param("g.opacity");
  ASSERT_NE(nullptr, visible);
  ASSERT_NE(nullptr, opacity);
  EXPECT_EQ(0.0, visible->GetValue());
  // The grid is hidden, yet opacity reads 1.0 and not 0.
  EXPECT_EQ(1.0, opacity->GetValue());
  EXPECT_STREQ("g.opacity", opacity->GetInfo().GetName());
  EXPECT_STREQ("g.visible", visible->GetInfo().GetName());
  EXPECT_EQ(Objects::kParamTypeBoolean, visible->GetInfo().GetType());
  EXPECT_EQ("true", TextOf(visible->GetInfo(), 1));
  EXPECT_EQ(0.0, visible->GetInfo().GetDefault());

  CEventCounter changed(&mGrid.GetChangedEvent());
  CEventCounter visibleEvents(&visible->GetValueChangedEvent());
  // A write while hidden is only remembered: the grid reports no change until it is shown, and
  // then a single one with 0.5 in place.
  opacity->SetValue(0.5);
  EXPECT_EQ(0, changed.mCount);
  visible->SetValue(1);
  EXPECT_EQ(1, changed.mCount);
  EXPECT_EQ(0.5, opacity->GetValue());
  // Showing a shown grid leaves its own count at 1, but the visible object still announces the
  // write, which makes 2.
  visible->SetValue(1);
  EXPECT_EQ(1, changed.mCount);
  EXPECT_EQ(2, visibleEvents.mCount);
  // Out of the info's range: handed over unchanged.
  opacity->SetValue(1.5);
  EXPECT_EQ(1.5f, mGrid.GetOpacity());
}

TEST_F(ObjectStateBindingsTest, RefusedOpacityStillPublishesVisible)
{
  Reference("*");
  // With the name already taken the call reports failure, but the visible object must be published
  // all the same.
  Occupy("g.opacity");
  EXPECT_FALSE(Publish3DObjectProperties(mModel, "g", mGrid));
  EXPECT_NE(nullptr, Param("g.visible"));

  CModelFixture unreferenced;
  EXPECT_TRUE(Publish3DObjectProperties(unreferenced.mModel, "g", mGrid));
  EXPECT_FALSE(unreferenced.Has("g.visible"));
  unreferenced.mModel.Clear();
}

TEST_F(ObjectStateBindingsTest, PushedIsWritableAndFollowsTheState)
{
  Reference("k1.pushed");
  ASSERT_TRUE(PublishPushedProperty(mModel, "k1", mState));
  ASSERT_NE(nullptr, Param("k1.pushed")) << "the skin can set it";
  Param("k1.pushed")->SetValue(1);
  EXPECT_TRUE(mState.IsPushed());
  Param("k1.pushed")->SetValue(0);
  EXPECT_FALSE(mState.IsPushed());
  Objects::IConstCaptureParam* const pushed = ConstParam("k1.pushed");
  ASSERT_NE(nullptr, pushed);
  EXPECT_STREQ("Pushed", pushed->GetInfo().GetName());
  EXPECT_EQ(0.0, pushed->GetInfo().GetDefault());
  EXPECT_EQ("up", TextOf(pushed->GetInfo(), 0));
  EXPECT_EQ("down", TextOf(pushed->GetInfo(), 1));
  // Counts from here on, so the earlier writes through the model are left out and the two
  // transitions below give 2.
  CEventCounter events(&pushed->GetValueChangedEvent());
  mState.SetPushed(true);
  EXPECT_EQ(1.0, pushed->GetValue());
  mState.SetPushed(false);
  EXPECT_EQ(0.0, pushed->GetValue());
  EXPECT_EQ(2, events.mCount);

  EXPECT_TRUE(PublishPushedProperty(mModel, "k2", mState));
  EXPECT_FALSE(Has("k2.pushed"));
}

} // namespace
} // namespace ObjectStateBindingsTestUnit
