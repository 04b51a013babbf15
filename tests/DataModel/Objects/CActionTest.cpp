/*
 * Checks that an action runs the command it holds, switches with its enable flag, and fires change
 * events only on real transitions. Probe commands count their runs and set a flag on destruction,
 * so the tests can see both execution and lifetime. The second argument next to a command or icon
 * decides ownership: with 1 the holder deletes the object, with 0 the object stays the caller's.
 * Listeners are attached before the step they measure, because they count only what fires
 * afterwards. The last tests cover the name, comment and icon kept in an action's info, and the
 * registered name and ID of the constant interface.
 */
#include "Corvel/DataModel/Objects/CAction.h"

#include <functional>

#include <gtest/gtest.h>

#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/DataModel/Objects/CActionInfo.h"
#include "Corvel/Runtime/TTypeInfo.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

// A command that runs a function and reports its own destruction.
class CProbeCommand : public Corvel::Core::ICommand
{
public:
  // Both arguments may be left out: without a function a run is only counted, and without a flag
  // the destruction goes unreported. A given flag must outlive the command, since the destructor
  // writes to it.
  explicit CProbeCommand(std::function<void()> run = nullptr, bool* destroyed = nullptr)
      : mRun(std::move(run)), mDestroyed(destroyed)
  {
  }
  ~CProbeCommand() override
  {
    if (mDestroyed != nullptr)
      *mDestroyed = true;
  }
  void Execute() override
  {
    // Counted before the function runs, so a function that executes the action again finds its own
    // run already included.
    ++mRuns;
    if (mRun)
      mRun();
  }
  int GetRuns() const { return mRuns; }

private:
  std::function<void()> mRun;
  bool* mDestroyed;
  int mRuns = 0;
};

// A drawer that only reports its destruction (the icon of an action info).
class CFakeIcon : public Corvel::Graphics::I2DGraphics
{
public:
  // The flag must not be null here, because the destructor writes to it unchecked.
  explicit CFakeIcon(bool* destroyed) : mDestroyed(destroyed) {}
  ~CFakeIcon() override { *mDestroyed = true; }
  void Draw(Corvel::Graphics::IDrawSurface&, Corvel::Graphics::ISimple2DRegion const*) override {}
  bool HitTest(Corvel::Core::C2DPoint const&) override { return false; }
  Corvel::Core::TIArgEventProvider<Corvel::Core::C2DRectangle const&>& GetInvalidateEvent() override
  {
    return mInvalidateEvent;
  }
  bool IsTransparent() override { return true; }
  Corvel::Core::C2DSize GetSize() override { return Corvel::Core::C2DSize(); }
  Corvel::Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  void SetSize(Corvel::Core::C2DSize const&) override {}

private:
  bool* mDestroyed;
  Corvel::Core::TArgEventProvider<Corvel::Core::C2DRectangle const&> mInvalidateEvent;
  Corvel::Core::CEventProvider mSizeChangedEvent;
};

TEST(CActionTest, ExecuteRunsTheCommandAndBracketsTheRun)
{
  CProbeCommand command;
  CAction action(&command, 0);
  CCountingListener executing(action.GetExecutingChangedEvent());
  bool executingInside = false;
  CProbeCommand probe([&] { executingInside = action.IsExecuting(); });
  // The listener is attached to the action and not to the command, so it stays valid across this
  // exchange. The action has to exist before the probe, whose function asks it for its state.
  action.SetCommand(&probe, 0);
  EXPECT_TRUE(action.IsEnabled());
  action.Execute();
  EXPECT_TRUE(executingInside);
  EXPECT_FALSE(action.IsExecuting());
  EXPECT_EQ(probe.GetRuns(), 1);
  // One notification when the run starts and one when it ends.
  EXPECT_EQ(executing.GetCount(), 2);
}

TEST(CActionTest, DisabledActionIgnoresExecute)
{
  CProbeCommand command;
  CAction action(&command, 0);
  CCountingListener executing(action.GetExecutingChangedEvent());
  CCountingListener enableChanged(action.GetEnableChangedEvent());
  action.Enable(false);
  action.Execute();
  EXPECT_EQ(command.GetRuns(), 0);
  EXPECT_EQ(executing.GetCount(), 0);
  // Only a real change of the flag counts: the first Enable(false) gives 1, its repetition
  // nothing, Enable(true) gives 2, and its repetition again nothing.
  EXPECT_EQ(enableChanged.GetCount(), 1);
  action.Enable(false);
  action.Enable(true);
  action.Enable(true);
  EXPECT_EQ(enableChanged.GetCount(), 2);
}

