// tolvane_render: renders an audio file through the Tolvane Mixer processor of one build, offline.
//
//   tolvane_render --build mono|dual|stereo --in IN --out OUT [--set "NAME=VALUE"]... [--block N]
//   tolvane_render --build mono|dual|stereo --list
//
// Parameters are set by their names in the host list ("B2 Gain=-6", "Bands=7"); a value is read as the
// parameter shows it in the list, by the plug-in's own reader of typed values ("24 dB/oct" or "24" for a
// slope, a value between steps going to the nearest step; "On" or a number for a switch, which is on above
// 0.5), else as a plain number in the C locale. The output's container follows its extension (.wav,
// .flac, .aif/.aiff; another extension keeps the input's container); its sample rate is the input's, its
// channels the build's outputs. Formats without room above full scale (FLAC, integer PCM) get clipped
// samples, counted in the summary. Exit status: 0 done, 1 bad usage, 2 a file that cannot be read or written,
// a channel count the build cannot take, an unknown parameter or a value outside its range.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/DataModel/Objects/ParamTextInput.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"

namespace {

using namespace Corvel::Audio::DSP;
using Corvel::DataModel::Objects::IConstParamInfo;

constexpr int kUsageError = 1;
constexpr int kInputError = 2;
constexpr int kDefaultBlock = 512;
constexpr int kMaxBlock = 1 << 16;
// Files longer than this many seconds of audio get a progress line.
constexpr double kProgressSeconds = 30.0;

struct COptions
{
  std::string mBuild;
  std::string mIn;
  std::string mOut;
  std::vector<std::string> mSets;
  int mBlock = kDefaultBlock;
  bool mList = false;
};

void PrintUsage(FILE* to)
{
  std::fputs("usage: tolvane_render --build mono|dual|stereo --in IN --out OUT [--set \"NAME=VALUE\"]... [--block N]\n"
             "       tolvane_render --build mono|dual|stereo --list\n"
             "  --build mono|dual|stereo  the build whose processor renders\n"
             "  --in IN                   input audio file (1 channel for mono, 2 for dual and stereo; a second\n"
             "                            channel into mono is its side chain)\n"
             "  --out OUT                 output file; .wav, .flac and .aif/.aiff choose the container\n"
             "  --set \"NAME=VALUE\"        a parameter by its listed name; the value as the list shows it\n"
             "                            (\"Slope 1-2=24 dB/oct\" or \"=24\"; a switch is on above 0.5), repeatable\n"
             "  --block N                 block size, 1..65536 (512)\n"
             "  --list                    parameters, meters, curves, properties and I/O configurations\n"
             "  --help                    this text\n",
             to);
}

std::string Text(IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

char const* OrEmpty(char const* text)
{
  return text != nullptr ? text : "";
}

// " (lowest .. highest)": the ends of the parameter's range as its hosts show them (text and unit).
std::string RangeText(IConstParamInfo const& info)
{
  auto shown = [&info](double value) {
    const std::string unit = OrEmpty(info.GetUnit());
    return Text(info, value) + (unit.empty() ? "" : " " + unit);
  };
  return " (" + shown(info.GetMin()) + " .. " + shown(info.GetMax()) + ")";
}

// Reads a whole C-locale number; false for anything else, or a value that is not finite.
bool ParseNumber(char const* text, double& value)
{
  if (text == nullptr || *text == '\0')
    return false;
  char* end = nullptr;
  const double parsed = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

bool ParseInt(char const* text, int& value)
{
  double parsed = 0.0;
  if (!ParseNumber(text, parsed) || parsed != std::floor(parsed) || parsed < 1.0 || parsed > kMaxBlock)
    return false;
  value = static_cast<int>(parsed);
  return true;
}

IFilter* MakeFilter(std::string const& build)
{
  if (build == "mono")
    return new PluginsFilters::CTolvaneMixer();
  if (build == "dual")
    return new PluginsFilters::CDualTolvaneMixer();
  if (build == "stereo")
    return new PluginsFilters::CStereoTolvaneMixer();
  return nullptr;
}

void PrintParams(char const* title, Corvel::Containers::IConstVector<IConstParamInfo> const& infos)
{
  std::printf("%s (%d)\n", title, infos.GetCount());
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    IConstParamInfo const& info = infos.GetItem(i);
    std::printf("  %3d  %-22s %s .. %s", i, OrEmpty(info.GetName()), Text(info, info.GetMin()).c_str(),
                Text(info, info.GetMax()).c_str());
    if (info.GetUnit() != nullptr && info.GetUnit()[0] != '\0')
      std::printf(" %s", info.GetUnit());
    std::printf("  default %s\n", Text(info, info.GetDefault()).c_str());
  }
}

void PrintList(IFilter const& filter)
{
  PrintParams("Input parameters", filter.GetInputParamInfos());
  PrintParams("Output parameters", filter.GetOutputParamInfos());
  auto const& curves = filter.GetOutputCurveInfos();
  std::printf("Output curves (%d)\n", curves.GetCount());
  for (int i = 0; i < curves.GetCount(); ++i)
  {
    auto const& curve = curves.GetItem(i);
    std::printf("  %3d  %-22s %s %g .. %g %s -> %s %g .. %g %s\n", i, OrEmpty(curve.GetName()),
                OrEmpty(curve.GetXInfo().GetName()), curve.GetXInfo().GetMin(), curve.GetXInfo().GetMax(),
                OrEmpty(curve.GetXInfo().GetUnit()), OrEmpty(curve.GetYInfo().GetName()), curve.GetYInfo().GetMin(),
                curve.GetYInfo().GetMax(), OrEmpty(curve.GetYInfo().GetUnit()));
  }
  auto const& properties = filter.GetInputCustomPropertyInfos();
  std::printf("Custom properties (%d)\n", properties.GetCount());
  for (int i = 0; i < properties.GetCount(); ++i)
    std::printf("  %3d  %s\n", i, OrEmpty(properties.GetItem(i).GetName()));
  IProcessInfo const& io = filter.GetProcessInfo();
  std::printf("I/O configurations (%d)\n", GetIOConfigurationsCount(io));
  for (int i = 0; i < GetIOConfigurationsCount(io); ++i)
  {
    IIOConfiguration const& configuration = GetIOConfiguration(io, i);
    std::printf("  %3d  %-10s %d in, %d out\n", i, OrEmpty(configuration.GetName()),
                configuration.GetInputInfos().GetCount(), configuration.GetOutputInfos().GetCount());
  }
}

// Sets one "NAME=VALUE" into values; prints the reason and returns false when it cannot.
bool ApplySetting(IFilter const& filter, std::string const& setting, CFilterProperties& values)
{
  const std::size_t equals = setting.rfind('=');
  if (equals == std::string::npos || equals == 0)
  {
    std::fprintf(stderr, "tolvane_render: --set needs NAME=VALUE, got \"%s\"\n", setting.c_str());
    return false;
  }
  const std::string name = setting.substr(0, equals);
  const std::string valueText = setting.substr(equals + 1);
  auto const& infos = filter.GetInputParamInfos();
  int index = -1;
  for (int i = 0; i < infos.GetCount() && index < 0; ++i)
    if (name == OrEmpty(infos.GetItem(i).GetName()))
      index = i;
  if (index < 0)
  {
    std::fprintf(stderr, "tolvane_render: unknown parameter \"%s\" (see --list)\n", name.c_str());
    return false;
  }
  IConstParamInfo const& info = infos.GetItem(index);
  // The reader the plug-in's hosts use: the value as the parameter's text shows it.
  double value = 0.0;
  if (!Corvel::DataModel::Objects::ParamValueFromText(info, valueText.c_str(), value))
  {
    std::fprintf(stderr, "tolvane_render: \"%s\" is not a value of \"%s\"%s\n", valueText.c_str(), name.c_str(),
                 RangeText(info).c_str());
    return false;
  }
  if (value < info.GetMin() || value > info.GetMax())
  {
    std::fprintf(stderr, "tolvane_render: %s is outside the range of \"%s\"%s\n", valueText.c_str(), name.c_str(),
                 RangeText(info).c_str());
    return false;
  }
  values.GetParamsValues().SetValue(index, value);
  values.GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
  return true;
}

// The index of the configuration with the given input count; -1 when none.
int FindConfiguration(IFilter const& filter, int inputs)
{
  IProcessInfo const& io = filter.GetProcessInfo();
  for (int i = 0; i < GetIOConfigurationsCount(io); ++i)
    if (GetIOConfiguration(io, i).GetInputInfos().GetCount() == inputs)
      return i;
  return -1;
}

// The output container by the file's extension: WAV and AIFF with float samples, FLAC with 24-bit
// samples; another extension keeps the input's container (float samples when it takes them).
int OutputFormat(std::string const& path, int inputFormat)
{
  const std::size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos || path.find('/', dot) != std::string::npos
                            ? std::string()
                            : path.substr(dot + 1);
  for (char& c : extension)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "wav")
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  if (extension == "flac")
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  if (extension == "aif" || extension == "aiff")
    return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
  return (inputFormat & SF_FORMAT_TYPEMASK) | SF_FORMAT_FLOAT;
}

bool HoldsAboveFullScale(int format)
{
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// Holds samples to full scale (a sample that is not a number becomes 0); returns how many were changed.
long long Clip(float* samples, std::size_t count)
{
  long long clipped = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    const float sample = samples[i];
    if (sample >= -1.0f && sample <= 1.0f)
      continue;
    samples[i] = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : 0.0f);
    ++clipped;
  }
  return clipped;
}

