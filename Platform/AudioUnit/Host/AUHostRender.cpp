// au-host render: renders an audio file through a deliverable with optional side chain, parameter
// settings and ramps, MIDI, presets and state files, then prints a summary.

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AudioUnit/Host/AUHostCommands.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace Platform {
namespace AUHost {

namespace {

// A usage or input error: message to stderr, exit status 2.
struct CInputError
{
  std::string message;
};

// The exception leaves Render or GenerateCommand by unwinding, so an open CAudioFile or
// COutputFile is closed by its destructor on the way. Because the function is marked noreturn,
// FindParameter can end with a call to it and no return value.
[[noreturn]] void Fail(std::string const& message)
{
  throw CInputError{message};
}

// An audio file read in blocks: one block of interleaved samples is held at a time.
class CAudioFile
{
public:
  CAudioFile() = default;
  // The object owns the sndfile handle; a copy would close the same handle a second time.
  CAudioFile(CAudioFile const&) = delete;
  CAudioFile& operator=(CAudioFile const&) = delete;
  ~CAudioFile()
  {
    if (mFile)
      sf_close(mFile);
  }

  // maxFrames is the largest count that ReadBlock may be asked for later, since the block buffer
  // is sized here once. Call it once per object: the destructor closes just the last handle
  // stored.
  void Open(std::string const& path, size_t maxFrames)
  {
    SF_INFO info{};
    mFile = sf_open(path.c_str(), SFM_READ, &info);
    if (!mFile)
      Fail("cannot read audio file " + path + ": " + sf_strerror(nullptr));
    channels = info.channels;
    sampleRate = info.samplerate;
    frames = info.frames;
    // The length limit counts samples over all channels: a stereo file may hold at most 2^31 / 2 =
    // 1073741824 frames. The file is already open when this fails, and the destructor closes it.
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1000 || info.samplerate > 768000 ||
        info.frames < 1 || info.frames > (sf_count_t(1) << 31) / info.channels)
      Fail("unsupported audio file " + path + " (channels, rate or length)");
    mBlock.assign(maxFrames * size_t(channels), 0.0f);
  }
  bool IsOpen() const { return mFile != nullptr; }
  // Reads the next count frames (zeros after the end).
  void ReadBlock(size_t count)
  {
    // sf_readf_float returns the frames it delivered, which may be fewer than asked. With 100
    // stereo frames left and count 512, samples 0..199 are audio and 200..1023 become zero. That
    // is how a side chain shorter than the input turns into silence. count must not exceed the
    // maxFrames given to Open.
    const sf_count_t read = mFile ? sf_readf_float(mFile, mBlock.data(), sf_count_t(count)) : 0;
    std::fill(mBlock.begin() + std::max<sf_count_t>(0, read) * channels, mBlock.begin() + long(count) * channels, 0.0f);
  }
  // There is no range check: frame must lie within the block size and channel below channels. The
  // input callback in Render tests the channel before calling.
  float At(size_t frame, int channel) const { return mBlock[frame * size_t(channels) + size_t(channel)]; }

  int channels = 0;
  int sampleRate = 0;
  sf_count_t frames = 0;

private:
  SNDFILE* mFile = nullptr;
  std::vector<float> mBlock;  // interleaved
};

// An audio file written block by block (32-bit float WAV).
class COutputFile
{
public:
  COutputFile(std::string const& path, int channels, int sampleRate)
  {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    mFile = sf_open(path.c_str(), SFM_WRITE, &info);
  }
  COutputFile(COutputFile const&) = delete;
  COutputFile& operator=(COutputFile const&) = delete;
  ~COutputFile() { Close(); }
  bool IsOpen() const { return mFile != nullptr; }
  // The good flag is sticky: after one short write, such as on a full disk, later calls write
  // nothing and Close reports the failure too.
  bool Write(float const* interleaved, size_t count)
  {
    mGood = mGood && mFile && sf_writef_float(mFile, interleaved, sf_count_t(count)) == sf_count_t(count);
    return mGood;
  }
  // Call this explicitly to learn whether the last data reached the file, because the destructor
  // discards the result. sf_close stands before mGood in the condition so that the handle is
  // released even after a failed write. A second call just returns the same answer.
  bool Close()
  {
    if (mFile) {
      mGood = sf_close(mFile) == 0 && mGood;
      mFile = nullptr;
    }
    return mGood;
  }

private:
  SNDFILE* mFile = nullptr;
  bool mGood = true;
};

// samples is interleaved, so its size divided by channels gives the frame count; channels must be
// at least 1.
bool WriteAudio(std::string const& path, int channels, int sampleRate, std::vector<float> const& samples)
{
  COutputFile file(path, channels, sampleRate);
  return file.IsOpen() && file.Write(samples.data(), samples.size() / static_cast<size_t>(channels)) && file.Close();
}

// The whole text must be used up, so "12x" is refused. strtod also accepts "inf" and "nan" and
// turns "1e999" into infinity; the finite test rejects these.
double ParseNumber(std::string const& text, std::string const& what)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || !end || *end != 0 || !std::isfinite(value))
    Fail("not a number for " + what + ": \"" + text + "\"");
  return value;
}

