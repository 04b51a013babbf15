// au-host: a command-line Audio Unit host. It loads a deliverable the way a host does (dlopen, the bundle's
// CAUPlugEntry) and drives it only through the entry's selectors.
//
//   au-host info <bundle>                  channel pairs, buses and element names, version, latency, tail
//                                          and every parameter with its range and default text
//   au-host render <bundle> [blocks]       opens, initialises, renders blocks of a test tone, sends a MIDI
//                                          event, resets, uninitialises and closes; prints output peaks
//   option --channels IN:OUT               sets input 0 and output 0 channel counts before Initialize
//   au-host render --plugin <bundle> --in IN.wav --out OUT.wav [--sidechain SC.wav] [--set "NAME=VALUE"]
//          [--automate "NAME=FROM..TO"] [--midi FILE.mid | --cc "CH:CC=VAL@SECONDS"] [--block N]
//          [--save-state F] [--load-state F] [--preset N]
//                                          renders a file through the plug-in and prints a summary;
//                                          input errors exit with status 2
//   au-host validate <bundle>              the validator's checks, one line each
//   au-host snapshot --plugin <bundle> --out F.png [--set "NAME=VALUE"]... [--play IN.wav]
//          [--load-state S] [--save-state S]
//                                          the editor in a headless window, written as PNG
//   au-host edit --plugin <bundle> [...]   the editor in a window on the display until it is closed
//   au-host generate OUT.wav [s] [rate] [channels]   writes a logarithmic test sweep

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/AudioUnit/Host/AUHostCommands.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

using Platform::AUHost::CAUBundle;
using Platform::AUHost::CAUHostInstance;

