/*
 * Measures a skin's use of the GUI thread and counts what else it takes. CTimeScope and
 * ChargeThreadTime hand measured work to Charge, which appends it to mCharges and calls Judge;
 * Judge sums the recent charges and calls Stop when they pass the share. CheckTimeShare reaches
 * the same Judge in the middle of a scope, and AdmitSubSkin asks it before a load that no user
 * input caused. The functions that take mLock work on separate state that the time share does not
 * touch.
 */
#include "Corvel/Core/CSkinAccount.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace Corvel {
namespace Core {

namespace {

// The run-queue wait of the calling thread in seconds, read from its schedstat file held open.
double ThreadWaitSeconds()
{
  // One per thread, since /proc/thread-self names the thread that opens it; the destructor closes
  // the descriptor when that thread ends.
  struct SFile
  {
    int mDescriptor = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ~SFile()
    {
      if (mDescriptor >= 0)
        ::close(mDescriptor);
    }
  };
  thread_local SFile file;
  if (file.mDescriptor < 0)
    return 0.0;
  char text[96];
  ssize_t const read = ::pread(file.mDescriptor, text, sizeof text - 1, 0);
  if (read <= 0)
    return 0.0;
  text[read] = '\0';
  unsigned long long running = 0;
  unsigned long long waiting = 0;
  if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
    return 0.0;
  return static_cast<double>(waiting) * 1e-9;
}

} // namespace

CSkinAccount::CSkinAccount()
    : mMemoryUsed(0),
      mMemoryPeak(0),
      mMemoryLimit(kMemoryBytes),
      mChargedSeconds(0.0),
      mScopes(0),
      mOpenCpuStarted(0.0),
      mOpenStarted(0.0),
      mDocumentLoads(0),
      mTimeShare(false),
      mUserInput(0),
      mStopped(false),
      mReportLog(nullptr),
      mSubSkinsAlive(0),
      mUnpromptedLoads(0),
      mRefusalsReported(0),
      mWindowsAreaLeft(kWindowsAreaPixels)
{
}

bool CSkinAccount::MayChargeMemory(std::size_t bytes) const
{
  std::size_t const used = mMemoryUsed.load();
  // The first test keeps the unsigned subtraction from wrapping, as charges may have carried the
  // use past the limit: with 300 used of 256, the difference would come out huge and admit nearly
  // anything.
  return used <= mMemoryLimit && bytes <= mMemoryLimit - used;
}

void CSkinAccount::ChargeMemory(std::size_t bytes)
{
  std::size_t const used = mMemoryUsed.fetch_add(bytes) + bytes;
  std::size_t peak = mMemoryPeak.load();
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (used > peak && !mMemoryPeak.compare_exchange_weak(peak, used))
  {
  }
}

double CSkinAccount::ThreadCpuSeconds()
{
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
    return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A wait that cannot be read counts as 0, which leaves plain elapsed time. Only the difference
// between two results has a meaning.
double CSkinAccount::ThreadAvailableSeconds()
{
  double const now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return now - ThreadWaitSeconds();
}

CSkinAccount::CTimeScope::CTimeScope(CSkinAccount* account) : mAccount(account), mStarted(0.0)
{
  if (mAccount == nullptr || !mAccount->mTimeShare || mAccount->IsInDocumentLoad() || mAccount->mScopes > 0)
  {
    // Dropping the account makes the destructor charge nothing and leave mScopes alone; for a
    // nested scope, the outer one already covers the time.
    mAccount = nullptr;
    return;
  }
  ++mAccount->mScopes;
  mStarted = ThreadCpuSeconds();
  mAccount->mOpenCpuStarted = mStarted;
  mAccount->mOpenStarted = ThreadAvailableSeconds();
}

CSkinAccount::CTimeScope::~CTimeScope()
{
  if (mAccount == nullptr)
    return;
  double const seconds = std::max(ThreadCpuSeconds() - mStarted, 0.0);
  double const started = mAccount->mOpenStarted;
  // The scope closes before the charge: with mScopes still at 1, Charge would add the same seconds
  // again as open time.
  --mAccount->mScopes;
  mAccount->Charge(started, seconds);
}

void CSkinAccount::ChargeThreadTime(double seconds)
{
  if (!mTimeShare || IsInDocumentLoad() || !(seconds > 0.0))
    return;
  double const now = ThreadAvailableSeconds();
  Charge(now - seconds, seconds);
}

void CSkinAccount::Charge(double started, double seconds)
{
  double const now = ThreadAvailableSeconds();
  mChargedSeconds += seconds;
  mCharges.push_back(SCharge{std::min(started, now), now, seconds});
  double openSeconds = 0.0;
  if (mScopes > 0)
    openSeconds = std::max(ThreadCpuSeconds() - mOpenCpuStarted, 0.0);
  Judge(now, mScopes > 0 ? mOpenStarted : now, openSeconds);
}

bool CSkinAccount::CheckTimeShare()
{
  if (mStopped)
    return false;
  if (!mTimeShare || (mScopes == 0 && mCharges.empty()))
    return true;
  double const now = ThreadAvailableSeconds();
  double openSeconds = 0.0;
  if (mScopes > 0)
    openSeconds = std::max(ThreadCpuSeconds() - mOpenCpuStarted, 0.0);
  return Judge(now, mScopes > 0 ? mOpenStarted : now, openSeconds);
}

double CSkinAccount::GetChargedSeconds() const
{
  return mChargedSeconds + (mScopes > 0 ? std::max(ThreadCpuSeconds() - mOpenCpuStarted, 0.0) : 0.0);
}

// Compares the CPU seconds of the window with half the time they span, that span held between 1
// and 3 seconds. The lower bound spares short bursts: 0.4 seconds of work in the first 0.4 is held
// against 0.5 and passes, while 0.6 in the first 0.6 is over 0.5 and stops the skin. From 3
// seconds on the limit stays at 1.5.
bool CSkinAccount::Judge(double now, double openStarted, double openSeconds)
{
  if (mStopped)
    return false;
  double const windowStart = now - kShareWindowSeconds;
  // Charge appends at the back as work ends, so the oldest ends are in front. A charge that ended
  // inside the window counts whole.
  while (!mCharges.empty() && mCharges.front().mEnded < windowStart)
    mCharges.pop_front();
  double sum = openSeconds;
  double start = openSeconds > 0.0 ? openStarted : now;
  for (SCharge const& charge : mCharges)
  {
    sum += charge.mSeconds;
    start = std::min(start, charge.mStarted);
  }
  double const span = std::min(std::max(now - start, kShareMinimumSeconds), kShareWindowSeconds);
  if (sum <= kShare * span)
    return true;
  Stop();
  return false;
}

void CSkinAccount::Stop()
{
  // Set before the message goes out, so that a call from the log back into Judge ends at its first
  // test and reports nothing twice.
  mStopped = true;
  if (mReportLog != nullptr)
    mReportLog->AddMessage(IMessageLog::kError,
                           "Error: Skin stopped: its scripts and sub-skin loads took more than half of the GUI "
                           "thread's time; its timers are disabled",
                           0);
}

CSkinAccount::CDocumentLoad::CDocumentLoad(CSkinAccount* account) : mAccount(account)
{
  if (mAccount != nullptr)
    ++mAccount->mDocumentLoads;
}

CSkinAccount::CDocumentLoad::~CDocumentLoad()
{
  if (mAccount != nullptr)
    --mAccount->mDocumentLoads;
}

void CSkinAccount::EndUserInput()
{
  if (mUserInput > 0)
    --mUserInput;
}

// The count of living sub-skins is tested first because it holds even during the document load and
// user input; the stop and the unprompted count apply only outside both.
char const* CSkinAccount::AdmitSubSkin(bool& first)
{
  char const* refusal = nullptr;
  unsigned reason = 0;
  if (mSubSkinsAlive >= kMaxSubSkinsAlive)
  {
    refusal = "Sub-skin refused: a skin holds at most 1000 sub-skins at once";
    reason = 1;
  }
  else if (!IsInDocumentLoad() && !IsUserInput())
  {
    if (mStopped || !CheckTimeShare())
    {
      refusal = "Sub-skin refused: the skin is stopped (its scripts and sub-skin loads took more than half of the "
                "GUI thread's time)";
      reason = 2;
    }
    else if (mUnpromptedLoads >= kMaxUnpromptedSubSkinLoads)
    {
      refusal = "Sub-skin refused: a skin loads at most 1000 sub-skins after its load without user input";
      reason = 4;
    }
    else
      ++mUnpromptedLoads;
  }
  // Each reason has its own bit, so a stop is still a first refusal after the living count was
  // reported. An admitted load has reason 0, which sets first to true.
  first = (mRefusalsReported & reason) == 0;
  mRefusalsReported |= reason;
  if (refusal == nullptr)
    ++mSubSkinsAlive;
  return refusal;
}

void CSkinAccount::ReleaseSubSkin()
{
  if (mSubSkinsAlive > 0)
    --mSubSkinsAlive;
}

bool CSkinAccount::TakeWindowsArea(long long pixels)
{
  if (pixels > mWindowsAreaLeft)
    return false;
  mWindowsAreaLeft -= pixels;
  return true;
}

void CSkinAccount::BeginLoad()
{
  std::lock_guard<std::mutex> const guard(mLock);
  mAllowanceLeft = mAllowance;
  mLoadBoxUsed = false;
}

void CSkinAccount::SetCheckAllowance(double seconds)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // Must be compared before mAllowance changes. With 3 of 10 seconds taken, setting 5 leaves this
  // load its 7.
  if (mAllowanceLeft == mAllowance)
    mAllowanceLeft = std::max(seconds, 0.0);
  mAllowance = std::max(seconds, 0.0);
}

double CSkinAccount::GetCheckAllowanceLeft() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mAllowanceLeft;
}

