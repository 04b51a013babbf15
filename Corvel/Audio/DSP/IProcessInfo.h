#pragma once
// IProcessInfo: a filter's whole audio description. Its own configuration part describes the filter's
// widest layout; it also lists the configurations the filter supports (possibly none) and the index of the
// default one (-1: the process info itself is the default layout). The helpers of IOConfigurations.h treat
// a process info without configurations as having one: itself.

#include "Corvel/Audio/DSP/IIOConfiguration.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IProcessInfo : public virtual IIOConfiguration
{
public:
  ~IProcessInfo() override {}
  virtual Containers::IConstVector<IIOConfiguration> const& GetIOConfigurations() const = 0;
  virtual int GetDefaultIOConfigurationIndex() const = 0;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
