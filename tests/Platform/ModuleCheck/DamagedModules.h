#pragma once
// Damaged copies of plug-in modules, made the same way every run (fixed seeds), for the tests of the module
// check: bits flipped or bytes changed past the first 4 KB, program headers with their types swapped, and
// one-byte changes where only the loader looks (a dynamic entry's tag, a segment's flags).

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace CorvelTest {

// The Debian plug-in of the damaged copies: one of LSP's stereo compressors (package lsp-plugins-vst).
constexpr char kDamagedModuleSource[] = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
// Eight single-bit flips from this seed move its DT_JMPREL into its code: the loader then reads symbol
// numbers from code, and where their entries land depends on the process's address layout.
constexpr unsigned kLoaderDamageSeed = 20;

inline std::string ReadModuleBytes(std::string const& path)
{
  // In one read: a sanitizer build's deliverable is hundreds of megabytes.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file.tellg();
  if (size <= 0)
    return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  file.seekg(0);
  file.read(&bytes[0], size);
  return file ? bytes : std::string();
}

inline void WriteModuleBytes(std::string const& path, std::string const& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// count single-bit flips at offsets after the first 4 KB, from seed.
inline std::string FlippedBits(std::string bytes, unsigned seed, int count)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> offset(4096, bytes.size() - 1);
  std::uniform_int_distribution<int> bit(0, 7);
  for (int i = 0; i < count; ++i) {
    const size_t at = offset(random);
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit(random)));
  }
  return bytes;
}

// count bytes set to random values at offsets after the first 4 KB, from seed.
inline std::string ChangedBytes(std::string bytes, unsigned seed, int count)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> offset(4096, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (int i = 0; i < count; ++i)
    bytes[offset(random)] = static_cast<char>(value(random));
  return bytes;
}

// The module with the types of its PT_DYNAMIC header and its last PT_LOAD header swapped; empty if it has none.
inline std::string SwappedDynamicAndLoad(std::string bytes)
{
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header)
    return std::string();
  std::memcpy(&header, bytes.data(), sizeof header);
  size_t dynamic = 0, load = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr) + offsetof(Elf64_Phdr, p_type);
    if (at + sizeof(Elf64_Word) > bytes.size())
      return std::string();
    Elf64_Word type;
    std::memcpy(&type, bytes.data() + at, sizeof type);
    if (type == PT_DYNAMIC)
      dynamic = at;
    else if (type == PT_LOAD)
      load = at;
  }
  if (dynamic == 0 || load == 0)
    return std::string();
  const Elf64_Word dynamicType = PT_DYNAMIC, loadType = PT_LOAD;
  std::memcpy(&bytes[dynamic], &loadType, sizeof loadType);
  std::memcpy(&bytes[load], &dynamicType, sizeof dynamicType);
  return bytes;
}

// The program headers of a module (empty when they do not lie in it).
inline std::vector<Elf64_Phdr> ProgramHeaders(std::string const& bytes)
{
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header)
    return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.e_phoff > bytes.size() || header.e_phnum * sizeof(Elf64_Phdr) > bytes.size() - header.e_phoff)
    return {};
  std::vector<Elf64_Phdr> headers(header.e_phnum);
  std::memcpy(headers.data(), bytes.data() + header.e_phoff, headers.size() * sizeof(Elf64_Phdr));
  return headers;
}

// The file offset of the last entry of the dynamic section with tag; 0 when there is none.
inline size_t DynamicEntryOffset(std::string const& bytes, Elf64_Sxword tag)
{
  size_t found = 0;
  for (Elf64_Phdr const& segment : ProgramHeaders(bytes))
    if (segment.p_type == PT_DYNAMIC)
      for (size_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= bytes.size(); at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        if (entry.d_tag == DT_NULL)
          break;
        if (entry.d_tag == tag)
          found = at;
      }
  return found;
}

// A change of one byte of a module.
struct SByteChange
{
  bool mFound = false;
  size_t mOffset = 0;
  char mValue = 0;
};

inline std::string Changed(std::string bytes, SByteChange const& change)
{
  if (!change.mFound)
    return std::string();
  bytes[change.mOffset] = change.mValue;
  return bytes;
}

// The tag of the module's dynamic entry tag made one the loader does not know, by its low byte; not found
// when it has no such entry.
inline SByteChange DynamicTagUnknownChange(std::string const& bytes, Elf64_Sxword tag)
{
  SByteChange change;
  change.mOffset = DynamicEntryOffset(bytes, tag);
  change.mFound = change.mOffset != 0;
  change.mValue = static_cast<char>(tag < 0x100 ? 0x7f : 0x00);  // 127, or 0x6fffff00 for a GNU tag
  return change;
}

inline std::string WithDynamicTagUnknown(std::string const& bytes, Elf64_Sxword tag)
{
  return Changed(bytes, DynamicTagUnknownChange(bytes, tag));
}

// PF_R cleared on the load segment holding the table the dynamic entry tag names (DT_NULL: the dynamic
// section); not found when there is none.
inline SByteChange TableUnreadableChange(std::string const& bytes, Elf64_Sxword tag)
{
  SByteChange change;
  uint64_t address = 0;
  std::vector<Elf64_Phdr> const headers = ProgramHeaders(bytes);
  for (Elf64_Phdr const& segment : headers)
    if (segment.p_type == PT_DYNAMIC)
      address = segment.p_vaddr;
  if (tag != DT_NULL) {
    const size_t at = DynamicEntryOffset(bytes, tag);
    if (at == 0)
      return change;
    Elf64_Dyn entry;
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    address = entry.d_un.d_ptr;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (size_t i = 0; i < headers.size(); ++i)
    if (headers[i].p_type == PT_LOAD && address >= headers[i].p_vaddr &&
        address < headers[i].p_vaddr + headers[i].p_memsz) {
      change.mFound = true;
      change.mOffset = header.e_phoff + i * sizeof(Elf64_Phdr) + offsetof(Elf64_Phdr, p_flags);
      change.mValue = static_cast<char>(bytes[change.mOffset] & ~PF_R);
      break;
    }
  return change;
}

inline std::string WithTableUnreadable(std::string const& bytes, Elf64_Sxword tag)
{
  return Changed(bytes, TableUnreadableChange(bytes, tag));
}

} // namespace CorvelTest