// Nine significant digits are enough to tell any two float values apart. applyRamps hands this
// text to the plug-in's parser.
std::string NumberText(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

struct CParameter
{
  AudioUnitParameterID id;
  std::string name;
  bool isSwitch;  // a Boolean parameter (range 0..1)
};

// Returns an empty list when the unit gives no parameter list, and leaves out a parameter whose
// info cannot be read, so a name lookup later fails instead of using half-filled data.
std::vector<CParameter> ListParameters(AudioUnit unit)
{
  std::vector<CParameter> parameters;
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable) !=
      noErr)
    return parameters;
  // The property size is in bytes: 40 bytes make 10 four-byte identifiers.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (ids.empty() ||
      AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size) !=
        noErr)
    return parameters;
  for (AudioUnitParameterID id : ids) {
    AudioUnitParameterInfo info{};
    UInt32 infoSize = sizeof info;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &infoSize) !=
        noErr)
      continue;
    // The fixed name field holds 52 bytes and need not end in a zero, hence strnlen. The name is
    // copied before the CFString is released below.
    std::string name = info.cfNameString ? info.cfNameString->mText : std::string(info.name, strnlen(info.name, 52));
    // The flag says that the caller owns the name string; without it, releasing would drop a
    // reference that is not ours.
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    parameters.push_back({id, name, info.unit == kAudioUnitParameterUnit_Boolean});
  }
  return parameters;
}

// The match is exact, including case, and the first of several equal names wins. The result refers
// into the vector, which must stay alive and unchanged while it is used.
CParameter const& FindParameter(std::vector<CParameter> const& parameters, std::string const& name)
{
  for (CParameter const& parameter : parameters)
    if (parameter.name == name)
      return parameter;
  Fail("unknown parameter \"" + name + "\" (au-host info lists the names)");
}

// The normalised value of a parameter text (the plug-in's own parser); status, when given, receives the
// parser's answer.
bool NormalizedFromText(AudioUnit unit, AudioUnitParameterID id, std::string const& text, AudioUnitParameterValue& out,
                        OSStatus* answer = nullptr)
{
  // The request holds a plain reference to this string, so it is released only after the property
  // call returns.
  CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  AudioUnitParameterValueFromString request{id, string, 0.0f};
  UInt32 size = sizeof request;
  const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueFromString,
                                               kAudioUnitScope_Global, 0, &request, &size);
  CFRelease(string);
  // out is written even when the parser refuses the text, so callers must test the return value
  // before using it.
  out = request.outValue;
  if (answer)
    *answer = status;
  return status == noErr;
}

// A null value asks for the text of the parameter's current value, which the meter list at the end
// of Render relies on. On failure the answer is "?", which LeadingNumber does not accept, so
// ReadValue then skips its range test.
std::string TextOfParameter(AudioUnit unit, AudioUnitParameterID id, float const* value = nullptr)
{
  AudioUnitParameterStringFromValue request{id, value, nullptr};
  UInt32 size = sizeof request;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &request,
                           &size) != noErr ||
      !request.outString)
    return "?";
  // The text is copied first because the returned string belongs to the caller and is released
  // here.
  std::string text = request.outString->mText;
  CFRelease(request.outString);
  return text;
}

std::string TextOfParameter(AudioUnit unit, AudioUnitParameterID id, float value)
{
  return TextOfParameter(unit, id, &value);
}

// The leading number of a text ("24 dB/oct" is 24); false when it starts with none.
bool LeadingNumber(std::string const& text, double& number)
{
  char const* start = text.c_str();
  while (*start == ' ')
    ++start;
  char* end = nullptr;
  // strtod leaves end at start when it finds no number. An infinite result also counts as none, so
  // an end shown as "-inf dB" gives ReadValue nothing to compare with.
  number = std::strtod(start, &end);
  return end != start && std::isfinite(number);
}

// The normalised value of text for a parameter, read by the plug-in's own parser; a value outside the
// parameter's range is refused with the range. The unit answers within its range (0..1), so a value read at an
// end is outside when its number lies beyond the end's shown number by more than half the distance to the next
// shown value inward (half a step of a stepped parameter, half the display resolution of a real one).
AudioUnitParameterValue ReadValue(AudioUnit unit, CParameter const& parameter, std::string const& text)
{
  // The range is built from the unit's own texts for 0 and 1, so messages show it in the unit the
  // user typed.
  const std::string range =
    " (" + TextOfParameter(unit, parameter.id, 0.0f) + " .. " + TextOfParameter(unit, parameter.id, 1.0f) + ")";
  // Fail throws, so a call to this lambda does not come back.
  auto outside = [&]() { Fail(text + " is outside the range of \"" + parameter.name + "\"" + range); };
  AudioUnitParameterValue normalized = 0.0f;
  OSStatus answer = noErr;
  if (!NormalizedFromText(unit, parameter.id, text, normalized, &answer)) {
    // The unit tells a value it reads but that lies outside the range from a text it cannot read.
    if (answer == kAudioUnitErr_InvalidParameterValue)
      outside();
    Fail("\"" + text + "\" is not a value of \"" + parameter.name + "\"" + range);
  }
  double typed = 0.0;
  char* end = nullptr;
  const bool number = LeadingNumber(text, typed);
  // A switch accepts words as well as numbers. Only a text that is a number throughout is tested
  // against 0..1: "2" is refused, while a word keeps the value the parser gave.
  if (parameter.isSwitch) {
    typed = std::strtod(text.c_str(), &end);
    if (number && *end == 0 && (typed < 0.0 || typed > 1.0))
      outside();
    return normalized;
  }
  // A value strictly between the ends was not limited by the unit, so it needs no further test.
  // Without a leading number there is nothing to measure.
  if ((normalized > 0.0f && normalized < 1.0f) || !number)
    return normalized;
  const bool top = normalized >= 1.0f;
  const std::string endText = TextOfParameter(unit, parameter.id, top ? 1.0f : 0.0f);
  double endNumber = 0.0;
  if (!LeadingNumber(endText, endNumber))
    return normalized;
  // The nearest normalised value inward whose text differs from the end's.
  double same = top ? 1.0 : 0.0, other = top ? 0.0 : 1.0;
  // When both ends show the same text, no other shown value can be found by the search below, so
  // the parser's value stands.
  if (TextOfParameter(unit, parameter.id, float(other)) == endText)
    return normalized;
  // Bisection keeps two facts: the text at same equals the end's text and the text at other
  // differs. After 24 halvings they lie 2^-24 apart, near float resolution, so other sits just
  // past the edge where the text changes.
  for (int i = 0; i < 24; ++i) {
    const double middle = 0.5 * (same + other);
    (TextOfParameter(unit, parameter.id, float(middle)) == endText ? same : other) = middle;
  }
  double nextNumber = 0.0;
  if (!LeadingNumber(TextOfParameter(unit, parameter.id, float(other)), nextNumber))
    return normalized;
  // Example: the top shows 24 and the next value inward 23.9, so half is 0.05. A typed 24.04 lies
  // 0.04 outward and is accepted; 24.06 is refused.
  const double half = 0.5 * std::fabs(endNumber - nextNumber);
  // The direction comes from the shown numbers, not from top, so a parameter whose number falls as
  // its normalised value rises is handled too.
  const double outward = endNumber >= nextNumber ? typed - endNumber : endNumber - typed;
  // The tiny factor keeps a value lying just about half a step out from being refused through
  // rounding.
  if (outward > half * (1.0 + 1e-9))
    outside();
  return normalized;
}

