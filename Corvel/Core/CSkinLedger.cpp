/*
 * Shares out, under one mutex, the check allowance, the record of failed compiles and the right to
 * show a box. BeginLoad refills the allowance and frees the load's box. BeginUserAction and
 * GetUserAction number the user's actions, and TakeBox compares such a number with the highest
 * that has had a box, so its argument must come from GetUserAction or be 0.
 */
#include "Corvel/Core/CSkinLedger.h"

#include <algorithm>

namespace Corvel {
namespace Core {

void CSkinLedger::BeginLoad()
{
  std::lock_guard<std::mutex> const guard(mLock);
  mAllowanceLeft = mAllowance;
  mLoadBoxUsed = false;
}

void CSkinLedger::SetCheckAllowance(double seconds)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // Equal figures mean that nothing is missing from the allowance; a load that took 4 of 10
  // seconds keeps its 6 until BeginLoad.
  if (mAllowanceLeft == mAllowance)
    mAllowanceLeft = std::max(seconds, 0.0);
  mAllowance = std::max(seconds, 0.0);
}

double CSkinLedger::GetCheckAllowanceLeft() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mAllowanceLeft;
}

double CSkinLedger::TakeCheckAllowance(double seconds)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // With 2 seconds left, a request for 5 takes 2 and a negative one takes 0.
  double const taken = std::min(std::max(seconds, 0.0), mAllowanceLeft);
  mAllowanceLeft -= taken;
  return taken;
}

void CSkinLedger::CountCheckedCompile(std::size_t count)
{
  std::lock_guard<std::mutex> const guard(mLock);
  mCheckedCompiles += count;
}

std::size_t CSkinLedger::GetCheckedCompiles() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mCheckedCompiles;
}

bool CSkinLedger::IsFailedCompile(std::string const& key, std::string* reason, bool* report)
{
  std::lock_guard<std::mutex> const guard(mLock);
  auto const found = mFailed.find(key);
  if (found == mFailed.end())
    return false;
  if (reason != nullptr)
    *reason = found->second.first;
  if (report != nullptr)
  {
    *report = !found->second.second;
    found->second.second = true;
  }
  return true;
}

void CSkinLedger::AddFailedCompile(std::string const& key, std::string const& reason)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // A key added again keeps its first reason and its reported mark, since emplace leaves an
  // existing entry alone.
  if (mFailed.size() < kMaxFailedCompiles)
    mFailed.emplace(key, std::make_pair(reason, false));
}

void CSkinLedger::SetReportLog(IMessageLog* log)
{
  std::lock_guard<std::mutex> const guard(mLock);
  mReportLog = log;
}

IMessageLog* CSkinLedger::GetReportLog() const
{
  std::lock_guard<std::mutex> const guard(mLock);
  return mReportLog;
}

void CSkinLedger::BeginUserAction(unsigned long long gesture)
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mActionDepth++ == 0 && (gesture == 0 || gesture != mGesture))
  {
    ++mActions;
    mGesture = gesture;
  }
}

void CSkinLedger::EndUserAction()
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mActionDepth > 0)
    --mActionDepth;
}

unsigned CSkinLedger::GetUserAction(unsigned long long gesture)
{
  std::lock_guard<std::mutex> const guard(mLock);
  if (mActionDepth > 0)
    return mActions;
  if (gesture == 0)
    return 0;
  // Repeated calls within one gesture get the same number, so its reports share one action.
  if (gesture != mGesture)
  {
    ++mActions;
    mGesture = gesture;
  }
  return mActions;
}

void CSkinLedger::UseLoadBox()
{
  std::lock_guard<std::mutex> const guard(mLock);
  mLoadBoxUsed = true;
}

bool CSkinLedger::TakeBox(unsigned action)
{
  std::lock_guard<std::mutex> const guard(mLock);
  // A load box still unused serves as a fallback: TakeBox(3) can succeed twice, first for the
  // action, then for the load.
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
