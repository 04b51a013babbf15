#pragma once
// CSkinAccount: what one top-level skin may take of the process and what it shares with everything it brings,
// held once for the skin in all: every sub-skin, collection item, window, script engine, compile and timer it
// brings reaches this one account.
//
// - Memory: everything the skin's scripts allocate, in every engine together, is charged here and released
//   when freed; the skin in all holds at most kMemoryBytes.
// - Time: outside the document load (which keeps its budgets of its own), the GUI thread's CPU time that the
//   skin's script runs, compiles and sub-skin loads take (CLOCK_THREAD_CPUTIME_ID) is charged here. Over a
//   window of kShareWindowSeconds of the GUI thread's time (time spent waiting for a CPU left out) the skin
//   takes at most kShare of it, judged over at least kShareMinimumSeconds. A skin over its share is stopped
//   for good: the stop is reported once to the report log, its timers disable themselves and work no user
//   input caused is refused.
// - Sub-skins: at most kMaxSubSkinsAlive are loaded at once; after the document load at most
//   kMaxUnpromptedSubSkinLoads loads over the skin's life are made without user input.
// - Windows: the windows the skin opens take at most kWindowsAreaPixels together.
// - Compile checks: the time test compiles in a child process may be waited for without counting against a
//   run's or the load's budget, one allowance per load of the skin; a compile whose check failed or ran out
//   of time is never checked or compiled again.
// - Boxes: after its load the problems of the skin's parts are lines of its part report (one each), and a
//   box may show them at most once per load and once per user action (an edit gesture of the skin, or else
//   the user's input gesture: a click, a key or a menu choice).
//
// GUI thread only, but for the memory counters, which the script memory functions use from any thread, and
// the compile checks and boxes, which take mLock.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace Core {

class CSkinAccount
{
public:
  static constexpr std::size_t kMemoryBytes = std::size_t(256) << 20;
  static constexpr double kShare = 0.5;
  static constexpr double kShareWindowSeconds = 3.0;
  static constexpr double kShareMinimumSeconds = 1.0;
  static constexpr int kMaxSubSkinsAlive = 1000;
  static constexpr int kMaxUnpromptedSubSkinLoads = 1000;
  // That of one window of the largest extent a skin may ask for, 8192 pixels a side (a window costs the host
  // some 12 bytes a pixel).
  static constexpr long long kWindowsAreaPixels = 8192LL * 8192LL;
  static constexpr double kCheckAllowanceSeconds = 10.0;
  // The failed compiles remembered at most; past it a new failure is reported but not remembered.
  static constexpr std::size_t kMaxFailedCompiles = 4096;

  CSkinAccount();
  CSkinAccount(CSkinAccount const&) = delete;
  CSkinAccount& operator=(CSkinAccount const&) = delete;

  // Memory. Whether bytes more fit; a charge may pass the limit (the caller stops the run then).
  bool MayChargeMemory(std::size_t bytes) const;
  void ChargeMemory(std::size_t bytes);
  void ReleaseMemory(std::size_t bytes) { mMemoryUsed.fetch_sub(bytes); }
  bool IsMemoryExceeded() const { return mMemoryUsed.load() > mMemoryLimit; }
  std::size_t GetMemoryUsed() const { return mMemoryUsed.load(); }
  // The most the skin's scripts held at once.
  std::size_t GetMemoryPeak() const { return mMemoryPeak.load(); }
  std::size_t GetMemoryLimit() const { return mMemoryLimit; }
  void SetMemoryLimit(std::size_t bytes) { mMemoryLimit = bytes; }

  // Time share. CTimeScope measures the GUI thread's CPU time of one piece of the skin's work and charges it
  // when it ends; a scope inside another of the same account charges nothing of its own, and no scope
  // charges during the document load.
  class CTimeScope
  {
  public:
    explicit CTimeScope(CSkinAccount* account);
    ~CTimeScope();
    CTimeScope(CTimeScope const&) = delete;
    CTimeScope& operator=(CTimeScope const&) = delete;