struct CRamp
{
  AudioUnitParameterID id;
  bool isSwitch;
  bool numbers;  // from and to are numbers in the unit the parameter shows; else normalised values
  // Either numbers as typed or normalised values, as the numbers flag says; applyRamps must not
  // mix the two.
  double from;
  double to;
};

struct CTimedMIDI
{
  // Counted from the start of the input file, not from the start of a block; the render loop turns
  // it into a block offset.
  sf_count_t frame;
  unsigned char status, data1, data2;
};

// Reading stops once 16 MiB have been collected, so the memory used stays bounded; the rest of a
// longer file is left out.
std::vector<unsigned char> ReadBytes(std::string const& path)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    Fail("cannot open " + path);
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (16u << 20))
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

// Moves i onto the value, so the caller's loop increment goes on to the next option. The value is
// taken as it stands, even if it begins with dashes.
std::string OptionValue(std::vector<std::string> const& args, size_t& i)
{
  if (i + 1 >= args.size())
    Fail("option " + args[i] + " needs a value");
  return args[++i];
}

// Returns 0 on success and 1 when rendering or fetching the state fails, or the status of the
// session's run; input errors leave as CInputError. The order matters: options, files, formats,
// initialisation, values, reset, rendering, session, state saving, summary.
int Render(std::vector<std::string> const& args, CRenderSession const* session)
{
  std::string plugin, inPath, outPath, sidechainPath, midiPath, saveState, loadState;
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::string> automations, ccs;
  long block = 512;
  // A negative number means that no preset is chosen.
  long preset = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string const& option = args[i];
    // The session sees an option before the names below are tried, so it can add its own or take
    // one over.
    if (session && session->option && session->option(args, i))
      continue;
    if (option == "--plugin")
      plugin = OptionValue(args, i);
    else if (option == "--in")
      inPath = OptionValue(args, i);
    else if (option == "--out")
      outPath = OptionValue(args, i);
    else if (option == "--sidechain")
      sidechainPath = OptionValue(args, i);
    else if (option == "--midi")
      midiPath = OptionValue(args, i);
    else if (option == "--save-state")
      saveState = OptionValue(args, i);
    else if (option == "--load-state")
      loadState = OptionValue(args, i);
    else if (option == "--automate")
      automations.push_back(OptionValue(args, i));
    else if (option == "--cc")
      ccs.push_back(OptionValue(args, i));
    else if (option == "--block")
      block = std::lround(ParseNumber(OptionValue(args, i), "--block"));
    else if (option == "--preset")
      preset = std::lround(ParseNumber(OptionValue(args, i), "--preset"));
    else if (option == "--set") {
      const std::string value = OptionValue(args, i);
      // The split is at the first equals sign, so the value may contain others but the parameter
      // name may not.
      const size_t equals = value.find('=');
      if (equals == std::string::npos)
        Fail("--set takes \"NAME=VALUE\": " + value);
      sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else
      Fail("unknown option " + option);
  }
  // A session can work without audio files: with no input the render loop does not run, and run
  // still gets an initialised unit.
  if (session && plugin.empty())
    Fail("--plugin PATH.component is needed");
  if (!session && (plugin.empty() || inPath.empty() || outPath.empty()))
    Fail("render needs --plugin PATH.component --in IN.wav --out OUT.wav");
  if (block < 1 || block > 65536)
    Fail("--block must lie in 1..65536");
  if (!midiPath.empty() && !ccs.empty())
    Fail("--midi and --cc cannot be combined");

  // The output is written while the input is read: it must be another file.
  struct stat inStat, outStat;
  // Comparing device and inode also catches another spelling of the path or a link to the same
  // file. An output that does not exist yet fails its stat call and passes.
  for (std::string const& path : {inPath, sidechainPath})
    if (!path.empty() && stat(path.c_str(), &inStat) == 0 && stat(outPath.c_str(), &outStat) == 0 &&
        inStat.st_dev == outStat.st_dev && inStat.st_ino == outStat.st_ino)
      Fail(outPath + " is an input file; choose another output");
  CAudioFile input;
  if (!inPath.empty())
    input.Open(inPath, size_t(block));
  CAudioFile sidechain;
  if (!sidechainPath.empty()) {
    sidechain.Open(sidechainPath, size_t(block));
    // Nothing here resamples, and both files are read frame by frame in step. With no input file
    // the input's rate is 0, so a side chain alone is refused here as well.
    if (sidechain.sampleRate != input.sampleRate)
      Fail("the side chain's sample rate differs from the input's");
  }
  std::vector<CTimedMIDI> midi;
  // Rounds down to the frame that contains the time: at 48000 Hz, 1.00001 s is 48000.48 and
  // becomes frame 48000.
  auto toFrame = [&](double seconds) { return static_cast<sf_count_t>(std::floor(seconds * input.sampleRate)); };
  if (!midiPath.empty()) {
    std::vector<CMIDIFileEvent> events;
    std::string error;
    if (!ReadMIDIFile(ReadBytes(midiPath), events, error))
      Fail("cannot read MIDI file " + midiPath + ": " + error);
    for (CMIDIFileEvent const& event : events)
      midi.push_back({toFrame(event.seconds), event.status, event.data1, event.data2});
  }
  for (std::string const& cc : ccs) {
    int channel = 0, controller = 0, value = 0;
    double seconds = 0.0;
    char tail = 0;
    if (std::sscanf(cc.c_str(), "%d:%d=%d@%lf%c", &channel, &controller, &value, &seconds, &tail) != 4 ||
        channel < 1 || channel > 16 || controller < 0 || controller > 127 || value < 0 || value > 127 ||
        !(seconds >= 0.0) || !std::isfinite(seconds))
      Fail("--cc takes \"CH:CC=VAL@SECONDS\" (channel 1..16, controller and value 0..127): " + cc);
    // Channels are typed as 1..16 but sent as 0..15, so channel 1 gives status 0xB0 and channel 16
    // gives 0xBF.
    midi.push_back({toFrame(seconds), static_cast<unsigned char>(0xB0 | (channel - 1)),
                    static_cast<unsigned char>(controller), static_cast<unsigned char>(value)});
  }
  // The render loop walks this list once, front to back, so it must be in time order; --cc options
  // may come in any order. The stable sort keeps events of the same frame in the order given.
  std::stable_sort(midi.begin(), midi.end(), [](CTimedMIDI const& a, CTimedMIDI const& b) { return a.frame < b.frame; });

  // Declared before the instance, so it is destroyed after it: the instance refers to the bundle.
  CAUBundle bundle;
  std::string error;
  if (!bundle.Load(plugin, error))
    Fail(error);
  CAUHostInstance instance(bundle);
  if (instance.Open() != noErr)
    Fail("the plug-in does not open: " + plugin);
  AudioUnit unit = instance.Unit();

  // Formats: the file's rate everywhere, its channels on the main buses, the side chain's on bus 1.
  Float64 rate = input.sampleRate;
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
    if (inPath.empty())
      break;
    UInt32 count = 0;
    instance.GetElementCount(scope, count);
    for (UInt32 e = 0; e < count; ++e)
      AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, scope, e, &rate, sizeof rate);
  }
  // Gathered for the error messages, where the pairs read like " 1->1 2->2".
  std::vector<AUChannelInfo> pairs;
  instance.GetSupportedChannels(pairs);
  std::string accepted;
  for (AUChannelInfo const& pair : pairs)
    accepted += " " + std::to_string(pair.inChannels) + "->" + std::to_string(pair.outChannels);
  const UInt32 channels = static_cast<UInt32>(input.channels);
  // The main input and output get the same channel count, so a unit that takes only mono to stereo
  // is refused.
  if (!inPath.empty() && (instance.SetChannelCount(kAudioUnitScope_Input, 0, channels) != noErr ||
                          instance.SetChannelCount(kAudioUnitScope_Output, 0, channels) != noErr))
    Fail("wrong channel count: " + inPath + " has " + std::to_string(channels) + "; the plug-in takes" + accepted);
  UInt32 inputBuses = 0;
  instance.GetElementCount(kAudioUnitScope_Input, inputBuses);
  if (!sidechainPath.empty()) {
    if (inputBuses < 2)
      Fail("the plug-in has no side chain input");
    AudioStreamBasicDescription format{};
    instance.GetStreamFormat(kAudioUnitScope_Input, 1, format);
    // The format is changed only when the count differs, so a side chain that already fits does
    // not depend on the unit allowing a change.
    if (format.mChannelsPerFrame != UInt32(sidechain.channels) &&
        instance.SetChannelCount(kAudioUnitScope_Input, 1, UInt32(sidechain.channels)) != noErr)
      Fail("wrong channel count: the side chain takes " + std::to_string(format.mChannelsPerFrame) + " channels");
  }
  // The unit must know the largest block before it is initialised. A --block of 512 announces
  // 1156, one of 4096 announces 4096.
  UInt32 maxFrames = std::max<UInt32>(UInt32(block), 1156);
  AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &maxFrames,
                       sizeof maxFrames);

  sf_count_t position = 0;
  // Runs while RenderBlock pulls its input and reads what ReadBlock loaded last, so index 0 is the
  // first frame of the current block. File channels the unit does not ask for are ignored, and bus
  // channels the file lacks are silent. The files are captured by reference and must outlive the
  // rendering.
  instance.ConnectInputs([&](UInt32 bus, UInt32 channel, UInt32 frames, Float32* out) {
    CAudioFile const* source = bus == 0 ? &input : (bus == 1 && sidechain.IsOpen() ? &sidechain : nullptr);
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = source && int(channel) < source->channels ? source->At(i, int(channel)) : 0.0f;
  });
  // The file is rendered as fast as it goes: a unit that follows the offline property does its deferred work
  // between blocks (one that does not know it refuses it, which changes nothing).
  const UInt32 offline = 1;
  AudioUnitSetProperty(unit, kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, &offline, sizeof offline);
  instance.Transport().playing = true;
  instance.InstallHostCallbacks();
  // Stream formats and the maximum block are set before this call, because a unit sizes its
  // resources when it is initialised.
  if (AudioUnitInitialize(unit) != noErr)
    Fail("wrong channel count: the plug-in refuses " + std::to_string(channels) + " channels; it takes" + accepted);

  // State, preset, then single settings.
  if (!loadState.empty()) {
    // Each of the three steps can overwrite values of the one before: a preset wins over the
    // loaded state, and --set wins over both.
    CFDictionaryRef state = LoadStateFile(loadState, error);
    if (!state)
      Fail(error);
    // The property expects the address of a property list reference, hence the extra variable. The
    // dictionary is released before the status is tested, so neither outcome leaks it.
    CFPropertyListRef list = state;
    const OSStatus status =
      AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &list, sizeof list);
    CFRelease(state);
    if (status != noErr)
      Fail("the plug-in refused the state in " + loadState + " (status " + std::to_string(status) + ")");
  }
  if (preset >= 0) {
    // The preset is chosen by number; the name may stay null.
    AUPreset chosen{SInt32(preset), nullptr};
    if (AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &chosen,
                             sizeof chosen) != noErr)
      Fail("no factory preset " + std::to_string(preset));
  }
  const std::vector<CParameter> parameters = ListParameters(unit);
  // Settings are applied in the order given, so the last one for a parameter wins.
  for (auto const& set : sets) {
    CParameter const& parameter = FindParameter(parameters, set.first);
    AudioUnitSetParameter(unit, parameter.id, kAudioUnitScope_Global, 0, ReadValue(unit, parameter, set.second), 0);
  }
  std::vector<CRamp> ramps;
  for (std::string const& automation : automations) {
    const size_t equals = automation.find('=');
    // The search for the dots starts at the equals sign, so a name may contain two dots. The first
    // pair after it splits the range: "Gain=0...5" goes from 0 to .5.
    const size_t dots = automation.find("..", equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || dots == std::string::npos)
      Fail("--automate takes \"NAME=FROM..TO\": " + automation);
    const std::string name = automation.substr(0, equals);
    CParameter const& parameter = FindParameter(parameters, name);
    const std::string from = automation.substr(equals + 1, dots - equals - 1), to = automation.substr(dots + 2);
    // Both ends go through ReadValue even if they turn out to be plain numbers, so that an
    // unreadable or out-of-range end is reported before rendering starts.
    CRamp ramp{parameter.id, parameter.isSwitch, false, ReadValue(unit, parameter, from), ReadValue(unit, parameter, to)};
    // Ends typed as plain numbers ramp in the unit the parameter shows; others between the values read.
    char* end = nullptr;
    const double fromNumber = std::strtod(from.c_str(), &end);
    // Must be worked out before the next strtod call, which reuses end.
    const bool fromPlain = !from.empty() && *end == 0;
    const double toNumber = std::strtod(to.c_str(), &end);
    if (fromPlain && !to.empty() && *end == 0) {
      ramp.numbers = true;
      ramp.from = fromNumber;
      ramp.to = toNumber;
    }
    ramps.push_back(ramp);
  }

  // t runs from 0 at the first frame to 1 at the last. A numeric ramp from -12 to 0 gives -9 at t
  // = 0.25, and the plug-in's parser turns that text into the normalised value, so the ramp is
  // linear in the shown unit. If the parser refuses a step, the parameter keeps its last value.
  auto applyRamps = [&](double t) {
    for (CRamp const& ramp : ramps) {
      AudioUnitParameterValue normalized = 0.0f;
      const double value = ramp.from + (ramp.to - ramp.from) * t;
      if (ramp.isSwitch)
        normalized = value > 0.5 ? 1.0f : 0.0f;  // a switch's automation steps at the middle
      else if (!ramp.numbers)
        normalized = AudioUnitParameterValue(value);
      else if (!NormalizedFromText(unit, ramp.id, NumberText(value), normalized))
        continue;
      AudioUnitSetParameter(unit, ramp.id, kAudioUnitScope_Global, 0, normalized, 0);
    }
  };
  applyRamps(0.0);
  // A host starting playback resets the unit: the values set above are in place from the first sample.
  if (AudioUnitReset(unit, kAudioUnitScope_Global, 0) != noErr)
    Fail("the plug-in refused to reset");

  AudioStreamBasicDescription outFormat{};
  instance.GetStreamFormat(kAudioUnitScope_Output, 0, outFormat);
  // Taken from the unit after initialisation, not from the input file, so the output file follows
  // what the unit delivers.
  const int outChannels = int(outFormat.mChannelsPerFrame);
  std::unique_ptr<COutputFile> outputFile;
  if (!outPath.empty())
    outputFile.reset(new COutputFile(outPath, outChannels, input.sampleRate));
  if (outputFile && !outputFile->IsOpen())
    Fail("cannot write " + outPath + ": " + sf_strerror(nullptr));
  std::vector<float> output(static_cast<size_t>(block) * static_cast<size_t>(outChannels));
  std::vector<std::vector<Float32>> buffers;
  size_t nextMIDI = 0;
  double renderSeconds = 0.0;
  int lastPercent = -1;
  const bool progress = true;
  while (position < input.frames) {
    const UInt32 frames = UInt32(std::min<sf_count_t>(block, input.frames - position));
    // Ramps move once per block, at its first frame: 1024 frames in blocks of 512 use t = 0 and
    // 512 / 1023, about 0.5. The test avoids dividing zero by zero for a one-frame file.
    const double t = input.frames > 1 ? double(position) / double(input.frames - 1) : 0.0;
    applyRamps(t);
    // Sends the events that fall before the end of this block. One at frame 1100 in the block
    // starting at 1024 gets offset 76. Events past the end of the input are not sent.
    for (; nextMIDI < midi.size() && midi[nextMIDI].frame < position + frames; ++nextMIDI) {
      CTimedMIDI const& event = midi[nextMIDI];
      const UInt32 offset = UInt32(std::max<sf_count_t>(0, event.frame - position));
      MusicDeviceMIDIEvent(unit, event.status, event.data1, event.data2, offset);
    }
    // Set before rendering so that the transport gives the position of this block's first sample.
    instance.Transport().samplePosition = double(position);
    // Both files must be loaded before RenderBlock, whose input callback reads their buffers, and
    // with the same count so that they stay in step.
    input.ReadBlock(frames);
    if (sidechain.IsOpen())
      sidechain.ReadBlock(frames);
    // The clock covers RenderBlock alone, so reading and writing files does not lower the
    // real-time factor.
    const auto start = std::chrono::steady_clock::now();
    const OSStatus status = instance.RenderBlock(0, frames, buffers);
    renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != noErr) {
      std::fprintf(stderr, "au-host: render failed with status %d\n", int(status));
      return 1;
    }
    // The unit delivers one buffer per channel while the file needs interleaved samples; a channel
    // without a buffer is written as silence.
    for (int c = 0; c < outChannels; ++c)
      for (UInt32 i = 0; i < frames; ++i)
        output[size_t(i) * size_t(outChannels) + size_t(c)] = size_t(c) < buffers.size() ? buffers[size_t(c)][i] : 0.0f;
    if (outputFile && !outputFile->Write(output.data(), frames))
      Fail("cannot write " + outPath);
    position += frames;
    const int percent = int(100 * position / input.frames);
    // Prints when the tens digit changes. The starting value -1 divides to 0, so the first print
    // comes at 10 percent or later.
    if (progress && percent / 10 != lastPercent / 10) {
      std::fprintf(stderr, "\rrendering %s: %3d%%", bundle.GetName().c_str(), percent);
      lastPercent = percent;
    }
  }
  if (input.frames > 0)
    std::fprintf(stderr, "\n");
  // Closing here rather than in the destructor lets a failure to finish the file be reported.
  if (outputFile && !outputFile->Close())
    Fail("cannot write " + outPath);
  if (session) {
    // The session works on the unit as rendering left it, still initialised. A non-zero status
    // ends the command before any state is saved.
    const int status = session->run(instance);
    if (status != 0)
      return status;
  }

  // Saved after rendering and the session, so the state is taken after the ramps and MIDI events
  // have been applied.
  if (!saveState.empty()) {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size) != noErr ||
        !state) {
      std::fprintf(stderr, "au-host: the plug-in gave no state\n");
      return 1;
    }
    const bool saved = SaveStateFile(saveState, static_cast<CFDictionaryRef>(state), error);
    // The returned dictionary belongs to the caller and is released before the result is tested,
    // so a failed save does not leak it.
    CFRelease(state);
    if (!saved)
      Fail(error);
  }

  if (session) {
    AudioUnitUninitialize(unit);
    instance.Close();
    return 0;
  }
  const double audioSeconds = double(input.frames) / input.sampleRate;
  // Latency is given in seconds; 0.01 s at 48000 Hz is printed as 480 samples.
  Float64 latency = 0.0, tail = 0.0;
  instance.GetFloat64Property(kAudioUnitProperty_Latency, latency);
  const bool hasTail = instance.GetFloat64Property(kAudioUnitProperty_TailTime, tail) == noErr;
  std::printf("plug-in: %s\n", bundle.GetName().c_str());
  std::printf("rendered: %lld frames (%.3f s) of %d channels at %d Hz in blocks of %ld -> %s\n",
              static_cast<long long>(input.frames), audioSeconds, outChannels, input.sampleRate, block,
              outPath.c_str());
  // Seconds of audio per second of rendering: 10 s rendered in 0.5 s gives 20.
  std::printf("real-time factor: %.1f\n", renderSeconds > 0.0 ? audioSeconds / renderSeconds : 0.0);
  std::printf("latency: %.0f samples (%.6f s)\n", latency * input.sampleRate, latency);
  if (hasTail)
    std::printf("tail: %.6f s\n", tail);
  std::printf("meters:\n");
  // Parameters named with the prefix "OUT:" are listed without it. Their current values are read
  // before the unit is uninitialised below.
  for (CParameter const& parameter : parameters)
    if (parameter.name.compare(0, 4, "OUT:") == 0)
      std::printf("  %s = %s\n", parameter.name.c_str() + 4, TextOfParameter(unit, parameter.id).c_str());
  AudioUnitUninitialize(unit);
  instance.Close();
  return 0;
}

} // namespace

