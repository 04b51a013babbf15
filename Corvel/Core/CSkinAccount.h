#pragma once
// CSkinAccount: what one top-level skin may take of the process, held once for the skin in all: every
// sub-skin, collection item, window, script engine and timer it brings shares its account.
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
//
// GUI thread only, but for the memory counters, which the script memory functions use from any thread.

#include <atomic>
#include <cstddef>
#include <deque>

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
};

} // namespace Core
} // namespace Corvel
