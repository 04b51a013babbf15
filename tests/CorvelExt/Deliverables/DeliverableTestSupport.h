#pragma once
// Helpers of the tests that run the deliverables through au-host: a shell command's output and exit status,
// a bundle's path, the size of a deliverable's default skin, a sine WAV file, shell quoting and the samples
// and level of a rendered WAV file.

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace DeliverableTestSupport {

// Runs command in the shell; its output (standard error included) and its exit status (-1 when it did not
// exit).
inline std::string RunCommand(std::string const& command, int& status)
{
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe))
    output += buffer;
  const int result = pclose(pipe);
  status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// The plug-in bundle name.component in folder.
inline std::string BundlePath(char const* folder, char const* name)
{
  return std::string(folder) + "/" + name + ".component";
}

// The width and height attributes of the SKIN element of the factory default skin of the deliverable name
// in folder.
inline bool DefaultSkinSize(char const* folder, char const* name, int& width, int& height)
{
  std::ifstream file(BundlePath(folder, name) + "/Contents/Resources/" + name + " data/Skins/default.xml");
  std::stringstream text;
  text << file.rdbuf();
  std::smatch tag, w, h;
  const std::string skin = text.str();
  if (!std::regex_search(skin, tag, std::regex("<SKIN\\b[^>]*>")))
    return false;
  const std::string element = tag.str();
  if (!std::regex_search(element, w, std::regex("\\swidth=\"([0-9]+)\"")) ||
      !std::regex_search(element, h, std::regex("\\sheight=\"([0-9]+)\"")))
    return false;
  width = std::stoi(w[1].str());
  height = std::stoi(h[1].str());
  return true;
}

// A 32-bit float WAV file at rate (48 kHz unless given) of interleaved samples; false when the file cannot
// be written.
inline bool WriteFloatWav(std::string const& path, int channels, std::vector<float> const& samples,
                          uint32_t rate = 48000)
{
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * sizeof(float));
  const uint16_t format = 3, channelCount = static_cast<uint16_t>(channels);
  const uint16_t align = static_cast<uint16_t>(4 * channels), bits = 32;
  const uint32_t byteRate = rate * align, formatSize = 16, riffSize = 4 + 8 + formatSize + 8 + dataSize;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  auto put = [file](void const* data, size_t size) { std::fwrite(data, 1, size, file); };
  put("RIFF", 4);
  put(&riffSize, 4);
  put("WAVEfmt ", 8);
  put(&formatSize, 4);
  put(&format, 2);
  put(&channelCount, 2);
  put(&rate, 4);
  put(&byteRate, 4);
  put(&align, 2);
  put(&bits, 2);
  put("data", 4);
  put(&dataSize, 4);
  put(samples.data(), dataSize);
  return std::fclose(file) == 0;
}

// A 32-bit float WAV file at 48 kHz of a 1 kHz sine of the amplitude, frames long, the same on every channel;
// false when the file cannot be written.
inline bool WriteSine(std::string const& path, int channels, uint32_t frames, double amplitude)
{
  std::vector<float> samples;
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)));
  return WriteFloatWav(path, channels, samples);
}

// text quoted for the shell.
inline std::string ShellQuoted(std::string const& text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The interleaved samples of a 32-bit float WAV file and its channel count; empty when it cannot be read.
inline std::vector<float> ReadFloatWav(std::string const& path, int& channels)
{
  std::ifstream file(path, std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t const format = bytes.find("fmt ");
  size_t const data = bytes.find("data");
  std::vector<float> samples;
  uint16_t count = 0, bits = 0;
  if (format == std::string::npos || data == std::string::npos || data + 8 > bytes.size() || format + 24 > data)
    return samples;
  std::memcpy(&count, bytes.data() + format + 10, 2);
  std::memcpy(&bits, bytes.data() + format + 22, 2);
  if (count == 0 || bits != 32)
    return samples;
  channels = count;
  samples.resize((bytes.size() - data - 8) / 4);
  std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 4);
  return samples;
}

// The level in dB of one channel of interleaved samples over their second half; NaN without samples.
inline double SecondHalfLevel(std::vector<float> const& samples, int channels, int channel)
{
  size_t const frames = channels > 0 ? samples.size() / size_t(channels) : 0;
  if (frames < 2)
    return NAN;
  double sum = 0.0;
  for (size_t i = frames / 2; i < frames; ++i)
    sum += double(samples[i * size_t(channels) + size_t(channel)]) * samples[i * size_t(channels) + size_t(channel)];
  return 10.0 * std::log10(sum / double(frames - frames / 2));
}

} // namespace DeliverableTestSupport
