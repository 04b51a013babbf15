/*
 * Checks the two window-level objects a skin root publishes, opacity and loaded, and above all
 * what happens when two hosts publish under the same name in one model. Opacity keeps the first
 * host, while loaded moves to the latest one. Two identical host doubles make the difference
 * visible: a test acts on one and checks that the other has no effect or stays untouched.
 */
#include "Corvel/DataModel/Bindings/Elements/WindowElementBindings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"

namespace WindowElementBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel::Bindings;
namespace Objects = Corvel::DataModel::Objects;
using Corvel::DataModel::Bindings::Testing::CEventCounter;
using Corvel::DataModel::Bindings::Testing::CModelFixture;
using Corvel::DataModel::Bindings::Testing::TextOf;

// A skin host with a loaded flag and a window opacity; nothing else is used by the SKIN root's objects.
class CSkinHostDouble : public AppEngine::ISkinWidget
{
public:
  GUI::ICreatableWidget* GetWidget() override { return nullptr; }
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const*) override {}
  void SetSkinComment(char const*) override {}
  void SetSkinName(char const*) override {}
  void SetSkinLanguageVersion(char const*) override {}
  void SetEngineLanguageVersion(char const*) override {}
  void SetShowInfo(bool) override {}
  void SetShowWarnings(bool) override {}
  // Ends the process when called, so a binding that began to use the skin UI would be noticed at
  // once.
  AppEngine::ISkinUI& GetSkinUI() override { std::abort(); }
  AppEngine::ISkinUI const& GetSkinUI() const override { std::abort(); }
  void SetRefreshPriority(int) override {}
  bool IsLoaded() override { return mLoaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
  void SetBackground(Graphics::I2DGraphics*) override {}
  // Stores the value as given, without clamping, so a test sees exactly what the binding passed
  // on.
  void SetWindowOpacity(double opacity) override { mOpacity = opacity; }
  double GetWindowOpacity() override { return mOpacity; }
  void SetRightClickAction(DataModel::Objects::IConstAction*) override {}
  DataModel::Objects::IConstAction* GetRightClickAction() override { return nullptr; }

  // Notifies even when the flag keeps its value. The last test relies on this to raise an event
  // from a host that was never loaded.
  void SetLoaded(bool loaded)
  {
    mLoaded = loaded;
    mLoadedChanged.Notify();
  }

  bool mLoaded = false;
  double mOpacity = 1.0;
  Core::CEventProvider mLoadedChanged;
};

class WindowElementBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  // The hosts are destroyed before the model in the base class, so the objects bound to them are
  // removed first.
  ~WindowElementBindingsTest() override { mModel.Clear(); }

  CSkinHostDouble mHost;
  CSkinHostDouble mOtherHost;
};

TEST_F(WindowElementBindingsTest, NothingPublishedWithoutReferences)
{
  // Having nothing to publish is a success, so the return value alone does not tell whether an
  // object exists.
  EXPECT_TRUE(PublishSkinWindowOpacityProperty(mModel, mHost, 1.0));
  EXPECT_TRUE(PublishWindowLoadedProperty(mModel, mHost));
  EXPECT_FALSE(Has("window.opacity"));
  EXPECT_FALSE(Has("window.loaded"));
}

TEST_F(WindowElementBindingsTest, WindowOpacityIsPublishedOnce)
{
  Reference("window.opacity");
  ASSERT_TRUE(PublishSkinWindowOpacityProperty(mModel, mHost, 0.5));
  Objects::ICaptureParam* const opacity = Param("window.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_STREQ("Window Opacity", opacity->GetInfo().GetName());
  EXPECT_EQ(0.0, opacity->GetInfo().GetMin());
  EXPECT_EQ(1.0, opacity->GetInfo().GetMax());
  EXPECT_EQ(0.5, opacity->GetInfo().GetDefault());
  EXPECT_EQ(Objects::kParamTypeReal, opacity->GetInfo().GetType());
  EXPECT_EQ("0.25", TextOf(opacity->GetInfo(), 0.25));

  // A second skin root in the same model keeps the first object.
  EXPECT_TRUE(PublishSkinWindowOpacityProperty(mModel, mOtherHost, 0.3));
  // The second call succeeds, yet the lookup gives the same pointer, so 0.3 and the other host are
  // ignored.
  EXPECT_EQ(opacity, Param("window.opacity"));
  opacity->SetValue(0.75);
  // The write lands in the first host only; the other still has its initial 1.0.
  EXPECT_EQ(0.75, mHost.mOpacity);
  EXPECT_EQ(1.0, mOtherHost.mOpacity);
}

TEST_F(WindowElementBindingsTest, WindowLoadedReplacesAnEarlierObject)
{
  Reference("window.loaded");
  ASSERT_TRUE(PublishWindowLoadedProperty(mModel, mOtherHost));
  // Unlike opacity, a later publication takes the name over. The object must therefore be looked
  // up after this call and not between the two.
  ASSERT_TRUE(PublishWindowLoadedProperty(mModel, mHost));
  Objects::IConstCaptureParam* const loaded = ConstParam("window.loaded");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(nullptr, Param("window.loaded"));  // read-only
  EXPECT_STREQ("Window Loaded", loaded->GetInfo().GetName());
  EXPECT_EQ(Objects::kParamTypeBoolean, loaded->GetInfo().GetType());
  EXPECT_EQ(0.0, loaded->GetInfo().GetDefault());
  EXPECT_EQ("Not loaded", TextOf(loaded->GetInfo(), 0));
  EXPECT_EQ("Loaded", TextOf(loaded->GetInfo(), 1));
  EXPECT_EQ(0.0, loaded->GetValue());

  // The object reads the second host, not the first.
  CEventCounter changes(&loaded->GetValueChangedEvent());
  mHost.SetLoaded(true);
  EXPECT_EQ(1.0, loaded->GetValue());
  EXPECT_EQ(1, changes.mCount);
  // The flag was false already, but the double notifies anyway. The count staying at 1 shows that
  // nothing listens to the replaced host any more.
  mOtherHost.SetLoaded(false);
  EXPECT_EQ(1, changes.mCount);
}

} // namespace
} // namespace WindowElementBindingsTestUnit