double CSkinAccount::TakeCheckAllowance(double seconds)
{
  std::lock_guard<std::mutex> const guard(mLock);
  double const taken = std::min(std::max(seconds, 0.0), mAllowanceLeft);
  mAllowanceLeft -= taken;
  return taken;
}

void CSkinAccount::CountCheckedCompile(std::size_t count)
{
  std::lock_guard<std::mutex> const guard(mLock);
  mCheckedCompiles += count;
}

std::size_t CSkinAccount::GetCheckedCompiles() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mCheckedCompiles;
}

bool CSkinAccount::IsFailedCompile(std::string const& key, std::string* reason, bool* report)
{
  std::lock_guard<std::mutex> const guard(mLock);
  auto const found = mFailed.find(key);
  if (found == mFailed.end())
    return false;
  if (reason != nullptr)
    *reason = found->second.first;
  // Only a caller that passes report uses up the first report; a plain lookup leaves the mark as
  // it is.
  if (report != nullptr)
  {
    *report = !found->second.second;
    found->second.second = true;
  }
  return true;
}

void CSkinAccount::AddFailedCompile(std::string const& key, std::string const& reason)
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mFailed.size() < kMaxFailedCompiles)
    mFailed.emplace(key, std::make_pair(reason, false));
}

void CSkinAccount::SetPartReportLog(IMessageLog* log)
{
  std::lock_guard<std::mutex> const guard(mLock);
  mPartReportLog = log;
}

