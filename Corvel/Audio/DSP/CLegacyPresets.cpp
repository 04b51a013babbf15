/*
 * Builds presets that own everything they show: texts and values are duplicated on construction,
 * and the list clones every definition of the caller's array through the preset copy constructor.
 * The array and its strings may therefore go away once the list exists. Visible presets are
 * counted during that cloning.
 */
#include "Corvel/Audio/DSP/CLegacyPresets.h"

#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

std::unique_ptr<char[]> CopyText(char const* text)
{
  if (text == nullptr)
    return nullptr;
  // The extra byte is the terminating zero, so "Lead" takes 5 bytes and memcpy brings the
  // terminator along.
  const size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

} // namespace

CLegacyPreset::CLegacyPreset(int hidden, char const* name, char const* comment, int valuesCount,
                             double const* values)
    : mHidden(hidden), mName(CopyText(name)), mComment(CopyText(comment)), mValues(valuesCount, values)
{
}

CLegacyPreset::CLegacyPreset(CLegacyPreset const& other)
    : ILegacyPreset(),
      mHidden(other.mHidden),
      mName(CopyText(other.mName.get())),
      mComment(CopyText(other.mComment.get())),
      mValues(other.mValues)
{
}

CLegacyPreset::~CLegacyPreset() = default;

CLegacyPresets::CLegacyPresets(int count, CLegacyPreset const* definitions) : mCount(0), mVisibleCount(0)
{
  if (definitions == nullptr || count < 1)
    return;
  mPresets.reset(new std::unique_ptr<CLegacyPreset>[count]);
  for (int i = 0; i < count; ++i)
  {
    mPresets[i].reset(new CLegacyPreset(definitions[i]));
    // Any nonzero hidden value keeps a preset out of the visible count, though it still occupies
    // an index.
    if (definitions[i].IsHidden() == 0)
      ++mVisibleCount;
  }
  mCount = count;
}

CLegacyPresets::~CLegacyPresets() = default;

} // namespace DSP
} // namespace Audio
} // namespace Corvel
