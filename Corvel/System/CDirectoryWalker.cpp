/*
 * Wraps opendir, readdir and closedir as an iterator, with the open folder itself marking that the
 * walk is running. First reopens the folder and hands over to Next, which calls Stop when no entry
 * is left.
 */
#include "Corvel/System/CDirectoryWalker.h"

#include <dirent.h>

namespace Corvel {
namespace System {

CDirectoryWalker::CDirectoryWalker(char const* folderPath)
  : mDirectory(nullptr)
  , mEntry(nullptr)
  , mPath(folderPath)
{
}

CDirectoryWalker::~CDirectoryWalker()
{
  Stop();
}

bool CDirectoryWalker::IsDone() const
{
  return mDirectory == nullptr;
}

void CDirectoryWalker::Stop()
{
  if (mDirectory != nullptr)
    closedir(static_cast<DIR*>(mDirectory));
  mDirectory = nullptr;
  mEntry = nullptr;
}

void CDirectoryWalker::First()
{
  Stop();
  mDirectory = opendir(mPath.GetText());
  Next();
}

void CDirectoryWalker::Next()
{
  if (mDirectory == nullptr)
    return;
  mEntry = readdir(static_cast<DIR*>(mDirectory));
  // readdir gives null both at the end and on an error, so either ends the walk.
  if (mEntry == nullptr)
    Stop();
}

char const* CDirectoryWalker::GetValue() const
{
  // The name lies in the folder stream's own entry, so Next and Stop invalidate it.
  return mEntry != nullptr ? mEntry->d_name : nullptr;
}

bool CDirectoryWalker::IsDirectory() const
{
#if defined(_DIRENT_HAVE_D_TYPE) || defined(__APPLE__)
  // A symbolic link to a folder reports DT_LNK, hence false.
  return mEntry != nullptr && mEntry->d_type == DT_DIR;
#else
  return false;
#endif
}

} // namespace System
} // namespace Corvel