namespace {

// The help texts are printed whole with fputs on stdout when --help or -h is given, and the
// program then exits with 0. A wrong command line gets the shorter Usage() on stderr instead.
char const* const kInfoHelp =
  "usage: au-host info <bundle.component> [--channels IN:OUT]\n"
  "  Prints channel pairs, buses and element names, version, latency, tail and every parameter with its\n"
  "  range and default text.\n"
  "  --channels IN:OUT   input 0 and output 0 channel counts set before Initialize\n";
// Covers both forms of render: the file form, chosen by --plugin, and the test-tone form that
// takes the bundle as a plain argument.
char const* const kRenderHelp =
  "usage: au-host render --plugin <bundle.component> --in IN.wav --out OUT.wav [options]\n"
  "  Renders an audio file through the plug-in (read and written in blocks) and prints a summary.\n"
  "  --plugin B.component   the deliverable\n"
  "  --in IN.wav            input file (its rate and channel count are used)\n"
  "  --out OUT.wav          output file (32-bit float WAV)\n"
  "  --sidechain SC.wav     side-chain input (input bus 1)\n"
  "  --set \"NAME=VALUE\"     a parameter set before rendering (value as the parameter shows it)\n"
  "  --automate \"NAME=FROM..TO\"  a parameter ramped linearly over the file\n"
  "  --midi FILE.mid        a standard MIDI file played into the plug-in\n"
  "  --cc \"CH:CC=VAL@SECONDS\"  one controller message (channel 1..16)\n"
  "  --block N              block size, 1..65536 (512)\n"
  "  --save-state F         the plug-in's state after rendering, to F\n"
  "  --load-state F         a state file loaded before rendering\n"
  "  --preset N             a factory preset loaded before rendering\n"
  "       au-host render <bundle.component> [blocks] [--channels IN:OUT]\n"
  "  Renders blocks of a test tone, sends a MIDI event, resets and prints the output peaks.\n";
char const* const kValidateHelp =
  "usage: au-host validate <bundle.component>\n"
  "  Runs the validator's checks, one line each; exit status 0 when all pass, 1 otherwise.\n";
// One text for snapshot and edit, since both verbs go through the same command function.
char const* const kEditorHelp =
  "usage: au-host snapshot --plugin <bundle.component> --out F.png [options]\n"
  "       au-host edit --plugin <bundle.component> [options]\n"
  "  Opens the plug-in's editor as a host does, through the Cocoa view bundle its Cocoa view property names\n"
  "  (exit status 1 without one): snapshot in a headless window pumped 500 ms on a manual clock and written\n"
  "  as PNG (message boxes answered with their first button and printed; exit status 1 after an error box),\n"
  "  edit in a window on the display until it is closed (exit status 2 without one).\n"
  "  Both print the editor's size and every parameter event the host receives.\n"
  "  --set \"NAME=VALUE\"     a parameter set before the editor opens\n"
  "  --play IN.wav          a file rendered through the plug-in before the editor opens\n"
  "  --load-state S         a state file loaded first\n"
  "  --save-state S         the plug-in's state after the editor closed, to S\n"
  "  --steps F              (snapshot) clicks, menu, dialog and box answers, MIDI, renders and states\n"
  "                         from a step file, run before the picture is taken\n";
char const* const kGenerateHelp =
  "usage: au-host generate OUT.wav [seconds] [rate] [channels]\n"
  "  Writes a logarithmic sweep, 20 Hz to 20 kHz at -12 dBFS (4 s, 48000 Hz, 2 channels).\n";

// Returns the exit status for a bad command line, so a caller can write return Usage() and be
// done.
int Usage()
{
  std::fprintf(stderr, "usage: au-host info|render|validate|generate|snapshot|edit ... (au-host VERB --help for its "
                       "options)\n"
                       "       au-host info <bundle.component> [--channels IN:OUT]\n"
                       "       au-host render --plugin <bundle.component> --in IN.wav --out OUT.wav [options]\n"
                       "       au-host render <bundle.component> [blocks] [--channels IN:OUT]\n"
                       "       au-host validate <bundle.component>\n"
                       "       au-host generate OUT.wav [seconds] [rate] [channels]\n"
                       "       au-host snapshot --plugin <bundle.component> --out F.png [options]\n"
                       "       au-host edit --plugin <bundle.component> [options]\n");
  return 2;
}

// Reports a failed call on stderr and tells whether to go on. Callers that must stop return 1 on
// false; during teardown the result is partly ignored, so that a failure is shown but the
// remaining steps still run.
bool Check(OSStatus status, char const* what)
{
  if (status == noErr)
    return true;
  std::fprintf(stderr, "au-host: %s failed with status %d\n", what, static_cast<int>(status));
  return false;
}

// Asks the unit itself to format the value, so the text matches what the plug-in would show. Gives
// an empty string when the unit has no text for the parameter.
std::string ParameterText(AudioUnit unit, AudioUnitParameterID id, AudioUnitParameterValue value)
{
  // The request is both input and output: it points at the local copy of value, which has to live
  // until the call returns, and the unit fills in outString.
  AudioUnitParameterStringFromValue request{id, &value, nullptr};
  UInt32 size = sizeof request;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &request,
                           &size) != noErr ||
      !request.outString)
    return {};
  // The text is copied before the release, because the returned string belongs to the caller and
  // may be gone afterwards.
  std::string text = request.outString->mText;
  CFRelease(request.outString);
  return text;
}

// Lists the buses of one scope. A scope whose element count cannot be read prints nothing, and a
// bus whose name cannot be read is still listed, with (none) as its name.
void PrintElements(CAUHostInstance& instance, AudioUnitScope scope, char const* label)
{
  UInt32 count = 0;
  if (instance.GetElementCount(scope, count) != noErr)
    return;
  std::printf("%s buses: %u\n", label, count);
  for (UInt32 i = 0; i < count; ++i) {
    std::string name;
    // Zeroed because the status of GetStreamFormat is not looked at before the channel count is
    // printed.
    AudioStreamBasicDescription format{};
    const OSStatus nameStatus = instance.GetElementName(scope, i, name);
    instance.GetStreamFormat(scope, i, format);
    // The quoted name is a temporary string; it lives until the end of this whole statement, so
    // its c_str() stays valid while printf runs.
    std::printf("  %s %u: %u channels, name %s\n", label, i, format.mChannelsPerFrame,
                nameStatus == noErr ? ("\"" + name + "\"").c_str() : "(none)");
  }
}

