#pragma once
// CSkinModelExposure: the name set of a skin model: exact names in a hash set, patterns (names holding
// "*") in byte order. Names only grow until ClearNames. Used on one thread.

#include <set>

#include <boost/unordered_set.hpp>

#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"

namespace Corvel {
namespace AppEngine {

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
  CSkinModelExposure();
  ~CSkinModelExposure() override;

  CSkinModelExposure(CSkinModelExposure const&) = delete;
  CSkinModelExposure& operator=(CSkinModelExposure const&) = delete;

  void AddName(char const* name) override;
  bool HasName(char const* name) const override;
  void CopyNamesTo(ISkinModelExposure& target, char const* prefix, char const* newPrefix) const override;

  // Empties both sets.
  void ClearNames();

  int GetNamesCount() const { return static_cast<int>(mNames.size()); }
  int GetPatternsCount() const { return static_cast<int>(mPatterns.size()); }

private:
  struct SPatternLess
  {
    bool operator()(Core::CCharString const& a, Core::CCharString const& b) const;
  };

  // Records one text: into the patterns when it holds "*", else into the names.
  void Record(char const* text);

  boost::unordered_set<char const*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> mNames;
  std::set<Core::CCharString, SPatternLess> mPatterns;
};

} // namespace AppEngine
} // namespace Corvel
