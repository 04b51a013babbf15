#pragma once
// The ELF check of a plug-in module: everything the dynamic loader reads from the file before the module's
// first instruction runs is checked in the file's bytes, so that a damaged module is refused instead of
// faulting inside dlopen (where damaged data lands depends on the process's address layout, so only the
// bytes can decide):
// - the ELF header and the program headers: known types, load segments aligned, ascending and not
//   overlapping, file ranges inside the file, the segments the loader reads (dynamic, program headers,
//   notes, TLS image, RELRO, unwind table) inside a load segment;
// - the dynamic section, ended inside its segment, and the tables it names inside the load segments: string
//   table (every string offset inside it), symbol table, GNU and SysV hash tables (buckets and chains inside
//   their table), symbol-version tables (every index in range, every needed file a needed library);
// - every relocation of DT_RELA, DT_JMPREL and DT_RELR: a type known for this machine, its place inside a
//   writable load segment (any load segment when the module declares text relocations) and off the tables
//   above, its symbol inside the table; an IFUNC resolver in executable code;
// - DT_INIT, DT_FINI and every slot of the init and fini arrays: executable code of the module;
// - the entries the loader reads together: each init and fini array with its size, DT_JMPREL with DT_PLTREL
//   and DT_PLTRELSZ, needed and defined versions with their counts; every table the loader reads in memory
//   in a readable segment;
// - each library the module brings with it (DT_NEEDED found in a folder its run path names through $ORIGIN),
//   the same way, with the libraries that one brings.
// A file larger than 2 GB is refused unread. The file is read in chunks as the check reaches them.
// What this cannot see: damaged code or data that neither the loader nor the module check program's calls
// reach can still fault when the host runs it.

#include <cstddef>
#include <string>

namespace Platform {

// Checks the bytes of a module file. False with the fault in problem, worded to follow "the module "
// ("is damaged or truncated (...)").
bool CheckElfImage(unsigned char const* data, std::size_t size, std::string& problem);
// The same for the regular file open on descriptor fd, and for the libraries it brings: only the parts the
// check reaches are read (pread). path is the module's path as it is loaded ($ORIGIN is its folder); empty:
// the path of the file open on fd.
bool CheckElfDescriptor(int fd, std::string& problem, std::string const& path = std::string());
// The folder part of path ("." for a bare name).
std::string FolderOf(std::string const& path);

} // namespace Platform
