/*
 * Answers whether a name was recorded, either exactly or through a pattern. AddName splits a name
 * into its prefixes and hands each to Record, which sorts it into the hash set or the patterns;
 * HasName and CopyNamesTo read both. The hash set holds bare pointers to texts that this class
 * allocates through Detach and frees itself.
 */
#include "Corvel/AppEngine/CSkinModelExposure.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corvel/Core/StringFunctions.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{
constexpr std::size_t kInitialNameBuckets = 16;
} // namespace

bool CSkinModelExposure::SPatternLess::operator()(Core::CCharString const& a, Core::CCharString const& b) const
{
  return std::strcmp(a.GetText(), b.GetText()) < 0;
}

CSkinModelExposure::CSkinModelExposure() : mNames(kInitialNameBuckets)
{
  mNames.max_load_factor(1.0f);
}

CSkinModelExposure::~CSkinModelExposure()
{
  ClearNames();
}

void CSkinModelExposure::ClearNames()
{
  // From here to clear() the set holds freed pointers, so nothing may search it in between.
  for (char const* name : mNames)
    delete[] name;
  mNames.clear();
  mPatterns.clear();
}

void CSkinModelExposure::Record(char const* text)
{
  if (std::strchr(text, '*') != nullptr)
  {
    Core::CCharString pattern(text);
    if (mPatterns.find(pattern) == mPatterns.end())
      mPatterns.insert(pattern);
    return;
  }
  if (mNames.find(text) != mNames.end())
    return;
  Core::CCharString copy(text);
  char* const owned = copy.Detach();
  if (owned == nullptr)
    return;
  // Until the insert succeeds, the set does not own the text, so a throw must free it here.
  try
  {
    mNames.insert(owned);
  }
  catch (...)
  {
    delete[] owned;
    throw;
  }
}

// "a.b[2].c" records "a", "a.b[2]" and "a.b[2].c" in the first loop and "a.b" in the second; "a.*"
// records the name "a" and the pattern "a.*".
void CSkinModelExposure::AddName(char const* name)
{
  if (name == nullptr)
    return;
  std::string const whole(name);
  // Every prefix ending at a ".", and the whole name.
  std::string prefix;
  std::size_t start = 0;
  for (;;)
  {
    std::size_t const dot = whole.find('.', start);
    prefix.append(whole, start, dot == std::string::npos ? std::string::npos : dot - start);
    Record(prefix.c_str());
    if (dot == std::string::npos)
      break;
    prefix.push_back('.');
    start = dot + 1;
  }
  // Every prefix ending at a "[".
  prefix.clear();
  start = 0;
  for (;;)
  {
    std::size_t const bracket = whole.find('[', start);
    if (bracket == std::string::npos)
      break;
    prefix.append(whole, start, bracket - start);
    Record(prefix.c_str());
    prefix.push_back('[');
    start = bracket + 1;
  }
}

bool CSkinModelExposure::HasName(char const* name) const
{
  if (name == nullptr)
    return false;
  if (mNames.find(name) != mNames.end())
    return true;
  for (Core::CCharString const& pattern : mPatterns)
  {
    if (Core::WildcardMatch(name, pattern.GetText(), true))
      return true;
  }
  return false;
}

void CSkinModelExposure::CopyNamesTo(ISkinModelExposure& target, char const* prefix, char const* newPrefix) const
{
  // A null or empty prefix copies every name unchanged.
  std::string p(prefix != nullptr ? prefix : "");
  if (!p.empty())
    p.push_back('.');
  // With prefix "a" and newPrefix "b", "a.x" becomes "b.x", or plain "x" when newPrefix is null.
  // "ab.x" and "a" itself do not start with "a." and are copied unchanged.
  auto copyOne = [&](char const* name)
  {
    if (p.empty() || std::strncmp(name, p.c_str(), p.size()) != 0)
    {
      target.AddName(name);
      return;
    }
    // The rest of the name from the "." that ends the prefix.
    char const* const rest = name + p.size() - 1;
    if (newPrefix == nullptr)
    {
      target.AddName(rest + 1);
      return;
    }
    std::string renamed(newPrefix);
    renamed.append(rest);
    target.AddName(renamed.c_str());
  };
  // Copied first, so that a target that is this set does not change the walk.
  std::vector<std::string> names(mNames.begin(), mNames.end());
  for (std::string const& name : names)
    copyOne(name.c_str());
  std::vector<std::string> patterns;
  for (Core::CCharString const& pattern : mPatterns)
    patterns.emplace_back(pattern.GetText());
  for (std::string const& pattern : patterns)
    copyOne(pattern.c_str());
}

} // namespace AppEngine
} // namespace Corvel
