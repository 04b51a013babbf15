/*
 * Checks how a custom action type registered with the skin model's factory turns attributes into
 * actions of the model. The fixture registers CRecordingFactory under the name Recorder, and the
 * actions it makes write into one shared SActionRecord, so their lookups, runs and deletions can
 * be counted after they are gone. An action passes through pre-parse, which notes the names it
 * looks up, then creation, which keeps it only if its id is referenced, then linking, which
 * connects it to its target. Releasing and clearing the model come last.
 */
#include "Corvel/AppEngine/CCustomActionWrapper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/RegistryTestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Containers/CNamedAttributes.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel::Objects;

// An action that looks up "target" and counts what happens to it.
struct SActionRecord
{
  std::vector<bool> mFound;
  int mExecuted = 0;
  int mDisconnected = 0;
  int mDeleted = 0;
  Core::IMessageLog* mLogAtConnect = nullptr;
};

class CRecordingAction : public ICustomAction
{
public:
  explicit CRecordingAction(SActionRecord* record) : mRecord(record) {}
  ~CRecordingAction() override { ++mRecord->mDeleted; }
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mLog;
    mLog = log;
    return previous;
  }
  bool Connect(IAppModelConnect& model) override
  {
    // Keeps the log in force when Connect runs, so a test can tell that SetLog was called before
    // it.
    mRecord->mLogAtConnect = mLog;
    bool const found = model.FindObject("target") != nullptr;
    // Each Connect call adds one entry, in order, so back() is the result of the latest lookup.
    mRecord->mFound.push_back(found);
    return found;
  }
  void Disconnect() override { ++mRecord->mDisconnected; }
  void Execute() override { ++mRecord->mExecuted; }

private:
  SActionRecord* mRecord;
  Core::IMessageLog* mLog = nullptr;
};

class CRecordingFactory : public ICustomActionFactory
{
public:
  explicit CRecordingFactory(SActionRecord* record) : mRecord(record) {}
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mLog;
    mLog = log;
    return previous;
  }
  ICustomAction* Create(Containers::IConstNamedAttributes const&) const override
  {
    // The new action gets the record but not this factory's log; the log it connects with has to
    // reach it through its own SetLog.
    return new CRecordingAction(mRecord);
  }

private:
  SActionRecord* mRecord;
  Core::IMessageLog* mLog = nullptr;
};

class CCustomActionTest : public ::testing::Test
{
protected:
  CCustomActionTest() : mModel(nullptr, nullptr, &mLog), mFactory(&mLog, nullptr, &mModel, nullptr)
  {
    EXPECT_TRUE(mFactory.RegisterCustomActionType("Recorder", new CRecordingFactory(&mRecord), 1));
    mType = mFactory.FindCustomActionType("Recorder");
  }

  Containers::CNamedAttributes Attributes(char const* id)
  {
    Containers::CNamedAttributes attributes;
    // A null id leaves the attribute out, while "" stores an empty text. EmptyIdIsAnError uses
    // both and expects the same message.
    if (id != nullptr)
      attributes.SetValue("id", id);
    attributes.SetValue("name", "Record");
    return attributes;
  }

  // Declared first and so destroyed last: an action that dies with the model or the factory still
  // counts its deletion into this record.
  SActionRecord mRecord;
  CoreUtilities::CMemMessageLog mLog;
  CSkinModel mModel;
  CSkinModelFactory mFactory;
  CSkinModelFactory::CCustomActionType* mType = nullptr;
};

TEST_F(CCustomActionTest, EmptyIdIsAnError)
{
  ASSERT_NE(nullptr, mType);
  EXPECT_FALSE(mFactory.RegisterCustomActionType("Recorder", new CRecordingFactory(&mRecord), 1));
  EXPECT_FALSE(mType->CreateAction(Attributes("")));
  EXPECT_FALSE(mType->CreateAction(Attributes(nullptr)));
  EXPECT_EQ((std::vector<std::string>{"Cannot create action of type Recorder: id field is empty.",
                                      "Cannot create action of type Recorder: id field is empty."}),
            Testing::Texts(mLog));
  // Both actions had already been made when their id was refused, so each refusal has to delete
  // one. The refused second factory adds nothing, as only actions count into mDeleted.
  EXPECT_EQ(2, mRecord.mDeleted);
}

TEST_F(CCustomActionTest, UnreferencedActionIsDroppedAsHandled)
{
  EXPECT_TRUE(mType->CreateAction(Attributes("save")));
  EXPECT_EQ(nullptr, mModel.GetObjects().FindObject("save"));
  EXPECT_EQ(1, mRecord.mDeleted);
  EXPECT_EQ(0, mFactory.GetLinkCommandsCount());
}

TEST_F(CCustomActionTest, PreParseRecordsThenLinkConnectsAndReleaseOnlyDisconnects)
{
  EXPECT_TRUE(mType->PreParseAction(Attributes("save")));
  EXPECT_EQ(std::vector<bool>{false}, mRecord.mFound) << "pre-parse lookups find nothing";
  EXPECT_TRUE(mModel.GetReferencedNames().HasName("target"));
  EXPECT_TRUE(Testing::Texts(mLog).empty());

  // Without this reference CreateAction would drop the action, as in the test above, and there
  // would be no entry to find.
  mModel.GetReferencedNames().AddName("save");
  EXPECT_TRUE(mType->CreateAction(Attributes("save")));
  Runtime::IDynamicObject* const entry = mModel.GetObjects().FindObject("save");
  ASSERT_NE(nullptr, entry);
  IConstAction* const action = QueryInterface<IConstAction>(*entry);
  ASSERT_NE(nullptr, action);
  EXPECT_STREQ("Record", action->GetInfo().GetName());

  CCaptureParam target;
  // The target joins the model only after CreateAction, so the lookup can succeed no earlier than
  // RunLinkCommands.
  mModel.AddParam("target", &target, nullptr, 0);
  EXPECT_TRUE(mFactory.RunLinkCommands());
  EXPECT_EQ(true, mRecord.mFound.back());
  EXPECT_EQ(&mLog, mRecord.mLogAtConnect);

  action->Execute();
  mModel.ReleaseObjects();
  EXPECT_EQ(2, mRecord.mDisconnected);
  action->Execute();
  EXPECT_EQ(2, mRecord.mExecuted) << "a released action still runs";
  mModel.Clear();
  // Two actions were made in this test, one by the pre-parse and one by CreateAction, and by now
  // both are deleted.
  EXPECT_EQ(2, mRecord.mDeleted);
}

TEST_F(CCustomActionTest, EnabledIsPublishedWhenReferenced)
{
  mModel.GetReferencedNames().AddName("save");
  // The action and its enabled state are separate names, so each needs its own reference to be
  // found in the model.
  mModel.GetReferencedNames().AddName("save.enabled");
  Containers::CNamedAttributes attributes = Attributes("save");
  attributes.SetValue("enabled", "false");
  EXPECT_TRUE(mType->CreateAction(attributes));
  IConstAction* const action = QueryInterface<IConstAction>(*mModel.GetObjects().FindObject("save"));
  EXPECT_FALSE(action->IsEnabled());
  ICaptureParam* const enabled = QueryInterface<ICaptureParam>(*mModel.GetObjects().FindObject("save.enabled"));
  ASSERT_NE(nullptr, enabled);
  EXPECT_EQ(0.0, enabled->GetValue());
  // Writing 1.0 to the published parameter turns the action on, which shows that both share one
  // state and that it is no copy taken at creation.
  enabled->SetValue(1.0);
  EXPECT_TRUE(action->IsEnabled());
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
