#pragma once
// TTolvaneMixerCore<T>: the product's multiband core, the multiband template over the band channel T
// (CMixerChannel, CDualMixerChannel or CStereoMixerChannel) with its frequency-response curves.
//
// Output curves, Tc = totalCurveIndices.size(), C = bandCurveIndices.size(), N bands:
//
//   curve c < Tc          dB( sum over b of  channel b curve totalCurveIndices[c] * R(b) )
//   curve Tc + c N + b    dB( channel b curve bandCurveIndices[c] * R(b) )
//
// R(b) is the crossover's response of band b (TMultibandFromFilterBase::UpdateResponseCurves). A bypassed
// band shows R(b) alone (its channel curve replaced by 1); a muted band, a band silenced by a solo and a
// band above the active count show 0 (-200 dB). The curve objects never change identity: each refresh only
// re-points their operands, and marks a curve changed when the band states or a contributing channel curve
// changed. The channel curves must be linear gains.
//
// Upkeep (IFilterUpkeep): a band channel whose slots wait for a reset or report more latency than their
// room makes it due; the shell runs it off the audio thread: the channels' upkeep, then the room of the
// alignment lines and dry paths (ReserveAlignment).

#include <vector>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/DSP/TMultibandFromFilterBase.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/CTodBFunction.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