// Turns input errors into status 2 and passes on the statuses that Render returns. session may be
// null for a plain render; if given, its run must be set.
int RenderCommand(std::vector<std::string> const& args, CRenderSession const* session)
{
  try {
    return Render(args, session);
  } catch (CInputError const& error) {
    std::fprintf(stderr, "au-host: %s\n", error.message.c_str());
    return 2;
  }
}

int GenerateCommand(std::vector<std::string> const& args)
{
  try {
    if (args.empty() || args.size() > 4)
      Fail("generate takes OUT.wav [seconds] [rate] [channels]");
    const double seconds = args.size() > 1 ? ParseNumber(args[1], "seconds") : 4.0;
    const double rate = args.size() > 2 ? ParseNumber(args[2], "rate") : 48000.0;
    const double channels = args.size() > 3 ? ParseNumber(args[3], "channels") : 2.0;
    // These limits also bound the buffer below, which holds the whole sweep: at most 600 * 192000
    // * 8 = 921600000 samples. As floats that is about 3.7 GB, still under the 4 GiB size limit of
    // a WAV file.
    if (seconds <= 0.0 || seconds > 600.0 || rate < 8000.0 || rate > 192000.0 || channels < 1.0 || channels > 8.0)
      Fail("generate: seconds 0..600, rate 8000..192000, channels 1..8");
    // A logarithmic sweep from 20 Hz to 20 kHz at -12 dBFS, the same on every channel.
    const size_t frames = size_t(seconds * rate);
    // Fractions are cut off, so 2.7 channels become 2.
    const int count = int(channels);
    std::vector<float> samples(frames * size_t(count));
    // The natural logarithm of the frequency ratio 1000, about 6.908.
    const double k = std::log(20000.0 / 20.0);
    for (size_t i = 0; i < frames; ++i) {
      const double t = double(i) / rate;
      // The integral of the frequency 20 * exp(k * t / seconds), which keeps the phase continuous.
      // The frequency is 20 Hz at the start, about 632 Hz halfway and 20000 Hz at the end.
      const double phase = 2.0 * M_PI * 20.0 * seconds / k * (std::exp(t / seconds * k) - 1.0);
      for (int c = 0; c < count; ++c)
        samples[i * size_t(count) + size_t(c)] = float(0.25 * std::sin(phase));
    }
    if (!WriteAudio(args[0], count, int(rate), samples))
      Fail("cannot write " + args[0]);
    std::printf("generated: %s (%.3f s sweep, %d channels at %d Hz)\n", args[0].c_str(), seconds, count, int(rate));
    return 0;
  } catch (CInputError const& error) {
    std::fprintf(stderr, "au-host: %s\n", error.message.c_str());
    return 2;
  }
}

