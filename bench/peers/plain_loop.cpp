// plain_loop: the scalar baseline of a 7-band render, and the pink-noise generator of the peer benchmark.
//
//   plain_loop --generate OUT SECONDS RATE [CHANNELS]   writes deterministic pink noise (float WAV; each
//                                                       channel its own noise)
//   plain_loop IN OUT [BLOCK]                renders IN (mono) to OUT, prints the seconds of the render loop
//                                            (reading, processing and writing, as tolvane_render counts them)
//
// The render is the same job as the mixer's order-2 crossover with "Analysis" off, written as one plain
// loop: six Linkwitz-Riley 4th-order splits taken off from the low end (a 2nd-order Butterworth low-pass
// twice for the band, the split's all-pass minus that for the rest), every lower band through the all-passes
// of the later splits (15), a gain per band, the sum, an output gain and the block's peak. Double state.

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kBands = 7;
constexpr int kSplits = kBands - 1;

struct CSection
{
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

  double Run(double x)
  {
    const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// 2nd-order Butterworth low-pass at frequency f (bilinear, prewarped); the all-pass shares its denominator.
void Design(double f, double rate, CSection& lowPass, CSection& allPass)
{
  const double k = std::tan(M_PI * f / rate);
  const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
  const double a1 = -2.0 * (k * k - 1.0) * norm;
  const double a2 = -(1.0 - std::sqrt(2.0) * k + k * k) * norm;
  lowPass.b0 = k * k * norm;
  lowPass.b1 = 2.0 * lowPass.b0;
  lowPass.b2 = lowPass.b0;
  lowPass.a1 = a1;
  lowPass.a2 = a2;
  allPass.b0 = -a2;
  allPass.b1 = -a1;
  allPass.b2 = 1.0;
  allPass.a1 = a1;
  allPass.a2 = a2;
}

int Generate(char const* path, double seconds, int rate, int channels)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof(info));
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path, SFM_WRITE, &info);
  if (file == nullptr)
  {
    std::fprintf(stderr, "plain_loop: cannot write %s: %s\n", path, sf_strerror(nullptr));
    return 2;
  }
  // xorshift64 white noise through Paul Kellet's pink filter, about -12 dBFS RMS.
  struct CPink
  {
    std::uint64_t state;
    double b[7];
  };
  std::vector<CPink> pinks(static_cast<std::size_t>(channels));
  for (int c = 0; c < channels; ++c)
    pinks[c] = CPink{0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(c + 1), {0, 0, 0, 0, 0, 0, 0}};
  const long long total = static_cast<long long>(seconds * rate);
  std::vector<float> block(static_cast<std::size_t>(4096 * channels));
  for (long long done = 0; done < total;)
  {
    const int count = static_cast<int>(std::min<long long>(4096, total - done));
    for (int i = 0; i < count * channels; ++i)
    {
      std::uint64_t& state = pinks[i % channels].state;
      double* b = pinks[i % channels].b;
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const double white = static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
      b[0] = 0.99886 * b[0] + white * 0.0555179;
      b[1] = 0.99332 * b[1] + white * 0.0750759;
      b[2] = 0.96900 * b[2] + white * 0.1538520;
      b[3] = 0.86650 * b[3] + white * 0.3104856;
      b[4] = 0.55000 * b[4] + white * 0.5329522;
      b[5] = -0.7616 * b[5] - white * 0.0168980;
      const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
      b[6] = white * 0.115926;
      block[i] = static_cast<float>(pink * 0.05);
    }
    sf_writef_float(file, block.data(), count);
    done += count;
  }
  sf_close(file);
  return 0;
}

int Render(char const* inPath, char const* outPath, int blockSize)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof(info));
  SNDFILE* in = sf_open(inPath, SFM_READ, &info);
  if (in == nullptr || info.channels != 1)
  {
    std::fprintf(stderr, "plain_loop: cannot read %s as mono\n", inPath);
    return 2;
  }
  SF_INFO outInfo = info;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* out = sf_open(outPath, SFM_WRITE, &outInfo);
  if (out == nullptr)
  {
    std::fprintf(stderr, "plain_loop: cannot write %s\n", outPath);
    sf_close(in);
    return 2;
  }
  const double rate = info.samplerate;
  // Split frequencies spread evenly on a log scale over 20 Hz .. 22 kHz.
  CSection lowPass[kSplits][2];
  CSection allPass[kSplits];
  CSection compensation[kSplits][kSplits];
  for (int s = 0; s < kSplits; ++s)
  {
    const double f = 20.0 * std::pow(22000.0 / 20.0, (s + 1.0) / kBands);
    Design(f, rate, lowPass[s][0], allPass[s]);
    lowPass[s][1] = lowPass[s][0];
    for (int b = 0; b < s; ++b)
      compensation[b][s] = allPass[s];
  }
  double bandGain[kBands];
  for (int b = 0; b < kBands; ++b)
    bandGain[b] = std::pow(10.0, (b % 3 - 1) * 0.05);
  const double outputGain = std::pow(10.0, -1.0 / 20.0);

  std::vector<float> inBlock(static_cast<std::size_t>(blockSize));
  std::vector<float> outBlock(static_cast<std::size_t>(blockSize));
  double peak = 0.0;
  const auto started = std::chrono::steady_clock::now();
  for (;;)
  {
    const sf_count_t read = sf_readf_float(in, inBlock.data(), blockSize);
    if (read <= 0)
      break;
    double blockPeak = 0.0;
    for (sf_count_t n = 0; n < read; ++n)
    {
      double rest = inBlock[n];
      double sum = 0.0;
      for (int s = 0; s < kSplits; ++s)
      {
        double band = lowPass[s][1].Run(lowPass[s][0].Run(rest));
        rest = allPass[s].Run(rest) - band;
        for (int later = s + 1; later < kSplits; ++later)
          band = compensation[s][later].Run(band);
        sum += band * bandGain[s];
      }
      sum += rest * bandGain[kBands - 1];
      const double y = sum * outputGain;
      outBlock[n] = static_cast<float>(y);
      blockPeak = std::max(blockPeak, std::fabs(y));
    }
    peak = std::max(peak, blockPeak);
    sf_writef_float(out, outBlock.data(), read);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  sf_close(in);
  sf_close(out);
  std::printf("processing %.3f s, peak %.2f dBFS\n", seconds, 20.0 * std::log10(peak > 0.0 ? peak : 1e-12));
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--generate") == 0)
  {
    const int channels = argc == 6 ? std::atoi(argv[5]) : 1;
    if (channels < 1 || channels > 8)
      return 1;
    return Generate(argv[2], std::atof(argv[3]), std::atoi(argv[4]), channels);
  }
  if (argc == 3 || argc == 4)
    return Render(argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 512);
  std::fprintf(stderr, "usage: plain_loop --generate OUT SECONDS RATE [CHANNELS] | plain_loop IN OUT [BLOCK]\n");
  return 1;
}