// Reads the parameter list in the usual two steps, first its size and then the IDs, and after that
// asks for the info of each ID in turn.
void PrintParameters(CAUHostInstance& instance)
{
  AudioUnit unit = instance.Unit();
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable) !=
      noErr) {
    std::printf("parameters: 0\n");
    return;
  }
  // The property size is in bytes: with 4-byte IDs, a size of 12 makes room for 3 parameters.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  // Set again from the vector, so that the size passed in matches the buffer exactly even if the
  // reported size was no multiple of an ID.
  size = static_cast<UInt32>(ids.size() * sizeof(AudioUnitParameterID));
  // An empty list is not read at all, and a failed read empties the vector; both then print
  // "parameters: 0" and skip the loop.
  if (!ids.empty() &&
      AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size) !=
        noErr)
    ids.clear();
  std::printf("parameters: %zu\n", ids.size());
  for (AudioUnitParameterID id : ids) {
    AudioUnitParameterInfo info{};
    UInt32 infoSize = sizeof info;
    // For this property the element argument carries the parameter ID, not a bus number.
    const OSStatus status =
      AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &infoSize);
    // One parameter without info does not end the listing; it keeps its line, so the lines still
    // add up to the count printed above.
    if (status != noErr) {
      std::printf("  %u: (no info, status %d)\n", id, static_cast<int>(status));
      continue;
    }
    // The CFString name is preferred. The fallback is a fixed field of 52 chars that may be filled
    // to the end without a terminator, hence strnlen.
    std::string name = info.cfNameString ? info.cfNameString->mText : std::string(info.name, strnlen(info.name, 52));
    // The name is the host's to release only when the unit sets this flag; otherwise the unit
    // keeps it, and releasing it here would take away a reference it still counts on.
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    std::printf("  %u: \"%s\" range %g..%g default %g \"%s\"\n", id, name.c_str(), info.minValue, info.maxValue,
                info.defaultValue, ParameterText(unit, id, info.defaultValue).c_str());
  }
}

// Opens, sets the channel counts, initialises, prints, then uninitialises and closes. The exit
// status is 1 when a step up to initialise or the close fails; properties that cannot be read only
// change what is printed.
int Info(CAUBundle& bundle, int inputs, int outputs)
{
  CAUHostInstance instance(bundle);
  if (!Check(instance.Open(), "open"))
    return 1;
  UInt32 version = 0;
  AudioComponentGetVersion(instance.Unit(), &version);
  std::printf("bundle: %s\nversion: 0x%08X\n", bundle.GetName().c_str(), version);
  std::vector<AUChannelInfo> pairs;
  if (instance.GetSupportedChannels(pairs) == noErr) {
    std::printf("channel pairs:");
    for (AUChannelInfo const& pair : pairs)
      std::printf(" (%d,%d)", pair.inChannels, pair.outChannels);
    std::printf("\n");
  } else {
    std::printf("channel pairs: none\n");
  }
  // Zero means --channels was not given, and the plug-in then keeps its own counts. The counts
  // have to be set before AudioUnitInitialize, as stream formats are settled by then.
  if (inputs > 0 && !Check(instance.SetChannelCount(kAudioUnitScope_Input, 0, inputs), "input channels"))
    return 1;
  if (outputs > 0 && !Check(instance.SetChannelCount(kAudioUnitScope_Output, 0, outputs), "output channels"))
    return 1;
  const OSStatus initialized = AudioUnitInitialize(instance.Unit());
  if (!Check(initialized, "initialize"))
    return 1;
  // Printed after initialising, so the channel counts shown are the ones the unit accepted.
  PrintElements(instance, kAudioUnitScope_Input, "input");
  PrintElements(instance, kAudioUnitScope_Output, "output");
  Float64 latency = 0.0, tail = 0.0;
  if (instance.GetFloat64Property(kAudioUnitProperty_Latency, latency) == noErr)
    std::printf("latency: %g s\n", latency);
  if (instance.GetFloat64Property(kAudioUnitProperty_TailTime, tail) == noErr)
    std::printf("tail: %g s\n", tail);
  else
    std::printf("tail: none\n");
  PrintParameters(instance);
  Check(AudioUnitUninitialize(instance.Unit()), "uninitialize");
  return Check(instance.Close(), "close") ? 0 : 1;
}

