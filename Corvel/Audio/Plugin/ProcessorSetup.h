#pragma once
// ProcessorSetup: the record a hosted plug-in's processor is set up with (IAudioProcessor::Init).

namespace Corvel {
namespace Audio {
namespace Plugin {

struct ProcessorSetup
{
  // Largest frames per Process call; 0 or less: not given (the back ends use 1024).
  int mMaxBlockSize = 0;
  // Index into the I/O configurations of GetIOInfo; -1: the description's own main configuration.
  int mConfigurationIndex = -1;
  // Plug-in input and output channels to use.
  int mInputs = 0;
  int mOutputs = 0;
  // The host renders offline: the plug-in is told so before it starts.
  bool mOffline = false;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
