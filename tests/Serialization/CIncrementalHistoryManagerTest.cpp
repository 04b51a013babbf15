// The undo history: steps, limits, events and their order, restores from whole steps and from
// differences, re-entrant calls during a restore, and a long random edit sequence over a parameter tree.

#include "Corvel/Serialization/CIncrementalHistoryManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Serialization/CItemName.h"

namespace Corvel {
namespace Serialization {
namespace {

// Three int values a, b, c; DeSerialize records what it saw and runs an optional hook first.
class CTarget : public virtual ISerializable
{
public:
  bool Serialize(IWriteDataStream& stream) const override
  {
    // Runs on each save, so after a push the last entry tells which context the history saved
    // under; null stands for a stream without a context.
    mContexts.push_back(stream.GetApplicativeContext() != nullptr
                            ? stream.GetApplicativeContext()->GetValue("ApplicativeContext")
                            : nullptr);
    bool result = stream.WriteInt("a", mA);
    // The write stands left of && so that it runs even after an earlier one failed; the result is
    // true only if all three succeeded.
    result = stream.WriteInt("b", mB) && result;
    result = stream.WriteInt("c", mC) && result;
    return result;
  }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    // Flag and item list are set afresh on each restore, so a test sees the latest restore only.
    mSawIncremental = stream.IsIncremental();
    mSawItems.clear();
    // The hook runs before the first read. History calls made in it fall inside the restore, and
    // values it sets are overwritten by those the stream holds.
    if (mHook)
      mHook();
    for (auto item : {std::make_pair("a", &mA), std::make_pair("b", &mB), std::make_pair("c", &mC)})
    {
      // Names are one letter long and appended in reading order: a whole step gives "abc", a
      // difference in b alone gives "b".
      if (stream.ReadInt(item.first, *item.second))
        mSawItems += item.first;
    }
    // A whole stream must hold all three values. An incremental one may leave some out, and those
    // members then keep what they had.
    return mSawItems.size() == 3 || stream.IsIncremental();
  }

  void Set(int a, int b, int c)
  {
    mA = a;
    mB = b;
    mC = c;
  }
  std::string Values() const { return std::to_string(mA) + "," + std::to_string(mB) + "," + std::to_string(mC); }

  int mA = 0;
  int mB = 0;
  int mC = 0;
  bool mSawIncremental = false;
  std::string mSawItems;
  std::function<void()> mHook;
  // Mutable because Serialize is const but still has to record the context.
  mutable std::vector<char const*> mContexts;
};

// Records the history's events, in order, with whether a restore was running.
class CEventLog
{
public:
  explicit CEventLog(CIncrementalHistoryManager& history) : mHistory(history)
  {
    // The history is given the addresses of the command members, so they must stay registered no
    // longer than this object lives.
    history.GetUndoStateChangedEvent().AddListener(&mUndo);
    history.GetRedoStateChangedEvent().AddListener(&mRedo);
    history.GetHistoryChangedEvent().AddListener(&mChanged);
  }
  ~CEventLog()
  {
    // Detaches before the commands are destroyed. This uses the history, which therefore has to
    // outlive the log.
    mHistory.GetUndoStateChangedEvent().RemoveAllListenersOf(&mUndo);
    mHistory.GetRedoStateChangedEvent().RemoveAllListenersOf(&mRedo);
    mHistory.GetHistoryChangedEvent().RemoveAllListenersOf(&mChanged);
  }

