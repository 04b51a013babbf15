// The rules of a skin's account: sub-skins admitted while fewer than 1,000 are alive, loads after the document
// load without user input counted over the skin's life, each kind of refusal reported once; the share of the
// GUI thread judged over at least a second, with a stop reported once and charges made only outside the
// document load of a skin's account.

#include "Corvel/Core/CSkinAccount.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace CSkinAccountTestUnit {
namespace {

using Corvel::Core::CSkinAccount;

struct SLog : Corvel::Core::IMessageLog
{
  void AddMessage(int, char const* text, unsigned) override { mLines.push_back(text); }
  void Clear() override { mLines.clear(); }
  void RemoveMessages(int) override {}
  int GetMessagesCount() const override { return static_cast<int>(mLines.size()); }
  int GetMessagesCount(int) const override { return GetMessagesCount(); }
  std::vector<std::string> mLines;
};

// How many of count loads the account admits, in the document load, under user input or neither, with
// released loads going away at once (or staying alive); and how many refusals were the first of their kind.
TEST(CSkinAccountTest, SubSkinLoadsAreAdmittedByTheirCause)
{
  enum ECause
  {
    kDocumentLoad,
    kUserInput,
    kUnprompted
  };
  struct SRow
  {
    char const* mName;
    ECause mCause;
    bool mReleased;
    int mLoads;
    int mAdmitted;
    int mFirstRefusals;
  } const rows[] = {
      {"document load, alive", kDocumentLoad, false, 1200, 1000, 1},
      {"document load, released", kDocumentLoad, true, 1200, 1200, 0},
      {"user input, alive", kUserInput, false, 1200, 1000, 1},
      {"user input, released", kUserInput, true, 3000, 3000, 0},
      {"unprompted, released", kUnprompted, true, 1200, 1000, 1},
      {"unprompted, alive", kUnprompted, false, 1200, 1000, 1},
  };
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    CSkinAccount account;
    account.EnableTimeShare(true);
    CSkinAccount::CDocumentLoad const load(row.mCause == kDocumentLoad ? &account : nullptr);
    if (row.mCause == kUserInput)
      account.BeginUserInput();
    int admitted = 0;
    int first = 0;
    for (int i = 0; i < row.mLoads; ++i)
    {
      bool report = false;
      if (account.AdmitSubSkin(report) == nullptr)
      {
        ++admitted;
        if (row.mReleased)
          account.ReleaseSubSkin();
      }
      else
        first += report ? 1 : 0;
    }
    EXPECT_EQ(row.mAdmitted, admitted);
    EXPECT_EQ(row.mFirstRefusals, first);
    EXPECT_EQ(row.mReleased ? 0 : admitted, account.GetSubSkinsAlive());
  }
}

// Charged CPU time against the share: half of at least a second. The stop is for good and reported once; a
// stopped account refuses unprompted loads and admits the user's. The document load and an account without a
// share charge nothing.
TEST(CSkinAccountTest, TheShareOfTheGUIThreadIsJudgedOverAtLeastASecond)
{
  struct SRow
  {
    char const* mName;
    bool mShare;
    bool mDocumentLoad;
    double mSeconds;
    bool mStopped;
  } const rows[] = {
      {"within the share", true, false, 0.4, false},
      {"over the share", true, false, 0.6, true},
      {"over it in the document load", true, true, 0.6, false},
      {"over it without a share", false, false, 0.6, false},
  };
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    SLog log;
    CSkinAccount account;
    account.EnableTimeShare(row.mShare);
    account.SetReportLog(&log);
    {
      CSkinAccount::CDocumentLoad const load(row.mDocumentLoad ? &account : nullptr);
      account.ChargeThreadTime(row.mSeconds);
    }
    account.ChargeThreadTime(0.0);
    EXPECT_EQ(row.mStopped, !account.CheckTimeShare());
    EXPECT_EQ(row.mStopped, account.IsStopped());
    EXPECT_EQ(row.mStopped ? 1u : 0u, log.mLines.size());
    bool report = false;
    EXPECT_EQ(row.mStopped, account.AdmitSubSkin(report) != nullptr);
    account.BeginUserInput();
    EXPECT_EQ(nullptr, account.AdmitSubSkin(report));
    account.EndUserInput();
    account.ChargeThreadTime(1.0);
    // A second outside the document load stops every account with a share, once.
    EXPECT_EQ(row.mShare ? 1u : 0u, log.mLines.size());
  }
}

} // namespace
} // namespace CSkinAccountTestUnit
