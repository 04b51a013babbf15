#pragma once
// Test compiles in a short-lived child process. Debian's AngelScript fails its own assertions on some script
// texts and then aborts the process; so a compile the process has not yet seen end normally runs first in a
// forked child, which does only that compile and ends with _exit. A compile that ends the child abnormally,
// or does not finish within the time limit, is refused; one that ends normally becomes known good for the
// rest of the process, under a key that names everything the compile depends on.

#include <functional>
#include <string>
#include <vector>

#include <boost/uuid/detail/sha1.hpp>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

// The key of a compile: SHA-1 of its parts, each part preceded by its length.
class CCompileKey
{
public:
  CCompileKey& Add(void const* data, std::size_t size);
  CCompileKey& Add(std::string const& text) { return Add(text.data(), text.size()); }
  CCompileKey& Add(char const* text);
  CCompileKey& Add(long long number);
  // The 20 bytes of the digest of the parts added so far.
  std::string Digest() const;

private:
  boost::uuids::detail::sha1 mHash;
};

// The process-wide set of compiles known good, each with the processor time it took in the child.
bool IsKnownGoodCompile(std::string const& key, double* seconds = nullptr);
void AddKnownGoodCompile(std::string const& key, double seconds = 0.0);

struct SCompileCheck
{
  bool mPassed = false;
  // The compiles that ended in the child, in order, and the processor time each took there.
  std::vector<double> mSeconds;
  // The compile in progress when the child ended used up the processor time it was given.
  bool mOverTime = false;
  // Why it did not pass ("signal 6 (Aborted)", "exit status 1", "no result within 10 s", ...).
  std::string mReason;
};

// Runs compile in a forked child with the fatal signals' default actions and no core file; the child then ends
// at once. The parent waits at most seconds for it, then kills it.
SCompileCheck CheckCompileInChild(std::function<void()> const& compile, double seconds);
// Runs the compiles one after another in one child, which reports each as it ends; the child is ended when
// they take more than cpuSeconds of processor time together, or the parent has waited seconds.
SCompileCheck CheckCompilesInChild(std::vector<std::function<void()>> const& compiles, double seconds,
                                   double cpuSeconds);

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
