#pragma once
// The concrete audio descriptions: CInputInfo and COutputInfo (new entries are named "In" and "Out"),
// CBusInfo and CIOConfiguration, which owns its four lists. Copies are deep; no record refers to another.
// The records are built on one thread and only read afterwards.
//
// Buses of a configuration built from counts: one "Input" bus over all inputs and one "Output" bus over all
// outputs, for each side that has channels and was given no buses. Buses given explicitly are numbered on
// their side in list order: the first starts at channel 0, each next one after the channels of those before.

#include "Corvel/Audio/DSP/IIOConfiguration.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/CObjectInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
  explicit CInputInfo(char const* name = "In", char const* comment = nullptr) : CObjectInfo(name, comment) {}
  CInputInfo(CInputInfo const& other) = default;
  // Copies name and comment and notifies.
  CInputInfo& operator=(CInputInfo const& other) = default;
  ~CInputInfo() override {}
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
  explicit COutputInfo(char const* name = "Out", char const* comment = nullptr) : CObjectInfo(name, comment) {}
  COutputInfo(COutputInfo const& other) = default;
  // Copies name and comment and notifies.
  COutputInfo& operator=(COutputInfo const& other) = default;
  ~COutputInfo() override {}
};

class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
  explicit CBusInfo(char const* name = nullptr, int firstChannel = 0, int channelsCount = 0,
                    char const* comment = nullptr);
  // Copies name, comment, first channel and channels count.
  explicit CBusInfo(IBusInfo const& other);
  CBusInfo(CBusInfo const& other);
  CBusInfo& operator=(CBusInfo const& other);
  ~CBusInfo() override;

  int GetFirstChannel() const override { return mFirstChannel; }
  int GetChannelsCount() const override { return mChannelsCount; }
  // Each notifies the change event when the value changes.
  void SetFirstChannel(int firstChannel);
  void SetChannelsCount(int channelsCount);

  using CObjectInfo::CopyFrom;
  // Copies name and comment (notifying), then the first channel and the channels count.
  void CopyFrom(IBusInfo const& other);

private:
  int mFirstChannel;
  int mChannelsCount;
};

class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
  typedef CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo> CInputInfos;
  typedef CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo> COutputInfos;
  typedef CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo> CBusInfos;

  // No name, no channels, no buses.
  CIOConfiguration();
  // inputs "In" and outputs "Out" entries (or copies of the names and comments of the given arrays, which
  // hold exactly that many elements), with the automatic "Input" and "Output" buses.
  CIOConfiguration(int inputs, int outputs, char const* name, CInputInfo const* inputInfos = nullptr,
                   COutputInfo const* outputInfos = nullptr);
  // As above with explicit buses: bus arrays are copied and numbered; a bus count without an array gives
  // that many default buses, not numbered. A side with channels and a bus count of 0 gets its automatic bus.
  CIOConfiguration(int inputs, int outputs, char const* name, CInputInfo const* inputInfos,
                   COutputInfo const* outputInfos, int inputBusesCount, int outputBusesCount,
                   CBusInfo const* inputBuses, CBusInfo const* outputBuses);
  // Copies the four lists, then name and comment.
  explicit CIOConfiguration(IIOConfiguration const& other);
  CIOConfiguration(CIOConfiguration const& other);
  CIOConfiguration& operator=(CIOConfiguration const& other);
  // Copies the four lists, then name and comment (notifying).
  CIOConfiguration& operator=(IIOConfiguration const& other);
  ~CIOConfiguration() override;

  Containers::IConstVector<IInputInfo> const& GetInputInfos() const override { return mInputInfos; }
  Containers::IConstVector<IOutputInfo> const& GetOutputInfos() const override { return mOutputInfos; }
  Containers::IConstVector<IBusInfo> const& GetInputBusInfos() const override { return mInputBuses; }
  Containers::IConstVector<IBusInfo> const& GetOutputBusInfos() const override { return mOutputBuses; }

  // The lists for the code that builds the configuration (writable, resizable).
  CInputInfos& GetInputInfosList() { return mInputInfos; }
  COutputInfos& GetOutputInfosList() { return mOutputInfos; }
  CBusInfos& GetInputBusesList() { return mInputBuses; }
  CBusInfos& GetOutputBusesList() { return mOutputBuses; }

  // Sets the number of input (output) entries, keeping the existing ones; new entries are "In" ("Out").
  void SetInputsCount(int count);
  void SetOutputsCount(int count);

private:
  void CopyListsFrom(IIOConfiguration const& other);

  CInputInfos mInputInfos;
  COutputInfos mOutputInfos;
  CBusInfos mInputBuses;
  CBusInfos mOutputBuses;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
