#pragma once
// ISkinModelExposure: a set of object names of a skin model (the names a skin refers to, the names it
// exposes), used as the filter of the registry's Add operations. A name is recorded with its prefixes; a
// name holding "*" is a pattern that matches any run of characters there.

namespace Corvel {
namespace AppEngine {

class ISkinModelExposure
{
public:
  // Records name and every prefix of it that ends before a "." or a "[".
  virtual void AddName(char const* name) = 0;
  // True when name was recorded or a recorded pattern matches it (case sensitive).
  virtual bool HasName(char const* name) const = 0;
  // Hands every name, then every pattern, to target's AddName; names under prefix are re-rooted under
  // newPrefix (with a null newPrefix the part after the prefix alone is kept).
  virtual void CopyNamesTo(ISkinModelExposure& target, char const* prefix, char const* newPrefix) const = 0;
  virtual ~ISkinModelExposure() {}
};

} // namespace AppEngine
} // namespace Corvel
