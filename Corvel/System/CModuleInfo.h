#pragma once

// Describes a module of the process (the program itself or a loaded library): its load address and
// the path of its file, found from any address inside it. Used to locate the bundle that holds the
// running code.

namespace Corvel {
namespace System {

class CModuleInfo
{
public:
  // The main executable of the process (the host application).
  CModuleInfo();
  // The module that contains address; null means the module that contains this code. An address
  // that belongs to no module describes the main executable.
  explicit CModuleInfo(void const* address);
  ~CModuleInfo();

  CModuleInfo(CModuleInfo const&) = delete;
  CModuleInfo& operator=(CModuleInfo const&) = delete;

  // The module's file path; an empty text when there is none.
  char const* GetPath() const;
  // The part of the path after its last "/" (the whole path without one); points into the path.
  char const* GetFileName() const;
  // The module's load address.
  void* GetHandle() const { return mHandle; }

private:
  void Describe(void* loadAddress);

  void* mHandle;
  char* mPath; // array-allocated, owned; null when there is none
};

} // namespace System
} // namespace Corvel
