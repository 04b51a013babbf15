#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const CDoublePair kZeroPair = {0.0, 0.0};

CPairedSection ZeroSection()
{
  CPairedSection section;
  section.mB0 = kZeroPair;
  section.mB1 = kZeroPair;
  section.mB2 = kZeroPair;
  section.mA1 = kZeroPair;
  section.mA2 = kZeroPair;
  return section;
}

CPairedSectionState ZeroState()
{
  CPairedSectionState state;
  state.mX1 = kZeroPair;
  state.mX2 = kZeroPair;
  state.mY1 = kZeroPair;
  state.mY2 = kZeroPair;
  return state;
}

} // namespace

CButterworthSplitKernel::CButterworthSplitKernel()
    : mFirstB0(kZeroPair), mFirstB1(kZeroPair), mFirstA1(kZeroPair), mCount(0), mOdd(false)
{
}

void CButterworthSplitKernel::Reserve(int maxOrder)
{
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  if (static_cast<int>(mSections.size()) < sections)
    mSections.resize(static_cast<std::size_t>(sections), ZeroSection());
}

void CButterworthSplitKernel::Load(TButterworthSplit<double> const& split) noexcept
{
  ButterworthFilterProc<double> const& lowPass = split.mLowPass;
  ButterworthFilterProc<double> const& allPass = split.mAllPass;
  int count = lowPass.GetSectionsCount();
  if (allPass.GetSectionsCount() < count)
    count = allPass.GetSectionsCount();
  if (static_cast<int>(mSections.size()) < count)
    count = static_cast<int>(mSections.size());
  for (int k = 0; k < count; ++k)
  {
    TBiquadCoefficients<double> const& l = lowPass.GetSection(k);
    TBiquadCoefficients<double> const& a = allPass.GetSection(k);
    CPairedSection& section = mSections[k];
    section.mB0 = CDoublePair{l.mB0, a.mB0};
    section.mB1 = CDoublePair{l.mB1, a.mB1};
    section.mB2 = CDoublePair{l.mB2, a.mB2};
    section.mA1 = CDoublePair{l.mA1, a.mA1};
    section.mA2 = CDoublePair{l.mA2, a.mA2};
  }
  mCount = count;
  mOdd = lowPass.IsOdd();
  mFirstB0 = CDoublePair{lowPass.GetFirstB0(), allPass.GetFirstB0()};
  mFirstB1 = CDoublePair{lowPass.GetFirstB1(), allPass.GetFirstB1()};
  mFirstA1 = CDoublePair{lowPass.GetFirstA1(), allPass.GetFirstA1()};
}

CButterworthSplitState::CButterworthSplitState() : mFirstX1(kZeroPair), mFirstY1(kZeroPair), mCount(0), mOrder(0)
{
}

void CButterworthSplitState::Reserve(int maxOrder)
{
  const int sections = maxOrder > 0 ? maxOrder / 2 : 0;
  if (static_cast<int>(mPaired.size()) < sections)
    mPaired.resize(static_cast<std::size_t>(sections), ZeroState());
  mLowPass2.Reserve(maxOrder);
}

void CButterworthSplitState::SetOrder(int order) noexcept
{
  const int reserved = static_cast<int>(mPaired.size());
  if (order < 0)
    order = 0;
  if (order / 2 > reserved)
    order = 2 * reserved + 1;
  const int count = order / 2;
  for (int k = mCount; k < count; ++k)
    mPaired[k] = ZeroState();
  mCount = count;
  if ((order & 1) != 0 && order > mOrder)
  {
    mFirstX1 = kZeroPair;
    mFirstY1 = kZeroPair;
  }
  mOrder = order;
  mLowPass2.SetOrder(order);
}

void CButterworthSplitState::Clear() noexcept
{
  for (int k = 0; k < mCount; ++k)
    mPaired[k] = ZeroState();
  mFirstX1 = kZeroPair;
  mFirstY1 = kZeroPair;
  mLowPass2.Clear();
}

void CButterworthSplitState::Empty() noexcept
{
  mCount = 0;
  mOrder = 0;
  mFirstX1 = kZeroPair;
  mFirstY1 = kZeroPair;
  mLowPass2.Empty();
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
