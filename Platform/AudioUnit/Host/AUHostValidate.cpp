// au-host validate: the checks hosts' plug-in validators make, one line per check.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioUnit/Host/AUHostCommands.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace Platform {
namespace AUHost {

namespace {

// Runs a fixed series of checks against one loaded bundle and counts the failures. Run builds a
// fresh host instance for each group of checks, Prepare sets it up and initializes it,
// RenderChecked pulls blocks and inspects each sample, and Report prints the outcome. The bundle
// is held by reference, so it has to outlive the validator.
class CValidator
{
public:
  explicit CValidator(CAUBundle& bundle) : mBundle(bundle) {}

  void Report(bool passed, std::string const& name, std::string const& detail = std::string())
  {
    std::printf("%s %s%s%s\n", passed ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    // The flush puts each line out at once, so the results so far are kept if the unit under test
    // brings the process down during the next check.
    std::fflush(stdout);
    mFailures += passed ? 0 : 1;
  }
  int Failures() const { return mFailures; }

  // An instance set up for a rate, channel pair and maximum block, with inputs from the generator.
  bool Prepare(CAUHostInstance& instance, double rate, AUChannelInfo const* pair, UInt32 maxFrames,
               bool sideChain, CAUHostInstance::InputGenerator generator, std::string& detail)
  {
    if (instance.Open() != noErr) {
      detail = "open failed";
      return false;
    }
    AudioUnit unit = instance.Unit();
    // Rates, channel counts and the maximum block size are all set before AudioUnitInitialize,
    // because a unit may refuse such changes once it is initialized.
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
      UInt32 count = 0;
      instance.GetElementCount(scope, count);
      for (UInt32 e = 0; e < count; ++e)
        AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, scope, e, &rate, sizeof rate);
    }
    // A null pair leaves the unit's own channel layout in place. Counts of zero or below are
    // skipped too, since -1 in a supported pair stands for any number of channels and is not a
    // count to set.
    if (pair) {
      if (pair->inChannels > 0 && instance.SetChannelCount(kAudioUnitScope_Input, 0, UInt32(pair->inChannels)) != noErr)
        detail = "input channels refused";
      if (pair->outChannels > 0 &&
          instance.SetChannelCount(kAudioUnitScope_Output, 0, UInt32(pair->outChannels)) != noErr)
        detail = "output channels refused";
      if (!detail.empty())
        return false;
    }
    AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &maxFrames,
                         sizeof maxFrames);
    if (sideChain) {
      instance.ConnectInputs(std::move(generator));
    } else {
      // Only the main input is connected.
      AURenderCallbackStruct none{nullptr, nullptr};
      instance.ConnectInputs(std::move(generator));
      // ConnectInputs puts the callback on each input bus, so the buses from 1 up are cleared
      // after it. Doing this first would leave the side chain connected.
      UInt32 count = 0;
      instance.GetElementCount(kAudioUnitScope_Input, count);
      for (UInt32 bus = 1; bus < count; ++bus)
        AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, &none,
                             sizeof none);
    }
    const OSStatus status = AudioUnitInitialize(unit);
    if (status != noErr) {
      detail = "initialize failed with status " + std::to_string(status);
      return false;
    }
    return true;
  }

  // Renders blocks; false with a detail on a failed render, a non-finite sample or a denormal.
  static bool RenderChecked(CAUHostInstance& instance, UInt32 frames, int blocks, std::string& detail,
                            std::vector<std::vector<Float32>>* last = nullptr)
  {
    // One set of buffers serves all the blocks, so after the loop it holds the final block alone,
    // and that is what the caller gets through last. On a failure last is left untouched.
    std::vector<std::vector<Float32>> channels;
    for (int b = 0; b < blocks; ++b) {
      const OSStatus status = instance.RenderBlock(0, frames, channels);
      if (status != noErr) {
        detail = "render failed with status " + std::to_string(status);
        return false;
      }
      for (auto const& channel : channels)
        for (Float32 sample : channel) {
          if (!std::isfinite(sample)) {
            detail = "a non-finite sample";
            return false;
          }
          // The smallest normal 32-bit float is about 1.2e-38. A nonzero sample below that
          // magnitude is subnormal and fails the check, while an exact zero passes.
          if (std::fpclassify(sample) == FP_SUBNORMAL) {
            detail = "a denormal sample";
            return false;
          }
        }
    }
    if (last)
      *last = channels;
    return true;
  }

  // Fills one channel: bus 0 gets a sine of amplitude 0.5 shifted by one radian per channel, the
  // other buses get a quieter sine that starts anew each block.
  static void Tone(UInt32 bus, UInt32 channel, UInt32 frames, Float32* out, double& phase)
  {
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = bus == 0 ? Float32(0.5 * std::sin(phase + 0.05 * i + channel)) : Float32(0.25 * std::sin(0.01 * i));
    // The phase moves on once per block, on channel 0 of the main bus, so the tone runs on across
    // block borders. A block of 512 frames adds 0.05 * 512 = 25.6 radians.
    if (channel == 0 && bus == 0)
      phase += 0.05 * frames;
  }

  void Run()
  {
    // Open and close, cold then warm.
    for (char const* label : {"open and close (cold)", "open and close (warm)"}) {
      CAUHostInstance instance(mBundle);
      const OSStatus opened = instance.Open();
      // When opening fails its status stands in for the closing one, so Close is not called on an
      // instance that never opened.
      const OSStatus closed = opened == noErr ? instance.Close() : opened;
      Report(opened == noErr && closed == noErr, label);
    }
    std::vector<AUChannelInfo> pairs;
    {
      CAUHostInstance instance(mBundle);
      instance.Open();
      instance.GetSupportedChannels(pairs);
    }
    // A unit that reports no pairs still gets the channel checks at the end of Run: -1 makes that
    // loop pass no pair, so the unit renders with its default layout.
    if (pairs.empty())
      pairs.push_back({-1, -1});

    // Initialize, uninitialize, initialize again, and render after it.
    {
      CAUHostInstance instance(mBundle);
      // The generator captures phase by reference, so the tone keeps its place for as long as this
      // block's instance renders.
      double phase = 0.0;
      std::string detail;
      bool ok = Prepare(instance, 44100.0, nullptr, 1156, true,
                        [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) { Tone(bus, c, n, out, phase); }, detail);
      // The chain stops at the first step that fails. Rendering comes last because it shows that
      // the second initialization left the unit able to work, beyond returning noErr.
      ok = ok && AudioUnitUninitialize(instance.Unit()) == noErr && AudioUnitInitialize(instance.Unit()) == noErr &&
           RenderChecked(instance, 512, 4, detail);
      Report(ok, "initialize, uninitialize, initialize again", detail);
    }

    // Rates and block sizes; a block beyond the declared maximum is refused.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
      CAUHostInstance instance(mBundle);
      double phase = 0.0;
      std::string detail;
      bool ok = Prepare(instance, rate, nullptr, 4096, true,
                        [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) { Tone(bus, c, n, out, phase); }, detail);
      // All five sizes run on the same instance, so the unit also has to cope with its block size
      // changing from one call to the next. Single-frame blocks are repeated 256 times, as four of
      // them would cover only four samples.
      for (UInt32 frames : {1u, 64u, 512u, 1024u, 4096u}) {
        // Each size starts from a copy of the setup detail. A setup failure is thus repeated on
        // each line, while a render failure at one size doesn't spill into the next.
        std::string blockDetail = detail;
        const bool blockOk = ok && RenderChecked(instance, frames, frames == 1 ? 256 : 4, blockDetail);
        Report(blockOk, "render " + std::to_string(int(rate)) + " Hz, blocks of " + std::to_string(frames),
               blockDetail);
      }
      std::vector<std::vector<Float32>> channels;
      // RenderBlock sizes its buffers for the 4097 frames asked for and doesn't compare them with
      // the maximum, so the refusal has to come from the unit.
      const OSStatus over = ok ? instance.RenderBlock(0, 4097, channels) : noErr;
      Report(ok && over != noErr, "a block beyond the maximum (4097 > 4096) is refused at " +
                                    std::to_string(int(rate)) + " Hz",
             over == noErr ? "it was rendered" : "");
    }

    // Silence in gives silence out once the tail has passed.
    {
      CAUHostInstance instance(mBundle);
      double phase = 0.0;
      // The generator reads this flag through a reference, so setting it later turns the input to
      // silence without connecting the inputs again.
      bool silent = false;
      std::string detail;
      bool ok = Prepare(instance, 44100.0, nullptr, 1156, true,
                        [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) {
                          if (silent)
                            std::fill(out, out + n, 0.0f);
                          else
                            Tone(bus, c, n, out, phase);
                        },
                        detail);
      // Twenty blocks of tone, 10240 frames or about 0.23 s, first fill the unit's delays and
      // filters, so that there is something to die away.
      ok = ok && RenderChecked(instance, 512, 20, detail);
      Float64 tail = 0.0;
      instance.GetFloat64Property(kAudioUnitProperty_TailTime, tail);
      // A tail above 60 s counts as infinite and is reported as passed with a note, since waiting
      // for it would take too many blocks.
      if (ok && tail > 60.0) {
        Report(true, "silence after the tail", "infinite tail: not checked");
      } else {
        silent = true;
        // Half a second of margin is added to the tail, then two more blocks. With no tail, 0.5 *
        // 44100 / 512 = 43.07 rounds up to 44, giving 46 blocks; a tail of 2 s gives 218.
        const int blocks = int(std::ceil((tail + 0.5) * 44100.0 / 512.0)) + 2;
        std::vector<std::vector<Float32>> last;
        ok = ok && RenderChecked(instance, 512, blocks, detail, &last);
        // Only the final block is measured, as earlier ones may still carry the tail.
        // RenderChecked has already turned away NaN, which std::max could otherwise let slip past
        // the comparison.
        float peak = 0.0f;
        for (auto const& channel : last)
          for (Float32 sample : channel)
            peak = std::max(peak, std::fabs(sample));
        if (ok && peak > 1e-6f)
          detail = "peak " + std::to_string(peak) + " after " + std::to_string(tail) + " s of tail";
        Report(ok && peak <= 1e-6f, "silence in gives silence out after the tail", detail);
      }
    }

    // Random parameter values between blocks, host extremes included.
    {
      CAUHostInstance instance(mBundle);
      double phase = 0.0;
      std::string detail;
      bool ok = Prepare(instance, 48000.0, nullptr, 1156, true,
                        [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) { Tone(bus, c, n, out, phase); }, detail);
      UInt32 size = 0;
      Boolean writable = false;
      AudioUnitGetPropertyInfo(instance.Unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                               &writable);
      // The first query gives the size in bytes, which becomes a count of identifiers. With no
      // parameters the list stays empty and the rounds below only render.
      std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
      if (!ids.empty())
        AudioUnitGetProperty(instance.Unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(),
                             &size);
      // The fixed seed makes the generator give the same sequence on each run, so a failure can be
      // repeated.
      std::mt19937 random(12345);
      const float extremes[] = {0.0f, 1.0f, -1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::denorm_min()};
      for (int round = 0; ok && round < 24; ++round) {
        for (AudioUnitParameterID id : ids) {
          // Each third round, starting with round 2, draws from the ten extremes, which makes 8 of
          // the 24 rounds. The divisor 10 must match the length of the array.
          const float value = round % 3 == 2 ? extremes[random() % 10]
                                             : std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
          // The status is not looked at: a unit may refuse a value or clamp it, and the check
          // concerns what it renders afterwards.
          AudioUnitSetParameter(instance.Unit(), id, kAudioUnitScope_Global, 0, value, 0);
        }
        ok = RenderChecked(instance, 256, 2, detail);
      }
      Report(ok, "random parameter values between blocks (NaN, infinities and extremes included)", detail);
    }

    // Reset and state save and restore from a second thread while a render thread runs.
    {
      CAUHostInstance instance(mBundle);
      double phase = 0.0;
      std::string detail;
      bool ok = Prepare(instance, 44100.0, nullptr, 1156, true,
                        [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) { Tone(bus, c, n, out, phase); }, detail);
      // The two flags are atomic because both threads use them. The text in renderDetail is not:
      // the render thread alone writes it, and it is read only after the join.
      std::atomic<bool> stop{false};
      std::atomic<bool> renderOk{true};
      std::string renderDetail;
      std::thread render([&] {
        while (ok && !stop.load())
          if (!RenderChecked(instance, 256, 1, renderDetail)) {
            renderOk = false;
            break;
          }
      });
      bool mainOk = ok;
      for (int i = 0; mainOk && i < 20; ++i) {
        mainOk = AudioUnitReset(instance.Unit(), kAudioUnitScope_Global, 0) == noErr;
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        mainOk = mainOk && AudioUnitGetProperty(instance.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global,
                                                0, &state, &size) == noErr;
        // The state is owned by the caller after the query, so it is released whether or not
        // restoring it succeeded.
        if (state) {
          mainOk = mainOk && AudioUnitSetProperty(instance.Unit(), kAudioUnitProperty_ClassInfo,
                                                  kAudioUnitScope_Global, 0, &state, sizeof state) == noErr;
          CFRelease(state);
        }
      }
      // The flag has to be set before the join, or a render thread that meets no error would loop
      // forever.
      stop = true;
      render.join();
      if (!mainOk && detail.empty())
        detail = "reset or state save/restore failed";
      Report(ok && mainOk && renderOk, "reset and state save/restore while rendering on another thread",
             renderOk ? detail : renderDetail);
    }

    // Each supported channel pair, with the side chain enabled and disabled.
    for (AUChannelInfo const& pair : pairs) {
      for (bool sideChain : {true, false}) {
        CAUHostInstance instance(mBundle);
        double phase = 0.0;
        std::string detail;
        // An initialization refused for a listed pair fails the check, with and without the side
        // chain, because the unit itself declared that pair as supported.
        const bool ok = Prepare(instance, 44100.0, pair.inChannels > 0 ? &pair : nullptr, 1156, sideChain,
                                [&](UInt32 bus, UInt32 c, UInt32 n, Float32* out) { Tone(bus, c, n, out, phase); },
                                detail) &&
                        RenderChecked(instance, 512, 8, detail);
        Report(ok,
               "channels " + std::to_string(pair.inChannels) + "->" + std::to_string(pair.outChannels) +
                 (sideChain ? ", side chain connected" : ", side chain not connected"),
               detail);
      }
    }
  }

private:
  CAUBundle& mBundle;
  int mFailures = 0;
};

} // namespace

// Returns 2 when the arguments are wrong or the bundle doesn't load, 1 when at least one check
// failed and 0 when all passed, so a script can tell a failing unit from a run that never began.
int ValidateCommand(std::vector<std::string> const& args)
{
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: au-host validate <bundle.component>\n");
    return 2;
  }
  CAUBundle bundle;
  std::string error;
  if (!bundle.Load(args[0], error)) {
    std::fprintf(stderr, "au-host: %s\n", error.c_str());
    return 2;
  }
  CValidator validator(bundle);
  validator.Run();
  std::printf("%s: %d check(s) failed\n", bundle.GetName().c_str(), validator.Failures());
  return validator.Failures() == 0 ? 0 : 1;
}

} // namespace AUHost
} // namespace Platform
