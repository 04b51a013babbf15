#pragma once
// ISampleRateConnect: an object (a plug-in slot value) that keeps a sample rate of its own; the plug-in
// shell sets it to the plug-in's rate before initialising the object's audio.

namespace Corvel {
namespace Audio {
namespace Plugin {

class ISampleRateConnect
{
public:
  static constexpr char const* kInterfaceID = "{574C8AD2-6323-4f69-8F26-2E156B5F914C}";
  static constexpr char const* kInterfaceName = "ISampleRateConnect";

  virtual void SetSampleRate(double sampleRate) = 0;
  virtual double GetSampleRate() const = 0;
  virtual ~ISampleRateConnect() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