// ---- Standard MIDI files ----

namespace {

// Reads forward through bytes it does not own, which must outlive it. The offset never passes the
// size, so the remaining length cannot wrap around. A failed read may have consumed some bytes;
// ReadMIDIFile gives up at that point.
class CByteReader
{
public:
  CByteReader(unsigned char const* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  bool Byte(unsigned& value)
  {
    if (mOffset >= mSize)
      return false;
    value = mBytes[mOffset++];
    return true;
  }
  // The most significant byte comes first: 01 E0 gives 480. count may be at most 4, or high bits
  // are lost.
  bool Big(unsigned count, uint32_t& value)
  {
    value = 0;
    for (unsigned i = 0; i < count; ++i) {
      unsigned byte = 0;
      if (!Byte(byte))
        return false;
      value = (value << 8) | byte;
    }
    return true;
  }
  // Seven bits per byte, with the top bit set on all but the last: 81 48 gives 1 * 128 + 72 = 200.
  // A fourth byte that still has the top bit set is an error, so the largest value is 0x0FFFFFFF.
  bool VariableLength(uint32_t& value)
  {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned byte = 0;
      if (!Byte(byte))
        return false;
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80))
        return true;
    }
    return false;
  }
  bool Skip(uint32_t count)
  {
    // Compares with what is left instead of adding to the offset, so a huge count cannot overflow.
    if (mSize - mOffset < count)
      return false;
    mOffset += count;
    return true;
  }
  // Moves on only when the four characters match.
  bool Tag(char const* tag)
  {
    if (mSize - mOffset < 4 || std::memcmp(mBytes + mOffset, tag, 4) != 0)
      return false;
    mOffset += 4;
    return true;
  }
  size_t Offset() const { return mOffset; }
  size_t Size() const { return mSize; }