  std::string Take()
  {
    // Swapping empties the log, so each call returns just the events since the previous one.
    // mRestoring is kept and has to be cleared separately.
    std::string events;
    events.swap(mEvents);
    return events;
  }
private:
  void Add(char const* name)
  {
    // A space goes between names and not before the first, so a test can compare a sequence such
    // as "history undo" as one text.
    if (!mEvents.empty())
      mEvents += " ";
    mEvents += name;
  }
  void OnUndo()
  {
    Add("undo");
    mRestoring.push_back(mHistory.IsRestoring());
  }
  void OnRedo()
  {
    Add("redo");
    mRestoring.push_back(mHistory.IsRestoring());
  }
  // Leaves mRestoring alone, so that vector has one entry for each undo or redo event and none for
  // history events.
  void OnChanged() { Add("history"); }

public:
  std::vector<bool> mRestoring;

private:
  CIncrementalHistoryManager& mHistory;
  std::string mEvents;
  Core::TCommand<CEventLog> mUndo{this, &CEventLog::OnUndo};
  Core::TCommand<CEventLog> mRedo{this, &CEventLog::OnRedo};
  Core::TCommand<CEventLog> mChanged{this, &CEventLog::OnChanged};
};

// The member order matters: the history needs the address of the target and the log registers with
// the history. Destruction runs in reverse, so the log detaches while the history still exists.
class HistoryTest : public ::testing::Test
{
protected:
  // Pushes the values a = 1 .. count (b and c stay).
  void PushSteps(int count)
  {
    // On an empty history this leaves count steps. After an earlier push of the initial zeros it
    // adds count more, because each value of a differs from the one before.
    for (int i = 1; i <= count; ++i)
    {
      mTarget.mA = i;
      mHistory.PushState();
    }
  }