// Drives the unit through a whole life cycle with a 1 kHz tone in blocks of 512 frames. A block
// that fails to render ends the run with status 1; reset and uninitialise failures are printed but
// leave the exit status alone.
int Render(CAUBundle& bundle, int blocks, int inputs, int outputs)
{
  CAUHostInstance instance(bundle);
  if (!Check(instance.Open(), "open"))
    return 1;
  if (inputs > 0 && !Check(instance.SetChannelCount(kAudioUnitScope_Input, 0, inputs), "input channels"))
    return 1;
  if (outputs > 0 && !Check(instance.SetChannelCount(kAudioUnitScope_Output, 0, outputs), "output channels"))
    return 1;
  instance.Transport().playing = true;
  if (!Check(instance.InstallHostCallbacks(), "host callbacks"))
    return 1;
  // The input callback below captures this by reference, so it has to outlive the rendering loop.
  double phase = 0.0;
  // Bus 0 gets a sine of amplitude 0.5 and the other buses get silence. The second argument is
  // ignored and phase is only read here, so repeated calls within one block produce the same
  // samples.
  instance.ConnectInputs([&](UInt32 bus, UInt32, UInt32 frames, Float32* out) {
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = bus == 0 ? static_cast<Float32>(0.5 * std::sin(phase + 2.0 * M_PI * 1000.0 * i / 44100.0)) : 0.0f;
  });
  if (!Check(AudioUnitInitialize(instance.Unit()), "initialize"))
    return 1;
  const UInt32 frames = 512;
  std::vector<std::vector<Float32>> channels;
  for (int b = 0; b < blocks; ++b) {
    // Sent once, ahead of the first block and at frame offset 0: controller 7 on MIDI channel 1
    // with value 100. Its result is ignored, so a unit that takes no MIDI is still rendered.
    if (b == 0)
      MusicDeviceMIDIEvent(instance.Unit(), 0xB0, 7, 100, 0);
    // Moves the transport to the sample time of the block about to be rendered, so the position a
    // plug-in asks for agrees with the audio.
    instance.Transport().samplePosition = instance.GetSampleTime();
    if (!Check(instance.RenderBlock(0, frames, channels), "render"))
      return 1;
    // Carries the tone across the block border without a click: 512 frames are 512000 / 44100,
    // about 11.61 periods, so the next block has to start 0.61 of a period in rather than at zero.
    phase += 2.0 * M_PI * 1000.0 * frames / 44100.0;
  }
  // The peaks come from what channels holds after the last RenderBlock call.
  for (size_t c = 0; c < channels.size(); ++c) {
    float peak = 0.0f;
    for (Float32 sample : channels[c])
      peak = std::fmax(peak, std::fabs(sample));
    std::printf("output channel %zu peak: %g\n", c, peak);
  }
  Check(AudioUnitReset(instance.Unit(), kAudioUnitScope_Global, 0), "reset");
  Check(AudioUnitUninitialize(instance.Unit()), "uninitialize");
  return Check(instance.Close(), "close") ? 0 : 1;
}

} // namespace