private:
  unsigned char const* mBytes;
  size_t mSize;
  size_t mOffset = 0;
};

struct CTickEvent
{
  uint64_t tick;
  int kind;  // 0 channel message, 1 tempo
  // Microseconds per quarter note; 0 for a channel message.
  uint32_t tempo;
  CMIDIFileEvent event;
};

} // namespace

// Works in two passes: the tracks are collected with tick times, then merged and converted to
// seconds, since a tempo change in one track affects the others. On failure error is set and
// events stays empty, because it is filled only after the last check.
bool ReadMIDIFile(std::vector<unsigned char> const& bytes, std::vector<CMIDIFileEvent>& events, std::string& error)
{
  events.clear();
  CByteReader file(bytes.data(), bytes.size());
  uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
  // A header longer than six bytes is accepted and its extra bytes are skipped. A division of zero
  // is refused because it is divided by later.
  if (!file.Tag("MThd") || !file.Big(4, headerLength) || headerLength < 6 || !file.Big(2, format) ||
      !file.Big(2, tracks) || !file.Big(2, division) || !file.Skip(headerLength - 6) || format > 2 ||
      division == 0) {
    error = "not a standard MIDI file";
    return false;
  }
  constexpr size_t kMaxEvents = 1u << 20;
  std::vector<CTickEvent> timed;
  for (uint32_t t = 0; t < tracks; ++t) {
    uint32_t length = 0;
    // The length is checked before the track reader is made, so that reader cannot run past its
    // chunk.
    if (!file.Tag("MTrk") || !file.Big(4, length) || file.Size() - file.Offset() < length) {
      error = "damaged track " + std::to_string(t);
      return false;
    }
    CByteReader track(bytes.data() + file.Offset(), length);
    // The file reader moves past the whole chunk now, so leaving the track loop early still finds
    // the next track.
    file.Skip(length);
    uint64_t tick = 0;
    // The last channel status of this track; 0 means none so far. It starts afresh with each
    // track.
    unsigned running = 0;
    while (track.Offset() < track.Size()) {
      uint32_t delta = 0;
      unsigned status = 0;
      if (!track.VariableLength(delta) || !track.Byte(status)) {
        error = "damaged event in track " + std::to_string(t);
        return false;
      }
      tick += delta;
      if (status == 0xFF) {
        unsigned type = 0;
        uint32_t size = 0;
        if (!track.Byte(type) || !track.VariableLength(size)) {
          error = "damaged meta event";
          return false;
        }
        if (type == 0x51 && size == 3) {
          uint32_t tempo = 0;
          if (!track.Big(3, tempo)) {
            error = "damaged tempo";
            return false;
          }
          // A tempo of zero would make ticks last no time, so it is ignored and the earlier tempo
          // goes on.
          if (tempo > 0)
            timed.push_back({tick, 1, tempo, {}});
        } else if (!track.Skip(size)) {
          error = "damaged meta event";
          return false;
        }
        // The end-of-track mark ends the loop even if bytes follow it in the chunk.
        if (type == 0x2F)
          break;
        continue;
      }
      // The length that follows lets the event be passed over without reading its content. Its
      // delta time has already been added, so later events keep their place.
      if (status == 0xF0 || status == 0xF7) {
        uint32_t size = 0;
        if (!track.VariableLength(size) || !track.Skip(size)) {
          error = "damaged system exclusive event";
          return false;
        }
        continue;
      }
      unsigned data1 = 0, data2 = 0;
      // A byte below 0x80 is already the first data byte and the status is repeated: after 90 3C
      // 64, the bytes 3E 64 mean 90 3E 64.
      if (status < 0x80) {
        if (running == 0) {
          error = "running status without a status";
          return false;
        }
        data1 = status;
        status = running;
      } else if (status >= 0xF0) {
        error = "unsupported system message";
        return false;
      } else if (!track.Byte(data1)) {
        error = "truncated event";
        return false;
      }
      running = status;
      const unsigned kind = status & 0xF0;
      // Program change and channel pressure carry one data byte; reading a second would swallow
      // the next delta time. data2 stays 0 for them.
      if (kind != 0xC0 && kind != 0xD0 && !track.Byte(data2)) {
        error = "truncated event";
        return false;
      }
      if (data1 > 127 || data2 > 127) {
        error = "data byte out of range";
        return false;
      }
      if (timed.size() >= kMaxEvents) {
        error = "too many events";
        return false;
      }
      // The zero time is a placeholder; the last loop fills in the seconds.
      timed.push_back({tick, 0, 0, {0.0, (unsigned char)status, (unsigned char)data1, (unsigned char)data2}});
    }
  }
  // At equal ticks a tempo change comes before channel messages, as kind 1 sorts before kind 0.
  // The stable sort keeps other ties in track order and then file order.
  std::stable_sort(timed.begin(), timed.end(), [](CTickEvent const& a, CTickEvent const& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.kind > b.kind;
  });
  double seconds = 0.0;
  uint64_t lastTick = 0;
  // With the top bit set, the high byte is a negative frame rate and the low byte the ticks per
  // frame: E7 28 means 256 - 231 = 25 frames of 40 ticks, or 0.001 s per tick. Otherwise the
  // division is ticks per quarter note, starting at 0.5 s per quarter: 480 gives about 0.00104 s.
  double secondsPerTick = (division & 0x8000)
                            ? 1.0 / (double(256 - ((division >> 8) & 0xFF)) * double(division & 0xFF))
                            : 0.5 / double(division);
  // Catches zero ticks per frame, which makes the quotient infinite.
  if (!std::isfinite(secondsPerTick) || secondsPerTick <= 0.0) {
    error = "bad time division";
    return false;
  }
  for (CTickEvent const& item : timed) {
    // Time is added up piece by piece, so a new tempo affects only later ticks. With division 480
    // and a tempo of 250000 at tick 480, that tick lies at 0.5 s and tick 960 at 0.5 + 0.25 = 0.75
    // s.
    seconds += double(item.tick - lastTick) * secondsPerTick;
    lastTick = item.tick;
    if (item.kind == 1) {
      // With a frame-based division ticks have a fixed length, so tempo events change nothing.
      if (!(division & 0x8000))
        secondsPerTick = item.tempo * 1e-6 / double(division);
    } else {
      CMIDIFileEvent event = item.event;
      event.seconds = seconds;
      events.push_back(event);
    }
  }
  return true;
}

} // namespace AUHost
} // namespace Platform