  CTarget mTarget;
  CIncrementalHistoryManager mHistory{&mTarget};
  CEventLog mEvents{mHistory};
};

TEST_F(HistoryTest, FirstPushesAndTheirEvents)
{
  // The first push is recorded although the target still has its initial values. A single step
  // leaves nothing to go back to, so no undo event comes with it.
  mHistory.PushState();
  EXPECT_EQ(1, mHistory.GetCount());
  EXPECT_FALSE(mHistory.CanUndo());
  EXPECT_EQ("history", mEvents.Take());

  mHistory.PushState();
  EXPECT_EQ(1, mHistory.GetCount());
  EXPECT_EQ("", mEvents.Take()) << "an unchanged target records nothing";

  // With the second step undo becomes possible, and its event follows the history event.
  mTarget.mA = 1;
  mHistory.PushState();
  EXPECT_EQ(2, mHistory.GetCount());
  EXPECT_TRUE(mHistory.CanUndo());
  EXPECT_EQ("history undo", mEvents.Take());
  ASSERT_FALSE(mTarget.mContexts.empty());
  EXPECT_STREQ("Undo", mTarget.mContexts.back());
}

// States 0 to 4 are pushed and the limit leaves 2, 3 and 4. From 4, two undos lead to 3 and then
// 2, the oldest step kept.
TEST_F(HistoryTest, MaximumThreeKeepsThreeSteps)
{
  mHistory.SetMaxSize(3);
  mHistory.PushState();
  PushSteps(4);
  EXPECT_EQ(3, mHistory.GetCount());
  ASSERT_EQ(3u, mHistory.GetSteps().size());
  // Once older steps are dropped, the new oldest step must not refer to one of them as its base.
  EXPECT_EQ(nullptr, mHistory.GetSteps().front()->GetBase());
  int undos = 0;
  while (mHistory.CanUndo())
  {
    mHistory.Undo();
    ++undos;
  }
  EXPECT_EQ(2, undos);
  EXPECT_EQ("2,0,0", mTarget.Values());
}

// The last call in each row is UpdateCurrentState. With limit 1 it replaces the one step, so three
// pushes give three events. With -2 the history is empty again after each push, so the update
// pushes too and a fourth event follows. With 0 neither call records anything.
TEST_F(HistoryTest, UnusualMaximums)
{
  struct SCase
  {
    char const* mName;
    int mMaximum;
    int mExpectedCount;
    char const* mExpectedEvents;
  };
  const SCase cases[] = {
      {"zero records nothing", 0, 0, ""},
      {"one keeps the current state only", 1, 1, "history history history"},
      {"minus two removes each step at once", -2, 0, "history history history history"},
  };
  for (SCase const& row : cases)
  {
    CTarget target;
    CIncrementalHistoryManager history(&target);
    CEventLog events(history);
    history.SetMaxSize(row.mMaximum);
    for (int i = 0; i < 3; ++i)
    {
      target.mA = i;
      history.PushState();
    }
    // On an empty history this pushes; otherwise it replaces the current step silently.
    history.UpdateCurrentState();
    EXPECT_EQ(row.mExpectedCount, history.GetCount()) << row.mName;
    EXPECT_FALSE(history.CanUndo()) << row.mName;
    EXPECT_EQ(row.mExpectedEvents, events.Take()) << row.mName;
  }
}

// Setting the limit drops nothing by itself. The next push adds one step and removes one, so five
// steps stay five although the limit is 2.
TEST_F(HistoryTest, LoweringTheMaximumTrimsOneStepPerPush)
{
  PushSteps(5);
  mHistory.SetMaxSize(2);
  EXPECT_EQ(5, mHistory.GetCount());
  mTarget.mA = 6;
  mHistory.PushState();
  EXPECT_EQ(5, mHistory.GetCount());
}

TEST_F(HistoryTest, UndoRedoEventsFireInOrder)
{
  PushSteps(3);
  // Drops what the setup pushes logged, so the checks below see the events of undo and redo only.
  mEvents.Take();
  mEvents.mRestoring.clear();

  // Goes from 3 to 2. Undo stays possible, so only the redo state changes and only its event
  // fires.
  mHistory.Undo();
  EXPECT_EQ("redo", mEvents.Take()) << "redo becomes possible at the first undo only";
  EXPECT_EQ("2,0,0", mTarget.Values());
  mHistory.Undo();
  EXPECT_EQ("undo", mEvents.Take()) << "undo becomes impossible at the first step";
  EXPECT_EQ("1,0,0", mTarget.Values());
  // Already at the first step: the call changes nothing and fires nothing.
  mHistory.Undo();
  EXPECT_EQ("", mEvents.Take());

  mHistory.Redo();
  EXPECT_EQ("undo", mEvents.Take());
  mHistory.Redo();
  EXPECT_EQ("redo", mEvents.Take());
  EXPECT_EQ("3,0,0", mTarget.Values());
  // The four entries come from the four events above: redo, undo, undo, redo.
  EXPECT_EQ(std::vector<bool>(4, true), mEvents.mRestoring) << "listeners see IsRestoring true";
  EXPECT_FALSE(mHistory.IsRestoring());
}

TEST_F(HistoryTest, PushAfterUndo)
{
  PushSteps(3);
  mHistory.Undo();
  mEvents.Take();

  // The target equals the current step 2, not the newest step 3. The comparison is with the
  // current step, so nothing is recorded and step 3 can still be redone.
  mHistory.PushState();
  EXPECT_TRUE(mHistory.CanRedo()) << "an unchanged push keeps the redo steps";
  EXPECT_EQ("", mEvents.Take());

  mTarget.mB = 7;
  // The new state (2,7,0) takes the place of step 3, so the count stays at 3. Undo was possible
  // before and still is, which is why only the history and redo events fire.
  mHistory.PushState();
  EXPECT_FALSE(mHistory.CanRedo());
  EXPECT_EQ(3, mHistory.GetCount());
  EXPECT_EQ("history redo", mEvents.Take());
}

// After one undo of three steps both directions are open. Clear closes both, firing redo first and
// undo second, with no history event.
TEST_F(HistoryTest, ClearAfterOneUndo)
{
  PushSteps(3);
  mHistory.Undo();
  mEvents.Take();
  mHistory.Clear();
  EXPECT_EQ("redo undo", mEvents.Take());
  EXPECT_EQ(0, mHistory.GetCount());
  EXPECT_FALSE(mHistory.CanUndo());
  EXPECT_FALSE(mHistory.CanRedo());
}

TEST_F(HistoryTest, RestoresWholeStepsOrOnlyTheDifferences)
{
  mTarget.Set(1, 2, 3);
  mHistory.PushState();
  mTarget.Set(1, 5, 3);
  mHistory.PushState();

  // By default a restore offers the whole step, so a and c are read too although only b differs.
  mHistory.Undo();
  EXPECT_FALSE(mTarget.mSawIncremental);
  EXPECT_EQ("abc", mTarget.mSawItems);
  EXPECT_EQ("1,2,3", mTarget.Values());

  // The mode can be changed while steps exist. From here on a restore in either direction offers
  // only b, the one value in which the two steps differ.
  mHistory.SetApplyDifferencesOnly(true);
  mHistory.Redo();
  EXPECT_TRUE(mTarget.mSawIncremental);
  EXPECT_EQ("b", mTarget.mSawItems);
  EXPECT_EQ("1,5,3", mTarget.Values());
  mHistory.Undo();
  EXPECT_EQ("b", mTarget.mSawItems);
  EXPECT_EQ("1,2,3", mTarget.Values());
}

// The steps are a = 0, 1 and 2. After the undo, step 1 is replaced by (1,0,9) without an event and
// without losing step 2. Going forward and back in differences mode must bring back the 9, so the
// differences have to be taken from the replaced step, not its former content.
TEST_F(HistoryTest, UpdateCurrentStateReplacesTheCurrentStep)
{
  mHistory.UpdateCurrentState();
  EXPECT_EQ(1, mHistory.GetCount()) << "an empty history pushes";
  PushSteps(2);
  mHistory.Undo();
  mEvents.Take();
  mTarget.mC = 9;
  mHistory.UpdateCurrentState();
  EXPECT_EQ(3, mHistory.GetCount());
  EXPECT_TRUE(mHistory.CanRedo());
  EXPECT_EQ("", mEvents.Take());
  mHistory.SetApplyDifferencesOnly(true);
  mHistory.Redo();
  mHistory.Undo();
  EXPECT_EQ("1,0,9", mTarget.Values());
}

// With no target there is nothing to save: the count stays 0, and undo has no step to go to.
TEST_F(HistoryTest, WithoutTargetNothingIsRecorded)
{
  CIncrementalHistoryManager history(nullptr);
  history.PushState();
  history.UpdateCurrentState();
  history.Undo();
  EXPECT_EQ(0, history.GetCount());
}

// Calls made by the target from inside its DeSerialize while a restore runs.
TEST_F(HistoryTest, PushDuringARestoreIsIgnored)
{
  // Three steps and one undo leave the history at 2, with step 3 to redo. An accepted push would
  // drop that step.
  PushSteps(3);
  mHistory.Undo();
  mTarget.mHook = [this] {
    // The restore reads its values after the hook, so this 100 is overwritten by the 1 of the
    // first step. It would show up later if the push or the update had stored it.
    mTarget.mA = 100;
    mHistory.PushState();
    mHistory.UpdateCurrentState();
  };
  mHistory.Undo();
  // The redos below also restore the target and must not run the hook again.
  mTarget.mHook = nullptr;
  EXPECT_EQ(3, mHistory.GetCount());
  EXPECT_TRUE(mHistory.CanRedo());
  EXPECT_EQ("1,0,0", mTarget.Values());
  mHistory.Redo();
  mHistory.Redo();
  EXPECT_EQ("3,0,0", mTarget.Values()) << "the redo steps are intact";
}

TEST_F(HistoryTest, NestedUndoKeepsRestoringUntilTheOuterEnds)
{
  PushSteps(3);
  bool restoringAfterInner = false;
  mTarget.mHook = [this, &restoringAfterInner] {
    mTarget.mHook = nullptr;
    mHistory.Undo();
    restoringAfterInner = mHistory.IsRestoring();
  };
  mHistory.Undo();
  // The inner undo has ended here but the outer one has not. The end of a nested restore must not
  // reset the flag.
  EXPECT_TRUE(restoringAfterInner);
  EXPECT_FALSE(mHistory.IsRestoring());
  // The outer undo goes from 3 to 2 and the inner one from 2 to 1, the first step.
  EXPECT_FALSE(mHistory.CanUndo()) << "the inner undo moved once more";
  EXPECT_EQ(3, mHistory.GetCount());
}

// The target reads its values after the hook has called Clear, so the step being restored must
// last until then. The values 2,0,0 show that the restore was completed; only afterwards are the
// steps gone.
TEST_F(HistoryTest, ClearDuringARestoreWaitsForItsEnd)
{
  mHistory.SetApplyDifferencesOnly(false);
  PushSteps(3);
  bool emptyDuringRestore = true;
  mTarget.mHook = [this, &emptyDuringRestore] {
    mHistory.Clear();
    emptyDuringRestore = mHistory.GetCount() == 0;
  };
  mHistory.Undo();
  EXPECT_FALSE(emptyDuringRestore);
  EXPECT_EQ(0, mHistory.GetCount());
  EXPECT_EQ("2,0,0", mTarget.Values());
}

// ---- a long random edit sequence over a tree of parameters ----

struct SNode
{
  double mValue = 0.0;
  float mFine = 0.0f;
  int mSteps = 0;
  bool mOn = false;
  std::string mName;
  // Children are held by value, so copying a node copies the whole tree below it. The tests rely
  // on this to keep states that later edits can't change.
  std::vector<SNode> mChildren;
};

// Stops at the first mismatch, parent before children, and leaves its path in difference, for
// example "root/1/0". For equal trees difference is not touched.
bool BitEqual(SNode const& a, SNode const& b, std::string const& path, std::string& difference)
{
  // Compares the bits of the floating-point values: with == a NaN would differ from itself and
  // -0.0 would equal 0.0. Checking the child counts here also keeps the index into b in range
  // below.
  if (std::memcmp(&a.mValue, &b.mValue, sizeof(double)) != 0 || std::memcmp(&a.mFine, &b.mFine, sizeof(float)) != 0 ||
      a.mSteps != b.mSteps || a.mOn != b.mOn || a.mName != b.mName || a.mChildren.size() != b.mChildren.size())
  {
    difference = path;
    return false;
  }
  for (std::size_t i = 0; i < a.mChildren.size(); ++i)
  {
    if (!BitEqual(a.mChildren[i], b.mChildren[i], path + "/" + std::to_string(i), difference))
      return false;
  }
  return true;
}

// Holds a reference to the node, which must outlive the writer. Each child is written by another
// writer as a nested object, so the stream takes the same shape as the tree.
class CNodeWriter : public virtual ISerialize
{
public:
  explicit CNodeWriter(SNode const& node) : mNode(node) {}
  bool Serialize(IWriteDataStream& stream) const override
  {
    bool result = stream.WriteDouble("value", mNode.mValue);
    result = stream.WriteFloat("fine", mNode.mFine) && result;
    result = stream.WriteInt("steps", mNode.mSteps) && result;
    result = stream.WriteBool("on", mNode.mOn) && result;
    result = stream.WriteString("name", mNode.mName.c_str()) && result;
    // The count lets the reader make room for the children before it reads them.
    result = stream.WriteInt("count", static_cast<int>(mNode.mChildren.size())) && result;
    // Children are named by their index. The write stands left of && so that a failed child does
    // not keep its siblings from being written.
    for (std::size_t i = 0; i < mNode.mChildren.size(); ++i)
      result = stream.WriteObject(CItemName("n", static_cast<int>(i)), CNodeWriter(mNode.mChildren[i])) && result;
    return result;
  }

private:
  SNode const& mNode;
};

// Reads what the stream holds; on an incremental stream a missing item keeps the present value.
class CNodeReader : public virtual IDeSerialize
{
public:
  explicit CNodeReader(SNode& node) : mNode(node) {}
  bool DeSerialize(IReadDataStream const& stream) override
  {
    bool result = stream.ReadDouble("value", mNode.mValue);
    result = stream.ReadFloat("fine", mNode.mFine) && result;
    result = stream.ReadInt("steps", mNode.mSteps) && result;
    result = stream.ReadBool("on", mNode.mOn) && result;
    // ReadString hands over an array that the caller has to free with delete[]. It may also
    // succeed with a null pointer, which becomes an empty name here.
    char* name = nullptr;
    if (stream.ReadString("name", name))
    {
      mNode.mName = name != nullptr ? name : "";
      delete[] name;
    }
    else
    {
      result = false;
    }
    int count = static_cast<int>(mNode.mChildren.size());
    // The count is checked before the cast, which would turn a negative number into a huge size.
    // If it is missing or refused, the children already there stay.
    if (stream.ReadInt("count", count) && IsSaneStoredCount(count))
      mNode.mChildren.resize(static_cast<std::size_t>(count));
    else
      result = false;
    // Runs after the resize, so children just added start from default values and are filled from
    // the stream, while those cut off are no longer visited.
    for (std::size_t i = 0; i < mNode.mChildren.size(); ++i)
    {
      CNodeReader child(mNode.mChildren[i]);
      result = stream.ReadObject(CItemName("n", static_cast<int>(i)), child) && result;
    }
    // Missing items make the result false, which is an error for a whole stream only. An
    // incremental one leaves out what has not changed.
    return result || stream.IsIncremental();
  }

private:
  SNode& mNode;
};

class CParameterTree : public virtual ISerializable
{
public:
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteObject("root", CNodeWriter(mRoot)); }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    CNodeReader reader(mRoot);
    return stream.ReadObject("root", reader) || stream.IsIncremental();
  }