// Handles help first, then the verbs that parse their own arguments, and last info and the
// test-tone render, which are parsed here. Statuses set here are 0 for success, 1 when the plug-in
// fails and 2 for a usage error or a bundle that does not load.
int main(int argc, char** argv)
{
  if (argc < 2)
    return Usage();
  const std::string verb = argv[1];
  // Help asked for anywhere on the line wins over the verb, so nothing is loaded or rendered.
  bool help = verb == "--help" || verb == "-h" || verb == "help";
  for (int i = 2; i < argc; ++i)
    help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
  if (help) {
    if (verb == "info")
      std::fputs(kInfoHelp, stdout);
    else if (verb == "render")
      std::fputs(kRenderHelp, stdout);
    else if (verb == "validate")
      std::fputs(kValidateHelp, stdout);
    else if (verb == "generate")
      std::fputs(kGenerateHelp, stdout);
    else if (verb == "snapshot" || verb == "edit")
      std::fputs(kEditorHelp, stdout);
    else {
      // Reached without a known verb, as in au-host --help, so all the texts are printed.
      std::fputs(kInfoHelp, stdout);
      std::fputs(kRenderHelp, stdout);
      std::fputs(kValidateHelp, stdout);
      std::fputs(kGenerateHelp, stdout);
      std::fputs(kEditorHelp, stdout);
    }
    return 0;
  }
  // argv + 2 drops the program name and the verb; these commands see only their own arguments.
  if (verb == "generate")
    return Platform::AUHost::GenerateCommand(std::vector<std::string>(argv + 2, argv + argc));
  if (verb == "validate")
    return Platform::AUHost::ValidateCommand(std::vector<std::string>(argv + 2, argv + argc));
  // The verb is passed along because one function serves both and tells them apart by it.
  if (verb == "snapshot" || verb == "edit")
    return Platform::AUHost::EditorCommand(verb, std::vector<std::string>(argv + 2, argv + argc));
  // --plugin at any position selects the file form of render. Without it, render falls through to
  // the test-tone form below.
  for (int i = 2; i < argc; ++i)
    if (verb == "render" && std::strcmp(argv[i], "--plugin") == 0)
      return Platform::AUHost::RenderCommand(std::vector<std::string>(argv + 2, argv + argc));
  // Has to come before the parsing below, which treats everything that is not info as render.
  if (verb != "info" && verb != "render")
    return Usage();
  // Starts at argv[1], so args[0] is the verb, args[1] the bundle and args[2] the block count. For
  // example, render B 8 --channels 2:1 leaves {render, B, 8} with inputs 2 and outputs 1.
  std::vector<std::string> args;
  int inputs = 0, outputs = 0;
  for (int i = 1; i < argc; ++i) {
    // A --channels with no value after it is kept as a plain argument.
    if (std::strcmp(argv[i], "--channels") == 0 && i + 1 < argc) {
      // Both counts must be from 1 to 64. Zero is refused, as in 0:2, which leaves 0 free to mean
      // that the option was not given.
      if (std::sscanf(argv[++i], "%d:%d", &inputs, &outputs) != 2 || inputs < 1 || outputs < 1 || inputs > 64 ||
          outputs > 64)
        return Usage();
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() < 2)
    return Usage();
  // Declared here so that it outlives the instance that Info or Render opens from it.
  CAUBundle bundle;
  std::string error;
  if (!bundle.Load(args[1], error)) {
    std::fprintf(stderr, "au-host: %s\n", error.c_str());
    return 2;
  }
  if (args[0] == "info")
    return Info(bundle, inputs, outputs);
  // Four blocks by default, 2048 frames. Text that is not a number becomes 0 in atoi and is
  // refused by the range check that follows.
  const int blocks = args.size() > 2 ? std::atoi(args[2].c_str()) : 4;
  if (blocks < 1 || blocks > 100000)
    return Usage();
  return Render(bundle, blocks, inputs, outputs);
}