TEST(CActionTest, ReentrantRunNotifiesOnlyAtTheOuterStartAndEnd)
{
  CAction action;
  int depth = 0;
  bool executingInBothRuns = true;
  CProbeCommand command([&] {
    executingInBothRuns = executingInBothRuns && action.IsExecuting();
    // Only the first run executes the action again, which stops the recursion at two runs.
    if (++depth == 1)
      action.Execute();
  });
  action.SetCommand(&command, 0);
  CCountingListener executing(action.GetExecutingChangedEvent());
  action.Execute();
  EXPECT_EQ(command.GetRuns(), 2);
  EXPECT_TRUE(executingInBothRuns);
  // Two nested runs would give four notifications if each reported itself; only the outermost
  // start and end do.
  EXPECT_EQ(executing.GetCount(), 2);
  EXPECT_FALSE(action.IsExecuting());
}

TEST(CActionTest, OwnedCommandsLiveAsLongAsTheyAreHeld)
{
  bool firstDestroyed = false;
  bool secondDestroyed = false;
  CProbeCommand* first = new CProbeCommand(nullptr, &firstDestroyed);
  {
    CAction action(first, 1);
    // Setting the same owned pointer again must not delete it first, or the action would be left
    // holding a dead command.
    action.SetCommand(first, 1);
    EXPECT_FALSE(firstDestroyed) << "setting the held command again keeps it";
    action.Execute();
    EXPECT_EQ(first->GetRuns(), 1);

    // No run is in progress, so the replaced command is deleted at once, before the block ends.
    action.SetCommand(new CProbeCommand(nullptr, &secondDestroyed), 1);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
  }
  EXPECT_TRUE(secondDestroyed) << "the action deletes its owned command";
}

TEST(CActionTest, DisconnectDropsTheCommand)
{
  bool destroyed = false;
  CAction action(new CProbeCommand(nullptr, &destroyed), 1);
  action.Disconnect();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(action.GetCommand(), nullptr);
  CCountingListener executing(action.GetExecutingChangedEvent());
  action.Execute();
  EXPECT_EQ(executing.GetCount(), 0);

  // A borrowed command lives on the stack, so Disconnect may only forget it; deleting it would be
  // invalid.
  CProbeCommand borrowed;
  action.SetCommand(&borrowed, 0);
  action.Disconnect();
  action.Execute();
  EXPECT_EQ(borrowed.GetRuns(), 0);
}

TEST(CActionTest, CommandReplacedDuringItsRunIsDeletedAfterTheRun)
{
  CAction action;
  bool destroyed = false;
  // Starts as true so that the check below also fails if the function never ran.
  bool destroyedInsideRun = true;
  CProbeCommand* command = new CProbeCommand(
      [&] {
        // Dropping the command here happens while its own function is still running. Immediate
        // deletion would destroy that function together with its captured references, so the
        // action has to hold the command until Execute is done with it.
        action.Disconnect();
        destroyedInsideRun = destroyed;
      },
      &destroyed);
  action.SetCommand(command, 1);
  action.Execute();
  EXPECT_FALSE(destroyedInsideRun);
  EXPECT_TRUE(destroyed);
}

TEST(CActionInfoTest, IconsAreHeldWithTheirOwnership)
{
  bool ownedDestroyed = false;
  bool borrowedDestroyed = false;
  // Declared outside the block so that it outlives the info, which lets the last check show that a
  // borrowed icon survives its holder.
  CFakeIcon borrowed(&borrowedDestroyed);
  {
    CActionInfo info("Undo", "Undo the last change", new CFakeIcon(&ownedDestroyed), 1);
    CCountingListener changed(info.GetChangedEvent());
    EXPECT_STREQ(info.GetName(), "Undo");
    EXPECT_STREQ(info.GetComment(), "Undo the last change");
    EXPECT_NE(info.GetIcon(), nullptr);

    info.SetIcon(&borrowed, 0);
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_EQ(info.GetIcon(), &borrowed);
    EXPECT_EQ(changed.GetCount(), 0) << "an icon change fires no event";
  }
  EXPECT_FALSE(borrowedDestroyed);
}

TEST(CActionInfoTest, ActionInfoStartsEmpty)
{
  CAction action;
  EXPECT_STREQ(action.GetInfo().GetName(), "");
  EXPECT_EQ(action.GetInfo().GetIcon(), nullptr);
  // The writable info and the one read through GetInfo are the same object, so the new name shows
  // up there at once.
  action.GetActionInfo().SetName("Load Preset");
  EXPECT_STREQ(action.GetInfo().GetName(), "Load Preset");
}

TEST(CActionTest, TheTypeRegistryKnowsTheActionInterface)
{
  Corvel::Runtime::TTypeInfo<IConstAction> info;
  EXPECT_STREQ(info.GetName(), "IConstAction");
  EXPECT_STREQ(info.GetID(), "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
}

} // namespace