  SNode mRoot;
};

// Makes one random change at a time in a tree. An edit may leave the tree as it was, for instance
// when it removes a child from a node without children, so the pushes after it also cover
// unchanged states.
class CRandomEditor
{
public:
  explicit CRandomEditor(unsigned seed) : mRandom(seed) {}

  void Edit(SNode& root)
  {
    SNode* node = &root;
    int depth = 0;
    // A node with children is left for one of them two times in three. A node without children
    // ends the walk.
    while (!node->mChildren.empty() && Pick(3) != 0)
    {
      node = &node->mChildren[Pick(static_cast<int>(node->mChildren.size()))];
      ++depth;
    }
    switch (Pick(7))
    {
    case 0:
      node->mValue = RandomDouble();
      break;
    case 1:
      node->mFine = static_cast<float>(RandomDouble());
      break;
    case 2:
      node->mSteps = Pick(5) - 2;
      break;
    case 3:
      node->mOn = !node->mOn;
      break;
    case 4:
    {
      // Some of these names differ only in case or in a trailing space, so a loose text comparison
      // would miss a change between them.
      static char const* const kNames[] = {"", "gain", "Gain", "gain ", "\xC2\xB5s", "a&b<c>"};
      node->mName = kNames[Pick(6)];
      break;
    }
    case 5:
      // Limits the tree to three children per node and to nodes at most four levels below the
      // root.
      if (node->mChildren.size() < 3 && depth < 4)
        node->mChildren.emplace_back();
      break;
    default:
      if (!node->mChildren.empty())
        node->mChildren.pop_back();
      break;
    }
  }

private:
  // Gives 0 to count - 1, so count has to be at least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }

  double RandomDouble()
  {
    // The low 16 bits vary, so two NaNs can differ in their bits alone. The number is drawn on
    // every call, even if another case is chosen; moving it would change the whole sequence of
    // edits.
    std::uint64_t nanBits = 0x7ff8000000000000ULL | (mRandom() & 0xffff);
    double payloadNaN = 0.0;
    std::memcpy(&payloadNaN, &nanBits, sizeof(double));
    switch (Pick(8))
    {
    case 0:
      return 0.0;
    case 1:
      return -0.0;
    case 2:
      return payloadNaN;
    case 3:
      return std::numeric_limits<double>::infinity();
    case 4:
      // A multiple from 0 to 99 of the smallest positive double, values that are easily lost when
      // not kept exactly.
      return std::numeric_limits<double>::denorm_min() * Pick(100);
    default:
      return std::uniform_real_distribution<double>(-1000.0, 1000.0)(mRandom);
    }
  }

  std::mt19937 mRandom;
};

// The parameter is passed to SetApplyDifferencesOnly, so each test runs once per restore mode.
class RandomEditsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(RandomEditsTest, UndoAndRedoRestoreEveryStateBitForBit)
{
  CParameterTree tree;
  CIncrementalHistoryManager history(&tree);
  history.SetApplyDifferencesOnly(GetParam());
  CRandomEditor editor(20240613u);