IMessageLog* CSkinAccount::GetPartReportLog() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mPartReportLog;
}

void CSkinAccount::BeginUserAction(unsigned long long gesture)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // The depth rises before the other tests, so nested edits share the outer number. If gesture 7
  // made action 1, an edit within 7 stays at 1, while a later edit with gesture 0 makes action 2.
  if (mActionDepth++ == 0 && (gesture == 0 || gesture != mGesture))
  {
    ++mActions;
    mGesture = gesture;
  }
}

void CSkinAccount::EndUserAction()
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mActionDepth > 0)
    --mActionDepth;
}

unsigned CSkinAccount::GetUserAction(unsigned long long gesture)
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mActionDepth > 0)
    return mActions;
  if (gesture == 0)
    return 0;
  if (gesture != mGesture)
  {
    ++mActions;
    mGesture = gesture;
  }
  return mActions;
}

void CSkinAccount::UseLoadBox()
{
  std::lock_guard<std::mutex> const guard(mLock);
  mLoadBoxUsed = true;
}

bool CSkinAccount::TakeBox(unsigned action)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // Numbers rise with each new action, so one comparison turns away the last boxed action and all
  // before it. Those, and action 0, can still take the load's box if it is unused.
  if (action != 0 && action > mBoxedAction)
  {
    mBoxedAction = action;
    return true;
  }
  if (mLoadBoxUsed)
    return false;
  mLoadBoxUsed = true;
  return true;
}

} // namespace Core
} // namespace Corvel
