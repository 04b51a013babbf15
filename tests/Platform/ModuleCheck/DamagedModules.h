#pragma once
// Damaged copies of plug-in modules, made the same way every run (fixed seeds), for the tests of the module
// check: bits flipped or bytes changed past the first 4 KB, and program headers with their types swapped.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace CorvelTest {

// The Debian plug-in of the damaged copies: one of LSP's stereo compressors (package lsp-plugins-vst).
constexpr char kDamagedModuleSource[] = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
// Eight single-bit flips from this seed move its DT_JMPREL into its code: the loader then reads symbol
// numbers from code, and where their entries land depends on the process's address layout.
constexpr unsigned kLoaderDamageSeed = 20;

inline std::string ReadModuleBytes(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

} // namespace CorvelTest