  std::vector<SNode> states;
  // Records the empty tree as step 0, so that states[i] and step i of the history match from the
  // start.
  history.PushState();
  states.push_back(tree.mRoot);
  for (int edit = 0; edit < 1000; ++edit)
  {
    editor.Edit(tree.mRoot);
    const int before = history.GetCount();
    history.PushState();
    // The history has no limit here and no redo steps to drop, so a recorded push always raises
    // the count.
    if (history.GetCount() != before)
      states.push_back(tree.mRoot);
  }
  ASSERT_EQ(static_cast<int>(states.size()), history.GetCount());
  // Makes sure that enough of the 1000 edits were real changes for the test to mean something.
  ASSERT_GT(states.size(), 700u);

  std::string difference;
  // Starts at the state before the last, because the tree already holds the last one.
  for (int step = static_cast<int>(states.size()) - 2; step >= 0; --step)
  {
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    ASSERT_TRUE(BitEqual(states[static_cast<std::size_t>(step)], tree.mRoot, "root", difference))
        << "after undo to step " << step << ", differs at " << difference;
  }
  EXPECT_FALSE(history.CanUndo());
  for (std::size_t step = 1; step < states.size(); ++step)
  {
    ASSERT_TRUE(history.CanRedo());
    history.Redo();
    ASSERT_TRUE(BitEqual(states[step], tree.mRoot, "root", difference))
        << "after redo to step " << step << ", differs at " << difference;
  }
  EXPECT_FALSE(history.CanRedo());
}