namespace PluginsFilters {

template <class T>
class TTolvaneMixerCore : public Corvel::Audio::DSP::TMultibandFromFilterBase<T>,
                          public virtual Corvel::Audio::DSP::IFilterUpkeep
{
  typedef Corvel::Audio::DSP::TMultibandFromFilterBase<T> Base;
  typedef Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Product> CProduct;
  typedef Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Sum> CSum;

public:
  // The dB range of every curve value.
  static constexpr double kMindB = -200.0;
  static constexpr double kMaxdB = 200.0;

  explicit TTolvaneMixerCore(Corvel::Audio::DSP::CMultibandConfig const& config)
      : Base(config), mBandCurveIndices(config.bandCurveIndices), mTotalCurveIndices(config.totalCurveIndices),
        mTodB(kMindB, kMaxdB)
  {
    BuildCurveInfos();
    BuildCurves();
  }

  TTolvaneMixerCore(TTolvaneMixerCore const& other)
      : Corvel::Audio::DSP::IFilter(), Corvel::Audio::DSP::IFilterUpkeep(), Base(other), mBandCurveIndices(other.mBandCurveIndices),
        mTotalCurveIndices(other.mTotalCurveIndices), mTodB(other.mTodB.GetMindB(), other.mTodB.GetMaxdB())
  {
    BuildCurves();
    for (int i = 0; i < this->mOutputCurvesDirty.GetCount(); ++i)
      if (other.mOutputCurvesDirty.GetItem(i).IsDirty())
        this->mOutputCurvesDirty.GetItem(i).SetDirty();
  }

  TTolvaneMixerCore& operator=(TTolvaneMixerCore const&) = delete;
  ~TTolvaneMixerCore() override {}

  Corvel::Audio::DSP::IFilter* Clone() const override { return new TTolvaneMixerCore(*this); }

  // Outside block processing: after the base, every band channel makes room in its own alignment lines for
  // the latency its plug-ins now report.
  void ApplyChanges(Corvel::Audio::DSP::IConstFilterProperties const& values) override
  {
    Base::ApplyChanges(values);
    for (int b = 0; b < this->GetBandCount(); ++b)
      ReserveBandAlignment(this->GetBand(b), 0);
  }

  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override
  {
    return GetTolvaneMixerCoreProductInfo();
  }

  // --- IFilterUpkeep ---
  bool IsUpkeepDue() const noexcept override
  {
    for (int b = 0; b < this->GetBandCount(); ++b)
      if (BandUpkeepDue(this->GetBand(b), 0))
        return true;
    return false;
  }
  void Upkeep() override
  {
    for (int b = 0; b < this->GetBandCount(); ++b)
      UpkeepBand(this->GetBand(b), 0);
    Base::ReserveAlignment();
  }

  void UpdateOutputCurves() override
  {
    const bool changed = mCurvesChanged || this->GetCrossover().AreCurvesDirty();
    mCurvesChanged = false;
    Base::UpdateOutputCurves();
    Corvel::Math::IFunction const& one = Corvel::Audio::DSP::GetMultibandUnitFunction();
    Corvel::Math::IFunction const& zero = Corvel::Audio::DSP::GetMultibandZeroFunction();
    const int n = this->GetBandCount();
    const int active = this->GetActiveBandCount();
    const int c = static_cast<int>(mBandCurveIndices.size());
    const int tc = static_cast<int>(mTotalCurveIndices.size());
    std::vector<bool>& totalMarks = mTotalMarks;
    for (int i = 0; i < tc; ++i)
      totalMarks[i] = changed;

    for (int b = 0; b < n; ++b)
    {
      T& band = this->GetBand(b);
      const bool bypassed = !this->GetBypassManager(b).IsActive();
      const bool audible = b < active && !this->GetFader(b).GetState();
      Corvel::Math::IFunction const& response = audible ? this->GetBandResponse(b) : zero;
      Corvel::Containers::IConstValueVector<Corvel::Math::IFunction const&> const& curves = band.GetOutputCurves();
      Corvel::Containers::IVector<Corvel::Core::IDirty>& marks = band.GetOutputCurvesDirty();

      for (int i = 0; i < c; ++i)
      {
        const int index = mBandCurveIndices[i];
        const bool valid = index >= 0 && index < curves.GetCount();
        mBandProducts[i * n + b].SetFunction(0, bypassed || !valid ? &one : &curves.GetValue(index));
        mBandProducts[i * n + b].SetFunction(1, &response);
        if (changed || (index >= 0 && index < marks.GetCount() && marks.GetItem(index).IsDirty()))
          this->mOutputCurvesDirty.GetItem(tc + i * n + b).SetDirty();
      }
      for (int i = 0; i < tc; ++i)
      {
        const int index = mTotalCurveIndices[i];
        const bool valid = index >= 0 && index < curves.GetCount();
        mTotalProducts[i * n + b].SetFunction(0, bypassed || !valid ? &one : &curves.GetValue(index));
        mTotalProducts[i * n + b].SetFunction(1, &response);
        if (index >= 0 && index < marks.GetCount() && marks.GetItem(index).IsDirty())
          totalMarks[i] = true;
      }
      // The marks of the curves read are cleared.
      for (int i = 0; i < c; ++i)
        if (mBandCurveIndices[i] >= 0 && mBandCurveIndices[i] < marks.GetCount())
          marks.GetItem(mBandCurveIndices[i]).ClearDirty();
      for (int i = 0; i < tc; ++i)
        if (mTotalCurveIndices[i] >= 0 && mTotalCurveIndices[i] < marks.GetCount())
          marks.GetItem(mTotalCurveIndices[i]).ClearDirty();
    }
    for (int i = 0; i < tc; ++i)
      if (totalMarks[i])
        this->mOutputCurvesDirty.GetItem(i).SetDirty();
  }

  int GetOutputCurveCount() const { return static_cast<int>(mCompositions.size()); }
  Corvel::Audio::DSP::Functions::CTodBFunction const& GetTodBFunction() const { return mTodB; }


private:
  // Channels with alignment lines of their own have ReserveAlignment; others have nothing to reserve.
  template <class Channel>
  static auto ReserveBandAlignment(Channel& channel, int) -> decltype(channel.ReserveAlignment(), void())
  {
    channel.ReserveAlignment();
  }
  template <class Channel>
  static void ReserveBandAlignment(Channel&, long)
  {
  }
  // Channels that host plug-ins have upkeep; others have none.
  template <class Channel>
  static auto BandUpkeepDue(Channel const& channel, int) noexcept -> decltype(channel.IsUpkeepDue())
  {
    return channel.IsUpkeepDue();
  }
  template <class Channel>
  static bool BandUpkeepDue(Channel const&, long) noexcept
  {
    return false;
  }
  template <class Channel>
  static auto UpkeepBand(Channel& channel, int) -> decltype(channel.Upkeep(), void())
  {
    channel.Upkeep();
  }
  template <class Channel>
  static void UpkeepBand(Channel&, long)
  {
  }

private:
  void BuildCurveInfos()
  {
    using namespace Corvel::DataModel::Objects;
    const int n = this->GetBandCount();
    const int tc = static_cast<int>(mTotalCurveIndices.size());
    const int count = n * static_cast<int>(mBandCurveIndices.size()) + tc;
    const CParamInfo x(kParamTypeReal, "Frequency", "Hz", nullptr, nullptr, nullptr, 20.0, 22000.0, 20.0);
    const CParamInfo totalY(kParamTypeReal, "Gain", "dB", nullptr, nullptr, nullptr, -60.0, 60.0, 0.0);
    const CParamInfo bandY(kParamTypeReal, "Gain", "dB", nullptr, nullptr, nullptr, -60.0, 60.0, -60.0);
    this->mOutputCurveInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
      this->mOutputCurveInfos.GetElement(i) = CCurveInfo("", "", x, i < tc ? totalY : bandY, nullptr);
  }

  // Makes the curve objects and wires what never changes: composition (operation, dB) and the sums.
  void BuildCurves()
  {
    const int n = this->GetBandCount();
    const int c = static_cast<int>(mBandCurveIndices.size());
    const int tc = static_cast<int>(mTotalCurveIndices.size());
    const int count = n * c + tc;
    mBandProducts.resize(static_cast<std::size_t>(n * c));
    mTotalProducts.resize(static_cast<std::size_t>(n * tc));
    mTotalSums.resize(static_cast<std::size_t>(tc));
    mCompositions.resize(static_cast<std::size_t>(count));
    mTotalMarks.assign(static_cast<std::size_t>(tc), false);
    for (CProduct& product : mBandProducts)
      product.SetCount(2);
    for (CProduct& product : mTotalProducts)
      product.SetCount(2);
    for (int i = 0; i < tc; ++i)
    {
      mTotalSums[i].SetCount(n);
      for (int b = 0; b < n; ++b)
        mTotalSums[i].SetFunction(b, &mTotalProducts[i * n + b]);
      mCompositions[i].SetCount(2);
      mCompositions[i].SetFunction(0, &mTotalSums[i]);
      mCompositions[i].SetFunction(1, &mTodB);
    }
    for (int i = 0; i < n * c; ++i)
    {
      mCompositions[tc + i].SetCount(2);
      mCompositions[tc + i].SetFunction(0, &mBandProducts[i]);
      mCompositions[tc + i].SetFunction(1, &mTodB);
    }
    this->mOutputCurves.SetSize(count, true);
    for (int i = 0; i < count; ++i)
      this->mOutputCurves.SetPointer(i, &mCompositions[i]);
    this->mOutputCurvesDirty.SetSize(count, true);
    mCurvesChanged = true;
    UpdateOutputCurves();
    // The first reader sees every curve changed.
    mCurvesChanged = true;
  }

  std::vector<int> mBandCurveIndices;
  std::vector<int> mTotalCurveIndices;
  std::vector<CProduct> mBandProducts;
  std::vector<CProduct> mTotalProducts;
  std::vector<CSum> mTotalSums;
  std::vector<Corvel::Math::CFunctionsComposition> mCompositions;
  std::vector<bool> mTotalMarks;
  Corvel::Audio::DSP::Functions::CTodBFunction mTodB;
  bool mCurvesChanged = true;
};

} // namespace PluginsFilters
