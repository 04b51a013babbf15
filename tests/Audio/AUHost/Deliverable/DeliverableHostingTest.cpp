/*
 * Measures the frequency response of an Audio Unit opened directly from its bundle, without the
 * component registry. The processor wraps the unit, is set to a plain mono configuration and then
 * receives a single impulse in blocks of 512 samples. The output, with the reported latency cut
 * off, is the impulse response, and a Fourier sum at each test frequency turns it into a level
 * that must stay at 0 dB. Init has to come before the latency query and the first Process call.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/AUHost/Support/ProcessorTestSupport.h"
#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace DeliverableHostingTestUnit {
namespace {

using namespace Corvel::Audio;
using Corvel::Audio::AUHost::CAUAudioProcessor;
using namespace CorvelTest::AUHostTest;

// The mono deliverable opened through its entry and driven by the processor, as a band slot would.
TEST(AUDeliverableHostingTest, TheMonoBuildIsFlatAtUnity)
{
  // Declared outside the inner block so that the processor is destroyed first, while the bundle
  // with the unit's code is still loaded.
  Platform::AUHost::CAUBundle bundle;
  std::string error;
  ASSERT_TRUE(bundle.Load(std::string(CORVEL_TEST_DELIVERABLES) + "/TolvaneMixerMono.component", error)) << error;
  AudioUnit unit = nullptr;
  ASSERT_EQ(noErr, OpenComponentFromBundle(bundle, &unit));
  {
    CAUAudioProcessor processor(unit);
    ASSERT_EQ(76, processor.GetParams().GetCount());
    EXPECT_STREQ("Bypass", processor.GetParams().GetItem(0).GetInfo().GetName());
    EXPECT_STREQ("B1 Gain", processor.GetParams().GetItem(5).GetInfo().GetName());
    EXPECT_STREQ("Freq 4-5", processor.GetParams().GetItem(28).GetInfo().GetName());

    // The configuration without the side chain: one mono input bus, one mono output bus.
    auto const& configurations = processor.GetIOInfo().GetIOConfigurations();
    // Stays at -1 when nothing matches; the loop condition ends the search at the first match.
    int index = -1;
    for (int i = 0; i < configurations.GetCount() && index < 0; ++i)
      if (configurations.GetItem(i).GetInputBusInfos().GetCount() == 1 &&
          configurations.GetItem(i).GetInputInfos().GetCount() == 1 &&
          configurations.GetItem(i).GetOutputInfos().GetCount() == 1)
        index = i;
    ASSERT_GE(index, 0);
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = 512;
    setup.mConfigurationIndex = index;
    const double rate = 48000.0;
    processor.Init(setup, rate);
    ASSERT_TRUE(processor.AreFormatsAccepted());

    const int length = 1 << 17;
    const int latency = processor.GetLatencySamples();
    std::vector<float> response;
    response.reserve(static_cast<size_t>(length));
    CStreams inputs;
    CStreams outputs;
    DSP::CProcessContext context;
    context.mInputs = &inputs;
    context.mOutputs = &outputs;
    // Runs past length by the latency so that the trimmed response is still full. A latency of 100
    // takes 257 blocks: the first 100 samples are skipped and the surplus at the end is dropped.
    for (int done = 0; done < length + latency; done += 512) {
      // Refilled for each block, which also clears the impulse; otherwise it would repeat every
      // 512 samples.
      FillValue(inputs, 1, 512, 0.0f);
      FillValue(outputs, 1, 512, 0.0f);
      if (done == 0)
        inputs.GetElement(0).GetData()[0] = 1.0f;
      context.mSampleCount = 512;
      processor.Process(context);
      for (int i = 0; i < 512; ++i)
        if (done + i >= latency && static_cast<int>(response.size()) < length)
          response.push_back(outputs.GetElement(0).GetData()[i]);
    }
    ASSERT_EQ(static_cast<size_t>(length), response.size());

    // Magnitude at third-octave steps from 10 Hz to 20 kHz.
    for (double frequency = 10.0; frequency <= 20000.0; frequency *= std::pow(2.0, 1.0 / 3.0)) {
      double re = 0.0;
      double im = 0.0;
      const double step = 2.0 * M_PI * frequency / rate;
      for (int n = 0; n < length; ++n) {
        re += response[static_cast<size_t>(n)] * std::cos(step * n);
        im -= response[static_cast<size_t>(n)] * std::sin(step * n);
      }
      // Ten times the log of the squared magnitude equals twenty times the log of the magnitude.
      // An untouched impulse gives re = 1 and im = 0, hence 0 dB.
      const double dB = 10.0 * std::log10(re * re + im * im);
      EXPECT_NEAR(0.0, dB, 0.001) << frequency << " Hz";
    }
  }
}

} // namespace
} // namespace DeliverableHostingTestUnit
