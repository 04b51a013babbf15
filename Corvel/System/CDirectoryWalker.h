#pragma once

// CDirectoryWalker lists the names of the entries of one folder, in the order the platform lists
// them ("." and ".." included), as a value iterator.

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Core/CCharString.h"

struct dirent;

namespace Corvel {
namespace System {

class CDirectoryWalker : public virtual Containers::IConstValueIterator<char const*>
{
public:
  // Stores the folder path; nothing is opened until First.
  explicit CDirectoryWalker(char const* folderPath);
  ~CDirectoryWalker() override;

  CDirectoryWalker(CDirectoryWalker const&) = delete;
  CDirectoryWalker& operator=(CDirectoryWalker const&) = delete;

  // True while no folder is open: before First, after the last entry, after Stop, or when the
  // folder could not be opened.
  bool IsDone() const override;
  // Closes the folder and forgets the entry.
  void Stop() override;
  // (Re)opens the folder and reads its first entry; stays done when the folder cannot be opened.
  void First() override;
  // Reads the next entry; after the last one the folder is closed.
  void Next() override;
  // The current entry's name; null when there is none.
  char const* GetValue() const override;
  // True when the current entry is a folder, by the entry type the listing reports (no further
  // status query); false when there is no entry or the listing does not know the type.
  virtual bool IsDirectory() const;

private:
  void* mDirectory;  // the open folder (a DIR), null when none
  dirent* mEntry;    // the current entry, null when none
  Core::CCharString mPath;
};

} // namespace System
} // namespace Corvel
