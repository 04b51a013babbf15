#pragma once
// What a top-level skin shares with everything it brings (its sub-skins, collection items and their script
// engines), made once for the top-level skin and handed down:
// - the allowance of the compile checks: the time test compiles in a child process may be waited for without
//   counting against a run's or the load's budget, one allowance per load of the skin for everything in it;
// - the compiles whose check failed or ran out of time: never checked or compiled again;
// - the skin's report after its load: where the problems of its parts go (one line each), and whether a box
//   may show them: at most one per load and one per user action (an edit gesture of the skin, or else the
//   user's input gesture: a click, a key or a menu choice).
//
// Any thread: every operation takes the ledger's lock.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Corvel {
namespace Core {

class IMessageLog;

class CSkinLedger
{
public:
  static constexpr double kCheckAllowanceSeconds = 10.0;
  // The failed compiles remembered at most; past it a new failure is reported but not remembered.
  static constexpr std::size_t kMaxFailedCompiles = 4096;

  CSkinLedger() = default;
  CSkinLedger(CSkinLedger const&) = delete;
  CSkinLedger& operator=(CSkinLedger const&) = delete;

  // A load of the top-level skin begins: the whole allowance again, and a box for it.
  void BeginLoad();
  // The allowance of each load (tests); applies from the next BeginLoad, and at once when nothing was taken.
  void SetCheckAllowance(double seconds);
  double GetCheckAllowanceLeft() const;
  // Takes up to seconds of the allowance; the answer is what was taken.
  double TakeCheckAllowance(double seconds);

  // A compile was checked in a child process (counted for each compile the child ran or was running).
  void CountCheckedCompile(std::size_t count = 1);
  std::size_t GetCheckedCompiles() const;
  // Whether key failed its check, with its reason; reported tells (once) whether the caller is the first to ask
  // for its report.
  bool IsFailedCompile(std::string const& key, std::string* reason = nullptr, bool* report = nullptr);
  void AddFailedCompile(std::string const& key, std::string const& reason);

  // Where the problems of the skin's parts go after the load (null: each part shows its own box); not owned.
  void SetReportLog(IMessageLog* log);
  IMessageLog* GetReportLog() const;
  // The user's edit gestures on the skin; gesture is the number of the user's input gesture open then (0:
  // none), of which the edit is part.
  void BeginUserAction(unsigned long long gesture = 0);
  void EndUserAction();
  // The number of the user action in progress: the edit gesture open, else the user's input gesture open
  // (its number gesture; a new one is a new action), else 0.
  unsigned GetUserAction(unsigned long long gesture = 0);
  // The load's box was shown (or is no longer to be shown for anything after it).
  void UseLoadBox();
  // Whether reports made in user action (0: none) may be shown in a box now; when so the box is taken.
  bool TakeBox(unsigned action);

private:
  mutable std::mutex mLock;
  double mAllowance = kCheckAllowanceSeconds;
  double mAllowanceLeft = kCheckAllowanceSeconds;
  std::size_t mCheckedCompiles = 0;
  // Key -> reason and whether it was reported.
  std::unordered_map<std::string, std::pair<std::string, bool>> mFailed;
  IMessageLog* mReportLog = nullptr;
  unsigned mActions = 0;
  int mActionDepth = 0;
  unsigned long long mGesture = 0;  // the input gesture of the last action
  unsigned mBoxedAction = 0;
  bool mLoadBoxUsed = false;
};

} // namespace Core
} // namespace Corvel