  private:
    CSkinAccount* mAccount;
    double mStarted;
  };
  // The share is held only for the account of a skin (its top-level skin data enables it): an engine or model
  // of no skin charges nothing and is never stopped.
  void EnableTimeShare(bool enabled) { mTimeShare = enabled; }
  // Charges seconds of the GUI thread's CPU time (work measured elsewhere, a compile in a child process).
  void ChargeThreadTime(double seconds);
  // Judges the share with the open scope's time so far; false once the skin is stopped.
  bool CheckTimeShare();
  bool IsStopped() const { return mStopped; }
  // The CPU time charged over the skin's life, the open scope's included.
  double GetChargedSeconds() const;
  // Where the stop is reported (not owned, may be null).
  void SetReportLog(IMessageLog* log) { mReportLog = log; }

  // The document load: while one lives, nothing is charged to the time share.
  class CDocumentLoad
  {
  public:
    explicit CDocumentLoad(CSkinAccount* account);
    ~CDocumentLoad();
    CDocumentLoad(CDocumentLoad const&) = delete;
    CDocumentLoad& operator=(CDocumentLoad const&) = delete;

  private:
    CSkinAccount* mAccount;
  };
  bool IsInDocumentLoad() const { return mDocumentLoads > 0; }

  // User input: a gesture of the user (a click, a key, a drag) is open while the depth is above 0.
  void BeginUserInput() { ++mUserInput; }
  void EndUserInput();
  bool IsUserInput() const { return mUserInput > 0; }

  // Sub-skins. Admits one more alive sub-skin load, or answers the reason it is refused (a static text); first
  // tells whether it is the account's first refusal for that reason (the one to report).
  char const* AdmitSubSkin(bool& first);
  void ReleaseSubSkin();
  int GetSubSkinsAlive() const { return mSubSkinsAlive; }
  int GetUnpromptedSubSkinLoads() const { return mUnpromptedLoads; }

  // Windows. Takes pixels of the area left when it holds them (a negative figure gives area back) and answers
  // whether it did.
  bool TakeWindowsArea(long long pixels);
  long long GetWindowsAreaLeft() const { return mWindowsAreaLeft; }

  // Compile checks. A load of the top-level skin begins: the whole allowance again, and a box for it.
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

  // Boxes. Where the problems of the skin's parts go after the load (null: each part shows its own box); not
  // owned.
  void SetPartReportLog(IMessageLog* log);
  IMessageLog* GetPartReportLog() const;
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

  // The clocks of the share (seconds): the calling thread's CPU time, and its time less the time it waited
  // for a CPU.
  static double ThreadCpuSeconds();
  static double ThreadAvailableSeconds();

private:
  struct SCharge
  {
    double mStarted;
    double mEnded;
    double mSeconds;
  };
  void Charge(double started, double seconds);
  bool Judge(double now, double openStarted, double openSeconds);
  void Stop();

  std::atomic<std::size_t> mMemoryUsed;
  std::atomic<std::size_t> mMemoryPeak;
  std::size_t mMemoryLimit;
  std::deque<SCharge> mCharges;
  double mChargedSeconds;
  int mScopes;
  double mOpenCpuStarted;
  double mOpenStarted;
  int mDocumentLoads;
  bool mTimeShare;
  int mUserInput;
  bool mStopped;
  IMessageLog* mReportLog;
  int mSubSkinsAlive;
  int mUnpromptedLoads;
  // The refusal reasons reported so far, one bit each.
  unsigned mRefusalsReported;
  long long mWindowsAreaLeft;

  // Guards the compile checks and the boxes.
  mutable std::mutex mLock;
  double mAllowance = kCheckAllowanceSeconds;
  double mAllowanceLeft = kCheckAllowanceSeconds;
  std::size_t mCheckedCompiles = 0;
  // Key -> reason and whether it was reported.
  std::unordered_map<std::string, std::pair<std::string, bool>> mFailed;
  IMessageLog* mPartReportLog = nullptr;
  unsigned mActions = 0;
  int mActionDepth = 0;
  unsigned long long mGesture = 0;  // the input gesture of the last action
  unsigned mBoxedAction = 0;
  bool mLoadBoxUsed = false;
};

} // namespace Core
} // namespace Corvel
