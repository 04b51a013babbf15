/*
 * Decides which files a skin may read or write and opens them relative to a folder descriptor. For
 * reading, ReadBases resolves the path against the allowed folders and the grants, and
 * OpenSkinFile then opens the resolved path beneath each base until one works; ReadSkinFile adds
 * the reading. For writing, the CSkinWriteTarget constructor makes the decision and holds the
 * allowed folder open, and Write uses that descriptor later. Containment is compared on resolved
 * paths, and an empty string stands for a path that could not be resolved, which no folder test
 * accepts.
 */
#include "Corvel/AppEngine/SkinFileGate.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/System/AtomicFileWrite.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/PathConfinement.h"
#include "Corvel/System/UserFolders.h"

namespace Corvel {
namespace AppEngine {

namespace {

constexpr char const* kSkinDataFolder = "Skin Data";

// Gives "" when resolving fails, which Within and the grants treat as no match. The unique_ptr
// takes over the returned array.
std::string Canonical(std::string const& path)
{
  std::unique_ptr<char[]> const resolved(System::ResolveCanonicalPath(path.c_str(), nullptr));
  return resolved != nullptr ? resolved.get() : "";
}

std::string WithoutTrailingSlash(std::string path)
{
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Whether canonical path is folder or lies inside it (both canonical).
bool Within(std::string const& path, std::string const& folder)
{
  if (folder.empty() || path.empty())
    return false;
  // "/" already ends in its slash, so the separator test below would look at the first letter of
  // "/etc" and fail.
  if (folder == "/")
    return true;
  // The separator keeps a sibling out: for folder "/s/A" and path "/s/AB/x" the character at index
  // 4 is "B", not "/".
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool IsUserSkinFolder(std::string const& folder)
{
  for (std::string const& product : GetProductDataFolders())
  {
    if (Within(folder, Canonical(product)))
      return false;
  }
  // The test runs the other way here: a skin folder that contains the user data would open all of
  // it to writing.
  for (std::string const& user : GetUserDataFolders())
  {
    if (Within(Canonical(user), folder))
      return false;
  }
  return !folder.empty();
}

std::string Quoted(std::string const& text) { return "\"" + text + "\""; }

} // namespace

void CSkinFileGrants::Grant(std::string const& path)
{
  // The path is resolved once, at the time of the choice; a link changed later does not move the
  // grant.
  std::string const canonical = Canonical(path);
  if (!canonical.empty())
    mPaths.push_back(canonical);
}

bool CSkinFileGrants::Holds(std::string const& path) const
{
  std::string const canonical = Canonical(path);
  for (std::string const& granted : mPaths)
  {
    // Whether a granted path is a folder is asked at each call; a granted file matches just
    // itself.
    if (canonical == granted || (System::IsDirectory(granted.c_str()) && Within(canonical, granted)))
      return true;
  }
  return false;
}

void CSkinFileGrants::GrantReading(std::string const& file)
{
  std::string const canonical = Canonical(file);
  if (!canonical.empty() && !System::IsDirectory(canonical.c_str()) &&
      std::find(mReadFiles.begin(), mReadFiles.end(), canonical) == mReadFiles.end())
    mReadFiles.push_back(canonical);
}

bool CSkinFileGrants::HoldsForReading(std::string const& path) const
{
  if (Holds(path))
    return true;
  std::string const canonical = Canonical(path);
  return !canonical.empty() && std::find(mReadFiles.begin(), mReadFiles.end(), canonical) != mReadFiles.end();
}

std::string CSkinFileGrants::ReadingBase(std::string const& canonical, bool& exactFile) const
{
  exactFile = false;
  if (canonical.empty())
    return "";
  // For "/a" the last slash is at 0, and cutting there would give "" instead of the root.
  auto const parentOf = [](std::string const& file) {
    std::size_t const slash = file.find_last_of('/');
    return slash == 0 ? std::string("/") : file.substr(0, slash);
  };
  std::string base;
  for (std::string const& granted : mPaths)
  {
    if (System::IsDirectory(granted.c_str()) && Within(canonical, granted) &&
        (base.empty() || granted.size() > base.size()))
      base = granted;
  }
  if (!base.empty())
    return base;
  for (std::vector<std::string> const* files : {&mPaths, &mReadFiles})
  {
    if (std::find(files->begin(), files->end(), canonical) != files->end())
    {
      exactFile = true;
      return parentOf(canonical);
    }
  }
  return "";
}

std::string SkinDataFolder(std::string const& skinFolder)
{
  std::vector<std::string> const users = GetUserDataFolders();
  // Without trailing slashes "/s/Blue/" yields the name "Blue"; with them the name would be empty.
  std::string const folder = WithoutTrailingSlash(skinFolder);
  std::string const name = folder.substr(folder.find_last_of('/') + 1);
  if (users.empty() || name.empty() || name == "." || name == "..")
    return "";
  return WithoutTrailingSlash(users.front()) + "/" + kSkinDataFolder + "/" + name;
}

namespace {

// The folders a skin with these folders reads in, by SkinReadRefusal's rule (grants aside).
std::vector<std::string> ReadFolders(std::vector<std::string> const& skinFolders, bool font)
{
  std::vector<std::string> folders;
  for (std::string const& skinFolder : skinFolders)
  {
    folders.push_back(skinFolder);
    folders.push_back(SkinDataFolder(skinFolder));
  }
  for (std::string const& product : GetProductDataFolders())
    folders.push_back(product);
  if (font)
  {
    for (char const* system : {"/usr/share/fonts", "/usr/local/share/fonts"})
      folders.push_back(system);
    std::string const home = System::GetUserHomeFolder();
    char const* const data = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules ask.
    if (data != nullptr && data[0] == '/')
      folders.push_back(std::string(data) + "/fonts");
    if (!home.empty())
    {
      folders.push_back(home + "/.local/share/fonts");
      folders.push_back(home + "/.fonts");
    }
  }
  return folders;
}

// A folder to open a resolved path beneath; exactFile: the path is a chosen file, its last part no link.
struct SReadBase
{
  std::string mFolder;  // canonical
  bool mExactFile;
};

// Where path may be read from, the innermost folder first: empty when the rule refuses it. resolved: the
// path resolved as it was checked.
std::vector<SReadBase> ReadBases(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                                 std::string const& path, bool font, std::string& resolved)
{
  std::vector<SReadBase> bases;
  resolved.clear();
  for (std::string const& folder : ReadFolders(skinFolders, font))
  {
    if (folder.empty())
      continue;
    std::unique_ptr<char[]> const inFolder(System::ResolveCanonicalPath(path.c_str(), folder.c_str()));
    std::string const base = Canonical(folder);
    if (inFolder == nullptr || !Within(inFolder.get(), base))
      continue;
    // The first folder that holds the path fixes the resolved file; later folders count only if
    // they lead to the same one. With "a.png" resolving inside both "/s/A" and "/s/B", the base
    // "/s/B" is dropped, so one call does not mix two files.
    if (resolved.empty())
      resolved = inFolder.get();
    if (resolved == inFolder.get())
      bases.push_back(SReadBase{base, false});
  }
  if (grants != nullptr && grants->HoldsForReading(path))
  {
    std::string const canonical = Canonical(path);
    bool exactFile = false;
    std::string const base = grants->ReadingBase(canonical, exactFile);
    if (!base.empty() && (resolved.empty() || resolved == canonical))
    {
      resolved = canonical;
      bases.push_back(SReadBase{base, exactFile});
    }
  }
  // Each base contains the same resolved path, so a longer text is a deeper folder; equal ones
  // keep their order, listed folders before the grant.
  std::stable_sort(bases.begin(), bases.end(),
                   [](SReadBase const& a, SReadBase const& b) { return a.mFolder.size() > b.mFolder.size(); });
  return bases;
}

std::string OutsideRefusal(std::string const& path) { return path + ": lies outside the skin's folders; not read"; }

} // namespace

std::string SkinReadRefusal(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                            std::string const& path, bool font)
{
  std::string resolved;
  return ReadBases(skinFolders, grants, path, font, resolved).empty() ? OutsideRefusal(path) : "";
}

int OpenSkinFile(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants, std::string const& path,
                 std::string& refusal, bool font, std::string* resolved)
{
  refusal.clear();
  std::string checked;
  std::vector<SReadBase> const bases = ReadBases(skinFolders, grants, path, font, checked);
  if (bases.empty())
  {
    refusal = OutsideRefusal(path);
    errno = EACCES;
    return -1;
  }
  int error = ENOENT;
  bool escaped = false;  // a link on the way leads out of a folder
  for (SReadBase const& base : bases)
  {
    // For base "/s/A" and file "/s/A/img/b.png" this cuts 5 characters and leaves "img/b.png";
    // base "/" has no extra slash to cut.
    std::string const relative =
        checked == base.mFolder ? "." : checked.substr(base.mFolder == "/" ? 1 : base.mFolder.size() + 1);
    // O_NONBLOCK keeps the opening of a pipe without a writer from waiting, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. O_NOFOLLOW refuses a chosen file whose last part
    // has become a link since it was resolved.
    int const file = System::OpenBeneathFolder(base.mFolder.c_str(), relative.c_str(),
                                               O_RDONLY | O_NONBLOCK | O_NOCTTY | (base.mExactFile ? O_NOFOLLOW : 0));
    error = errno;
    // EXDEV reports a path that leaves the base, ELOOP a link that was not to be followed. The
    // flag outlasts the loop, as a later base may end with another error.
    escaped = escaped || (file < 0 && (error == EXDEV || error == ELOOP));
    if (file >= 0)
    {
      if (resolved != nullptr)
        *resolved = checked;
      return file;
    }
    // The system lacks the call, so further bases would fail alike.
    if (error == ENOSYS)
      break;
  }
  if (escaped)
    refusal = path + ": leads outside the skin's folders; not read";
  else if (error == ENOSYS)
    refusal = path + ": files cannot be opened beneath a folder on this system; not read";
  // Set last, since building the texts may change errno. An ordinary failure, such as a missing
  // file, leaves refusal empty.
  errno = error;
  return -1;
}

System::EReadResult ReadSkinFile(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                                 std::string const& path, std::size_t maxBytes, std::string& text,
                                 std::string& refusal, bool font, std::string* resolved)
{
  text.clear();
  int const file = OpenSkinFile(skinFolders, grants, path, refusal, font, resolved);
  if (file < 0)
    return System::kReadCannotOpen;
  System::EReadResult const result = System::ReadRegularFile(file, maxBytes, text);
  ::close(file);
  return result;
}

CSkinWriteTarget::CSkinWriteTarget(std::vector<std::string> const& skinFolders, CSkinFileGrants const* grants,
                                   std::string const& path)
{
  // Each early return leaves mFolder at -1 and a text in mRefusal, and Write then fails.
  std::size_t const slash = path.find_last_of('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos)
  {
    mRefusal = Quoted(path) + " is not an absolute path";
    return;
  }
  std::string const name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
  {
    mRefusal = Quoted(path) + " names no file";
    return;
  }
  // The data folder is made when a write goes into it.
  std::string const resolved = Canonical(path);
  for (std::string const& skinFolder : skinFolders)
  {
    std::string const data = SkinDataFolder(skinFolder);
    std::string const resolvedData = data.empty() ? "" : Canonical(data);
    if (!resolvedData.empty() && resolved != resolvedData && Within(resolved, resolvedData))
      System::CreateFolders(data.c_str());
  }
  // Links in the folder part are resolved before the comparison; the name is kept as given, so a
  // file that does not exist yet can be named.
  std::string const parent = Canonical(slash == 0 ? "/" : path.substr(0, slash));
  if (parent.empty() || !System::IsDirectory(parent.c_str()))
  {
    mRefusal = "the folder of " + Quoted(path) + " does not exist";
    return;
  }
  std::string base;
  if (grants != nullptr && grants->Holds(parent + "/" + name))
    base = parent;
  for (std::string const& skinFolder : skinFolders)
  {
    for (std::string const& allowed : {IsUserSkinFolder(Canonical(skinFolder)) ? Canonical(skinFolder) : "",
                                       Canonical(SkinDataFolder(skinFolder))})
    {
      if (base.empty() && !allowed.empty() && System::IsDirectory(allowed.c_str()) && Within(parent, allowed))
        base = allowed;
    }
  }
  if (base.empty())
  {
    mRefusal = Quoted(path) + " lies outside the skin's own folder and its data folder";
    return;
  }
  struct stat existing;
  std::string const target = parent + "/" + name;
  // lstat looks at the entry itself: a missing one passes, as the write creates it, and a link
  // passes without its target being examined.
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
  {
    mRefusal = Quoted(path) + " is not a regular file";
    return;
  }
  // O_PATH gives a descriptor that serves as a starting point for opening below it, not for
  // reading. It stays open until the destructor, so a later rename of the folder does not redirect
  // the write.
  mFolder = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (mFolder < 0)
  {
    mRefusal = "the folder " + Quoted(base) + " cannot be opened";
    return;
  }
  // With base "/s/A" and parent "/s/A/sub", name "x" gives "sub/x".
  mRelative = parent == base ? name : parent.substr(base == "/" ? 1 : base.size() + 1) + "/" + name;
}

CSkinWriteTarget::~CSkinWriteTarget()
{
  if (mFolder >= 0)
    ::close(mFolder);
}

bool CSkinWriteTarget::Write(void const* data, std::size_t size) const
{
  if (mFolder < 0 || !mRefusal.empty())
  {
    errno = EACCES;
    return false;
  }
  return System::WriteFileAtomicallyBeneath(mFolder, mRelative.c_str(), data, size);
}

} // namespace AppEngine
} // namespace Corvel