// Pushes, undos, redos, updates of the current step and changes of the step limit, interleaved at random
// and checked after every operation against a model of the history: the list of states and the current
// position, trimmed as the limit says.
TEST_P(RandomEditsTest, InterleavedOperationsFollowAModelOfTheHistory)
{
  CParameterTree tree;
  CIncrementalHistoryManager history(&tree);
  history.SetApplyDifferencesOnly(GetParam());
  CRandomEditor editor(20251117u);
  std::mt19937 random(77u);
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

  std::vector<SNode> states;
  // Here -1 means that no step exists; for the limit below it means that there is none.
  int current = -1;
  int maximum = -1;
  std::string difference;
  // Runs a push and updates the model as the history must have changed.
  auto push = [&](char const* what, int operation) {
    // Compares the current step and not the count, because at the limit a push adds one step and
    // drops another, leaving the count as it was.
    CIncrementalMemDataObject const* const before = history.GetCurrentStep();
    history.PushState();
    const bool recorded = history.GetCurrentStep() != before;
    if (maximum == 0)
    {
      ASSERT_FALSE(recorded) << what << " at operation " << operation;
      // Nothing is recorded: bring the tree back so that no edit is left outside the history.
      if (current >= 0)
        tree.mRoot = states[static_cast<std::size_t>(current)];
      else
        tree.mRoot = SNode();
    }
    if (!recorded)
      return;
    // A recorded push drops the states after the current one, as they can no longer be redone.
    states.resize(static_cast<std::size_t>(current + 1));
    const int countBefore = static_cast<int>(states.size());
    states.push_back(tree.mRoot);
    // At most one state goes per push. With limit 3 and three states the fourth pushes out the
    // first; with five states and a limit lowered to 2, five remain.
    if (maximum != -1 && countBefore >= maximum)
      states.erase(states.begin());
    current = static_cast<int>(states.size()) - 1;
  };

  int undos = 0;
  int redos = 0;
  int updates = 0;
  for (int operation = 0; operation < 3000; ++operation)
  {
    // Out of 12 draws, 4 edit and push, 1 pushes without an edit, 1 updates the current step, 2
    // undo, 3 redo and 1 changes the limit.
    const int kind = pick(12);
    if (kind < 4)
    {
      editor.Edit(tree.mRoot);
      push("edit and push", operation);
    }
    else if (kind == 4)
    {
      push("push without edit", operation);
    }
    else if (kind == 5)
    {
      editor.Edit(tree.mRoot);
      history.UpdateCurrentState();
      // On an empty history the update acts as a push, so the model gains its first state unless
      // the limit is 0.
      if (current < 0)
      {
        if (maximum != 0)
        {
          states.push_back(tree.mRoot);
          current = 0;
        }
      }
      else
      {
        // Only the current state is replaced. Those after it stay and can still be redone.
        states[static_cast<std::size_t>(current)] = tree.mRoot;
      }
      ++updates;
      if (current < 0)
      {
        // Nothing recorded: bring the tree back so that no edit is left outside the history.
        tree.mRoot = SNode();
        history.Clear();
        states.clear();
      }
    }
    else if (kind < 8)
    {
      const bool possible = current > 0;
      ASSERT_EQ(possible, history.CanUndo()) << "operation " << operation;
      // Called even when it is not possible; the checks at the end of the round then show that
      // nothing moved.
      history.Undo();
      if (possible)
      {
        --current;
        ++undos;
      }
    }
    else if (kind < 11)
    {
      const bool possible = current >= 0 && current + 1 < static_cast<int>(states.size());
      ASSERT_EQ(possible, history.CanRedo()) << "operation " << operation;
      history.Redo();
      if (possible)
      {
        ++current;
        ++redos;
      }
    }
    else
    {
      static int const kLimits[] = {-1, -1, 0, 1, 2, 3, 5, 8, 40};
      maximum = kLimits[pick(static_cast<int>(sizeof(kLimits) / sizeof(kLimits[0])))];
      // The model's states are left alone, as a new limit takes effect only at the next recorded
      // push.
      history.SetMaxSize(maximum);
    }

    ASSERT_EQ(static_cast<int>(states.size()), history.GetCount()) << "operation " << operation;
    ASSERT_EQ(current > 0, history.CanUndo()) << "operation " << operation;
    ASSERT_EQ(current >= 0 && current + 1 < static_cast<int>(states.size()), history.CanRedo())
        << "operation " << operation;
    // Whatever the operation was, the tree must now match the current step, since edits are either
    // recorded or taken back.
    if (current >= 0)
    {
      ASSERT_TRUE(BitEqual(states[static_cast<std::size_t>(current)], tree.mRoot, "root", difference))
          << "operation " << operation << " (kind " << kind << "), differs at " << difference;
    }
  }
  // These floors show that the random run did move through the history and did not mostly call
  // undo and redo in vain.
  EXPECT_GT(undos, 300);
  EXPECT_GT(redos, 100);
  EXPECT_GT(updates, 100);
}

INSTANTIATE_TEST_SUITE_P(History, RandomEditsTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                           // Gives the two runs readable names in place of an index.
                           return info.param ? std::string("DifferencesOnly") : std::string("WholeSteps");
                         });

} // namespace
} // namespace Serialization
} // namespace Corvel
