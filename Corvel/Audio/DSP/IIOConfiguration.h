#pragma once
// The audio descriptions of a filter: channel descriptions (IInputInfo, IOutputInfo), buses that group
// consecutive channels of one side (IBusInfo: a main input and a side-chain input, for example) and one
// I/O configuration, a layout the filter can run in (IIOConfiguration). A configuration's inputs count is
// the number of its input infos, its outputs count that of its output infos; buses are optional.

#include "Corvel/Containers/IVector.h"
#include "Corvel/DataModel/IObjectInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IInputInfo : public virtual DataModel::IConstObjectInfo
{
public:
  ~IInputInfo() override {}
};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{
public:
  ~IOutputInfo() override {}
};

class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
  ~IBusInfo() override {}
  // Index of the bus's first channel among the configuration's channels on its side.
  virtual int GetFirstChannel() const = 0;
  virtual int GetChannelsCount() const = 0;
};

class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
  ~IIOConfiguration() override {}
  virtual Containers::IConstVector<IInputInfo> const& GetInputInfos() const = 0;
  virtual Containers::IConstVector<IOutputInfo> const& GetOutputInfos() const = 0;
  virtual Containers::IConstVector<IBusInfo> const& GetInputBusInfos() const = 0;
  virtual Containers::IConstVector<IBusInfo> const& GetOutputBusInfos() const = 0;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