struct CFileCloser
{
  void operator()(SNDFILE* file) const { sf_close(file); }
};
typedef std::unique_ptr<SNDFILE, CFileCloser> CFile;

int Render(COptions const& options, IFilter& filter)
{
  SF_INFO inInfo;
  std::memset(&inInfo, 0, sizeof(inInfo));
  CFile in(sf_open(options.mIn.c_str(), SFM_READ, &inInfo));
  if (!in)
  {
    std::fprintf(stderr, "tolvane_render: cannot read \"%s\": %s\n", options.mIn.c_str(), sf_strerror(nullptr));
    return kInputError;
  }
  // Writing over the input would truncate it before it is read.
  struct stat inStat;
  struct stat outStat;
  if (stat(options.mIn.c_str(), &inStat) == 0 && stat(options.mOut.c_str(), &outStat) == 0 &&
      inStat.st_dev == outStat.st_dev && inStat.st_ino == outStat.st_ino)
  {
    std::fprintf(stderr, "tolvane_render: \"%s\" is the input file; choose another output\n", options.mOut.c_str());
    return kInputError;
  }
  const int configuration = FindConfiguration(filter, inInfo.channels);
  if (configuration < 0 || inInfo.samplerate <= 0)
  {
    std::fprintf(stderr, "tolvane_render: the %s build cannot take %d channel(s) (see --list)\n",
                 options.mBuild.c_str(), inInfo.channels);
    return kInputError;
  }

  if (options.mBuild == "mono" && inInfo.channels == 2)
    std::fprintf(stderr, "tolvane_render: the mono build renders channel 1 of \"%s\"; channel 2 goes to the side "
                         "chain only and is not in the output\n",
                 options.mIn.c_str());

  CFilterSetup setup;
  setup.mApplyDefaults = true;
  setup.mMaxBlockSize = options.mBlock;
  setup.mIOConfigurationIndex = configuration;
  const double rate = static_cast<double>(inInfo.samplerate);
  filter.Initialize(setup, rate);
  const int inputs = filter.GetCurrentIOConfiguration().GetInputInfos().GetCount();
  const int outputs = filter.GetCurrentIOConfiguration().GetOutputInfos().GetCount();

  CFilterProperties values;
  values.InitFromFilter(filter);
  bool settingsOk = true;
  for (std::string const& setting : options.mSets)
    settingsOk = ApplySetting(filter, setting, values) && settingsOk;
  if (!settingsOk)
  {
    values.ReleaseValues();
    return kInputError;
  }
  filter.ApplyChanges(values);
  // Start in the requested state rather than fading into it.
  filter.Reset();

  SF_INFO outInfo = inInfo;
  outInfo.channels = outputs;
  outInfo.format = OutputFormat(options.mOut, inInfo.format);
  if (!sf_format_check(&outInfo))
    outInfo.format = inInfo.format;
  const bool clips = !HoldsAboveFullScale(outInfo.format);
  long long clipped = 0;
  CFile out(sf_open(options.mOut.c_str(), SFM_WRITE, &outInfo));
  if (!out)
  {
    std::fprintf(stderr, "tolvane_render: cannot write \"%s\": %s\n", options.mOut.c_str(), sf_strerror(nullptr));
    values.ReleaseValues();
    return kInputError;
  }

  const int block = options.mBlock;
  std::vector<float> interleavedIn(static_cast<std::size_t>(block) * inputs);
  std::vector<float> interleavedOut(static_cast<std::size_t>(block) * outputs);
  std::vector<CAudioStream> inStreams(static_cast<std::size_t>(inputs));
  std::vector<CAudioStream> outStreams(static_cast<std::size_t>(outputs));
  for (int c = 0; c < inputs; ++c)
    inStreams[c].Wrap(interleavedIn.data(), block * inputs, c, inputs, false);
  for (int c = 0; c < outputs; ++c)
    outStreams[c].Wrap(interleavedOut.data(), block * outputs, c, outputs, false);
  CAudioStreams inCollection(inputs, inStreams.data(), false);
  CAudioStreams outCollection(outputs, outStreams.data(), false);

  const bool progress = static_cast<double>(inInfo.frames) > kProgressSeconds * rate;
  const auto started = std::chrono::steady_clock::now();
  long long done = 0;
  int lastPercent = -1;
  for (;;)
  {
    const sf_count_t read = sf_readf_float(in.get(), interleavedIn.data(), block);
    if (read <= 0)
      break;
    const int frames = static_cast<int>(read);
    for (int c = 0; c < inputs; ++c)
      inStreams[c].Wrap(interleavedIn.data(), frames * inputs, c, inputs, false);
    for (int c = 0; c < outputs; ++c)
      outStreams[c].Wrap(interleavedOut.data(), frames * outputs, c, outputs, false);
    CProcessContext context;
    context.mInputs = &inCollection;
    context.mOutputs = &outCollection;
    context.mSampleCount = frames;
    filter.Process(context);
    if (clips)
      clipped += Clip(interleavedOut.data(), static_cast<std::size_t>(frames) * outputs);
    if (sf_writef_float(out.get(), interleavedOut.data(), frames) != frames)
    {
      std::fprintf(stderr, "\ntolvane_render: cannot write \"%s\": %s\n", options.mOut.c_str(),
                   sf_strerror(out.get()));
      values.ReleaseValues();
      return kInputError;
    }
    done += frames;
    if (progress && inInfo.frames > 0)
    {
      const int percent = static_cast<int>(100 * done / inInfo.frames);
      if (percent != lastPercent)
      {
        std::fprintf(stderr, "\rrendering %3d%%", percent);
        lastPercent = percent;
      }
    }
  }
  if (progress)
    std::fputc('\n', stderr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  filter.UpdateOutputValues();
  const double length = static_cast<double>(done) / rate;
  std::printf("rendered %lld frames (%.3f s) at %d Hz, %d -> %d channels, block %d\n", done, length,
              inInfo.samplerate, inputs, outputs, block);
  if (seconds > 0.0)
    std::printf("real-time factor %.1f (%.3f s of processing)\n", length / seconds, seconds);
  std::printf("latency %d samples\n", filter.GetLatency());
  if (clipped > 0)
    std::printf("clipped %lld sample(s) above full scale (the output format holds none)\n", clipped);
  auto const& meters = filter.GetOutputParamInfos();
  auto const& readings = filter.GetOutputParamValues();
  std::printf("meters\n");
  for (int i = 0; i < meters.GetCount() && i < readings.GetCount(); ++i)
    std::printf("  %-22s %s %s\n", OrEmpty(meters.GetItem(i).GetName()),
                Text(meters.GetItem(i), readings.GetValue(i)).c_str(), OrEmpty(meters.GetItem(i).GetUnit()));
  values.ReleaseValues();
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  COptions options;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--list")
      options.mList = true;
    else if (arg == "--help" || arg == "-h")
    {
      PrintUsage(stdout);
      return 0;
    }
    else if (!hasValue)
    {
      std::fprintf(stderr, "tolvane_render: %s needs a value\n", arg.c_str());
      PrintUsage(stderr);
      return kUsageError;
    }
    else if (arg == "--build")
      options.mBuild = argv[++i];
    else if (arg == "--in")
      options.mIn = argv[++i];
    else if (arg == "--out")
      options.mOut = argv[++i];
    else if (arg == "--set")
      options.mSets.push_back(argv[++i]);
    else if (arg == "--block")
    {
      if (!ParseInt(argv[++i], options.mBlock))
      {
        std::fprintf(stderr, "tolvane_render: --block takes a whole number from 1 to %d\n", kMaxBlock);
        return kUsageError;
      }
    }
    else
    {
      std::fprintf(stderr, "tolvane_render: unknown option %s\n", arg.c_str());
      PrintUsage(stderr);
      return kUsageError;
    }
  }

  std::unique_ptr<IFilter> filter(MakeFilter(options.mBuild));
  if (!filter)
  {
    std::fprintf(stderr, "tolvane_render: --build takes mono, dual or stereo\n");
    PrintUsage(stderr);
    return kUsageError;
  }
  if (options.mList)
  {
    PrintList(*filter);
    return 0;
  }
  if (options.mIn.empty() || options.mOut.empty())
  {
    PrintUsage(stderr);
    return kUsageError;
  }
  return Render(options, *filter);
}
