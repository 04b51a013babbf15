#include "Platform/ModuleCheck/ElfCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "the module check knows the ELF machine code of x86-64 and AArch64 only"
#endif

// The highest address a module can be mapped below (48-bit user address space).
constexpr uint64_t kAddressLimit = uint64_t(1) << 47;
// The loader copies program headers and note segments that lie past the first bytes it reads onto its stack;
// the kernel's ELF loader takes program-header tables of at most 64 KB.
constexpr uint64_t kMaxStackCopy = 65536;

// How a relocation type is applied.
enum class ERelocation { kNone, kPlain, kRelative, kIndirect, kThreadLocal };

struct SRelocationType
{
  uint32_t mType;
  ERelocation mKind;
  uint32_t mWidth;  // bytes written
  bool mInPlt;      // allowed in DT_JMPREL
};

// The relocation types the loader applies in a shared object of this machine (copy relocations belong to
// executables).
#if defined(__x86_64__)
constexpr SRelocationType kRelocationTypes[] = {
    {R_X86_64_NONE, ERelocation::kNone, 0, false},          {R_X86_64_64, ERelocation::kPlain, 8, false},
    {R_X86_64_PC32, ERelocation::kPlain, 4, false},         {R_X86_64_GLOB_DAT, ERelocation::kPlain, 8, false},
    {R_X86_64_JUMP_SLOT, ERelocation::kPlain, 8, true},     {R_X86_64_RELATIVE, ERelocation::kRelative, 8, false},
    {R_X86_64_32, ERelocation::kPlain, 4, false},           {R_X86_64_DTPMOD64, ERelocation::kThreadLocal, 8, false},
    {R_X86_64_DTPOFF64, ERelocation::kThreadLocal, 8, false}, {R_X86_64_TPOFF64, ERelocation::kThreadLocal, 8, false},
    {R_X86_64_TLSDESC, ERelocation::kThreadLocal, 16, true}, {R_X86_64_IRELATIVE, ERelocation::kIndirect, 8, true},
    {R_X86_64_SIZE32, ERelocation::kPlain, 4, false},       {R_X86_64_SIZE64, ERelocation::kPlain, 8, false},
};
#else
constexpr SRelocationType kRelocationTypes[] = {
    {R_AARCH64_NONE, ERelocation::kNone, 0, false},
    {R_AARCH64_ABS64, ERelocation::kPlain, 8, false},
    {R_AARCH64_GLOB_DAT, ERelocation::kPlain, 8, false},
    {R_AARCH64_JUMP_SLOT, ERelocation::kPlain, 8, true},
    {R_AARCH64_RELATIVE, ERelocation::kRelative, 8, false},
    {R_AARCH64_TLS_DTPMOD, ERelocation::kThreadLocal, 8, false},
    {R_AARCH64_TLS_DTPREL, ERelocation::kThreadLocal, 8, false},
    {R_AARCH64_TLS_TPREL, ERelocation::kThreadLocal, 8, false},
    {R_AARCH64_TLSDESC, ERelocation::kThreadLocal, 16, true},
    {R_AARCH64_IRELATIVE, ERelocation::kIndirect, 8, true},
};
#endif

SRelocationType const* FindRelocationType(uint32_t type)
{
  for (SRelocationType const& known : kRelocationTypes)
    if (known.mType == type)
      return &known;
  return nullptr;
}

bool IsPowerOfTwo(uint64_t value)
{
  return value != 0 && (value & (value - 1)) == 0;
}

struct SSegment
{
  uint64_t mAddress;
  uint64_t mMemorySize;
  uint64_t mOffset;
  uint64_t mFileSize;
  uint32_t mFlags;
};

// Memory the loader reads while it relocates: no relocation may write there.
struct STable
{
  uint64_t mStart;
  uint64_t mEnd;
  char const* mName;
};

// What the last relocation of an init or fini array slot stores there.
struct SSlot
{
  bool mKnown;  // the value lies in this module
  uint64_t mValue;
};

// What a module names for the loader to find.
struct SLinks
{
  std::vector<std::string> mNeeded;
  bool mHasRunPath = false;
  std::string mRunPath;
  std::string mRPath;
};

class CElfImage
{
public:
  // The bytes in memory.
  CElfImage(unsigned char const* data, size_t size) : mData(data), mSize(size) {}
  // The bytes of the file open on fd, read in chunks as the check reaches them and kept (a module's code is
  // never read), so memory follows what is read.
  CElfImage(int fd, size_t size) : mSize(size), mFile(fd), mChunks((size + kChunk - 1) / kChunk) {}

  bool Check(std::string& problem)
  {
    bool passed = CheckHeader() && CheckProgramHeaders() && ReadDynamicSection() && CheckDynamicEntries() &&
                  CheckStrings() && CheckHashTables() && CheckRelocationTables() && CheckSymbols() &&
                  CheckVersions() && CheckRelocations() && CheckInitAndFini();
    if (mUnreadable) {
      passed = false;
      mProblem = "cannot be read";
    } else if (mOutside) {
      passed = false;
      mProblem = "is damaged or truncated (its tables lie outside the file)";
    }
    if (!passed)
      problem = mProblem;
    return passed;
  }

  // After a check that passed: the libraries it needs and its run paths (a DT_RUNPATH hides DT_RPATH).
  SLinks Links() const
  {
    SLinks links;
    for (uint64_t needed : mNeeded)
      links.mNeeded.push_back(String(needed));
    links.mHasRunPath = Has(DT_RUNPATH);
    if (links.mHasRunPath)
      links.mRunPath = String(Value(DT_RUNPATH));
    else if (Has(DT_RPATH))
      links.mRPath = String(Value(DT_RPATH));
    return links;
  }

private:
  bool Fail(std::string const& what)
  {
    mProblem = "is damaged or truncated (" + what + ")";
    return false;
  }

  // The chunk of the file at index, read when first reached (zeros past what could be read).
  unsigned char const* Chunk(uint64_t index) const
  {
    std::unique_ptr<unsigned char[]>& chunk = mChunks[index];
    if (chunk)
      return chunk.get();
    const uint64_t start = index * kChunk, length = std::min<uint64_t>(kChunk, mSize - start);
    chunk.reset(new unsigned char[length]);
    uint64_t done = 0;
    while (done < length) {
      const ssize_t count = pread(mFile, chunk.get() + done, length - done, off_t(start + done));
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0)
        break;
      done += uint64_t(count);
    }
    if (done < length) {
      std::memset(chunk.get() + done, 0, length - done);
      mUnreadable = true;
    }
    return chunk.get();
  }

  // The bytes [offset, offset + size) of the file; the caller checked that they lie in it.
  void Copy(uint64_t offset, void* out, uint64_t size) const
  {
    if (!InFile(offset, size)) {
      std::memset(out, 0, size);
      mOutside = true;
      return;
    }
    if (mFile < 0) {
      std::memcpy(out, mData + offset, size);
      return;
    }
    auto* to = static_cast<unsigned char*>(out);
    while (size > 0) {
      const uint64_t within = offset % kChunk, length = std::min(size, kChunk - within);
      std::memcpy(to, Chunk(offset / kChunk) + within, length);
      to += length;
      offset += length;
      size -= length;
    }
  }

  // A value at a file offset whose bounds the caller checked.
  template <typename T> T At(uint64_t offset) const
  {
    T value;
    // Most values lie inside one chunk read before: a module has millions of relocations.
    const uint64_t index = offset / kChunk, within = offset % kChunk;
    if (mFile >= 0 && index < mChunks.size() && mChunks[index] && within + sizeof value <= kChunk &&
        InFile(offset, sizeof value))
      std::memcpy(&value, mChunks[index].get() + within, sizeof value);
    else
      Copy(offset, &value, sizeof value);
    return value;
  }

  bool InFile(uint64_t offset, uint64_t size) const { return offset <= mSize && size <= mSize - offset; }

  // The load segment whose memory holds [address, address + size), or null.
  SSegment const* Holding(uint64_t address, uint64_t size) const
  {
    for (SSegment const& segment : mLoads)
      if (address >= segment.mAddress && address - segment.mAddress <= segment.mMemorySize &&
          size <= segment.mMemorySize - (address - segment.mAddress))
        return &segment;
    return nullptr;
  }

  // The file offset of [address, address + size) when the file bytes of a load segment hold it.
  bool FileBytes(uint64_t address, uint64_t size, uint64_t& offset) const
  {
    for (SSegment const& segment : mLoads)
      if (address >= segment.mAddress && address - segment.mAddress <= segment.mFileSize &&
          size <= segment.mFileSize - (address - segment.mAddress)) {
        offset = segment.mOffset + (address - segment.mAddress);
        return true;
      }
    return false;
  }

  // The loader reads [address, address + size) in memory: the load segment holding it is readable. name
  // follows "its".
  bool Readable(uint64_t address, uint64_t size, std::string const& name)
  {
    SSegment const* segment = Holding(address, size);
    if (segment != nullptr && (segment->mFlags & PF_R) == 0)
      return Fail("a segment that is not readable holds its " + name);
    return true;
  }

  bool IsCode(uint64_t address) const
  {
    SSegment const* segment = Holding(address, 1);
    return segment != nullptr && (segment->mFlags & PF_X) != 0;
  }

  bool Has(Elf64_Sxword tag) const { return mDynamic.count(tag) != 0; }
  uint64_t Value(Elf64_Sxword tag) const
  {
    auto found = mDynamic.find(tag);
    return found == mDynamic.end() ? 0 : found->second;
  }

  // A table of count entries of entrySize bytes at address, in the file bytes of a load segment.
  bool Table(uint64_t address, uint64_t count, uint64_t entrySize, char const* name, uint64_t& offset, bool kept = true)
  {
    if (count > mSize / entrySize || !FileBytes(address, count * entrySize, offset))
      return Fail(std::string("its ") + name + " lies outside its loaded segments");
    if (!Readable(address, count * entrySize, name))
      return false;
    if (kept)
      mTables.push_back({address, address + count * entrySize, name});
    return true;
  }

  bool CheckHeader()
  {
    if (mSize < sizeof(Elf64_Ehdr)) {
      mProblem = "is too short to be a shared object";
      return false;
    }
    mHeader = At<Elf64_Ehdr>(0);
    if (std::memcmp(mHeader.e_ident, ELFMAG, SELFMAG) != 0 || mHeader.e_ident[EI_CLASS] != ELFCLASS64 ||
        mHeader.e_ident[EI_DATA] != ELFDATA2LSB || mHeader.e_type != ET_DYN || mHeader.e_machine != kMachine) {
      mProblem = "is not a 64-bit shared object of this machine";
      return false;
    }
    if (mHeader.e_phentsize != sizeof(Elf64_Phdr) || mHeader.e_phnum == 0 ||
        !InFile(mHeader.e_phoff, uint64_t(mHeader.e_phnum) * sizeof(Elf64_Phdr)) ||
        (mHeader.e_shnum != 0 && (mHeader.e_shentsize != sizeof(Elf64_Shdr) ||
                                  !InFile(mHeader.e_shoff, uint64_t(mHeader.e_shnum) * sizeof(Elf64_Shdr)))))
      return Fail("its headers lie outside the file");
    if (uint64_t(mHeader.e_phnum) * sizeof(Elf64_Phdr) > kMaxStackCopy)
      return Fail("its program-header table is larger than 64 KB");
    return true;
  }

  // Notes of a note segment each lie inside it.
  bool CheckNotes(uint64_t offset, uint64_t size, uint64_t align, unsigned index)
  {
    if (align != 4 && align != 8)
      return true;  // the loader reads no notes from it
    uint64_t at = 0;
    while (size - at >= sizeof(Elf64_Nhdr)) {
      const Elf64_Nhdr note = At<Elf64_Nhdr>(offset + at);
      // As the loader steps: the description and the next note start aligned.
      const uint64_t description = (sizeof note + uint64_t(note.n_namesz) + align - 1) & ~(align - 1);
      const uint64_t length = (description + uint64_t(note.n_descsz) + align - 1) & ~(align - 1);
      if (length > size - at)
        return Fail("a note of segment " + std::to_string(index) + " lies outside it");
      at += length;
    }
    return true;
  }

  bool CheckProgramHeaders()
  {
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t page = pageSize > 0 ? uint64_t(pageSize) : 4096;
    std::vector<std::pair<unsigned, Elf64_Phdr>> others;
    for (Elf64_Half i = 0; i < mHeader.e_phnum; ++i) {
      const Elf64_Phdr segment = At<Elf64_Phdr>(mHeader.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr));
      const std::string name = "segment " + std::to_string(i);
      if (segment.p_type == PT_NULL)
        continue;
      if (segment.p_type > PT_TLS && (segment.p_type < PT_LOOS || segment.p_type > PT_HIPROC))
        return Fail(name + " has an unknown type");
      if (!InFile(segment.p_offset, segment.p_filesz) ||
          (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz))
        return Fail(name + " lies outside the file");
      if (segment.p_vaddr >= kAddressLimit || segment.p_memsz > kAddressLimit - segment.p_vaddr)
        return Fail(name + " lies outside the address space");
      if (segment.p_type != PT_LOAD) {
        others.emplace_back(i, segment);
        continue;
      }
      if ((segment.p_align != 0 && (!IsPowerOfTwo(segment.p_align) || segment.p_align % page != 0)) ||
          (segment.p_vaddr - segment.p_offset) % page != 0 ||
          (segment.p_align != 0 && ((segment.p_vaddr - segment.p_offset) & (segment.p_align - 1)) != 0))
        return Fail(name + " is not aligned to pages");
      if (!mLoads.empty() && segment.p_vaddr < mLoads.back().mAddress + mLoads.back().mMemorySize)
        return Fail(name + " overlaps or comes before the segment loaded before it");
      mLoads.push_back({segment.p_vaddr, segment.p_memsz, segment.p_offset, segment.p_filesz, segment.p_flags});
    }
    if (mLoads.empty())
      return Fail("it has no loaded segment");

    // The segments the loader reads lie in loaded memory.
    int dynamicCount = 0, threadLocalCount = 0;
    for (auto const& other : others) {
      const unsigned index = other.first;
      Elf64_Phdr const& segment = other.second;
      const std::string name = "segment " + std::to_string(index);
      uint64_t offset = 0;
      switch (segment.p_type) {
      case PT_DYNAMIC: {
        ++dynamicCount;
        SSegment const* holder = Holding(segment.p_vaddr, segment.p_memsz);
        if (holder == nullptr || !FileBytes(segment.p_vaddr, segment.p_filesz, offset) ||
            segment.p_filesz > segment.p_memsz)
          return Fail("its dynamic section lies outside its loaded segments");
        if ((segment.p_flags & PF_W) != 0 && (holder->mFlags & PF_W) == 0)
          return Fail("its dynamic section is marked writable in a read-only segment");
        if (!Readable(segment.p_vaddr, segment.p_memsz, "dynamic section"))
          return false;
        mDynamicAddress = segment.p_vaddr;
        mDynamicSize = segment.p_filesz;
        break;
      }
      case PT_PHDR:
        if (!FileBytes(segment.p_vaddr, uint64_t(mHeader.e_phnum) * sizeof(Elf64_Phdr), offset))
          return Fail("its program headers lie outside its loaded segments");
        if (!Readable(segment.p_vaddr, uint64_t(mHeader.e_phnum) * sizeof(Elf64_Phdr), "program headers"))
          return false;
        break;
      case PT_TLS:
        ++threadLocalCount;
        if ((segment.p_align != 0 && !IsPowerOfTwo(segment.p_align)) || segment.p_filesz > segment.p_memsz ||
            !FileBytes(segment.p_vaddr, segment.p_filesz, offset))
          return Fail("its thread-local data lies outside its loaded segments");
        if (!Readable(segment.p_vaddr, segment.p_filesz, "thread-local data"))
          return false;
        break;
      case PT_NOTE:
      case PT_GNU_PROPERTY:
        if (segment.p_filesz > kMaxStackCopy)
          return Fail(name + " is larger than 64 KB");
        // The loader reads the notes from the file and from memory.
        if (!CheckNotes(segment.p_offset, segment.p_filesz, segment.p_align, index))
          return false;
        if (!FileBytes(segment.p_vaddr, segment.p_memsz, offset))
          return Fail(name + " lies outside its loaded segments");
        if (!Readable(segment.p_vaddr, segment.p_memsz, "notes"))
          return false;
        if (!CheckNotes(offset, segment.p_memsz, segment.p_align, index))
          return false;
        break;
      case PT_GNU_RELRO:
      case PT_GNU_EH_FRAME:
        if (Holding(segment.p_vaddr, segment.p_memsz) == nullptr)
          return Fail(name + " lies outside its loaded segments");
        break;
      default:
        break;
      }
    }
    if (dynamicCount != 1)
      return Fail(dynamicCount == 0 ? "it has no dynamic section" : "it has more than one dynamic section");
    if (threadLocalCount > 1)
      return Fail("it has more than one thread-local segment");
    mThreadLocal = threadLocalCount == 1;
    return true;
  }

  bool ReadDynamicSection()
  {
    uint64_t offset = 0;
    FileBytes(mDynamicAddress, mDynamicSize, offset);
    const uint64_t count = mDynamicSize / sizeof(Elf64_Dyn);
    for (uint64_t i = 0; i < count; ++i) {
      const Elf64_Dyn entry = At<Elf64_Dyn>(offset + i * sizeof(Elf64_Dyn));
      if (entry.d_tag == DT_NULL) {
        mTables.push_back({mDynamicAddress, mDynamicAddress + (i + 1) * sizeof(Elf64_Dyn), "dynamic section"});
        return true;
      }
      switch (entry.d_tag) {
      case DT_NEEDED:
        mNeeded.push_back(entry.d_un.d_val);
        mStringOffsets.push_back(entry.d_un.d_val);
        break;
      case DT_SONAME:
      case DT_RPATH:
      case DT_RUNPATH:
      case DT_AUXILIARY:
      case DT_FILTER:
      case DT_AUDIT:
      case DT_DEPAUDIT:
      case DT_CONFIG:
        mStringOffsets.push_back(entry.d_un.d_val);
        break;
      default:
        break;
      }
      mDynamic[entry.d_tag] = entry.d_un.d_val;  // the last entry of a tag counts, as for the loader
    }
    return Fail("its dynamic section has no end");
  }

  bool CheckDynamicEntries()
  {
    if (!Has(DT_STRTAB) || !Has(DT_STRSZ) || !Has(DT_SYMTAB))
      return Fail("its dynamic section names no symbol or string table");
    if (Has(DT_SYMENT) && Value(DT_SYMENT) != sizeof(Elf64_Sym))
      return Fail("its symbol entries have the wrong size");
    if (Has(DT_RELA) && (!Has(DT_RELASZ) || Value(DT_RELAENT) != sizeof(Elf64_Rela) ||
                         Value(DT_RELASZ) % sizeof(Elf64_Rela) != 0))
      return Fail("its relocation table has the wrong size");
    // The loader reads DT_JMPREL and DT_PLTRELSZ when DT_PLTREL is there, and applies DT_JMPREL only then.
    if (Has(DT_JMPREL) != Has(DT_PLTREL) || Has(DT_JMPREL) != Has(DT_PLTRELSZ))
      return Fail("its procedure-linkage relocations lack their address, kind or size");
    if ((Has(DT_PLTREL) && Value(DT_PLTREL) != DT_RELA) ||
        (Has(DT_JMPREL) && Value(DT_PLTRELSZ) % sizeof(Elf64_Rela) != 0))
      return Fail("its procedure-linkage relocations have the wrong kind or size");
    // The loader reads an array's size wherever it finds the array, and runs no array without its address.
    if (Has(DT_INIT_ARRAY) != Has(DT_INIT_ARRAYSZ))
      return Fail(Has(DT_INIT_ARRAY) ? "its init array has no size" : "the size of its init array has no array");
    if (Has(DT_FINI_ARRAY) != Has(DT_FINI_ARRAYSZ))
      return Fail(Has(DT_FINI_ARRAY) ? "its fini array has no size" : "the size of its fini array has no array");
    // Needed and defined versions each come with their count; the loader reads symbol versions wherever
    // either is there, and symbol versions name one of them.
    if (Has(DT_VERNEED) != Has(DT_VERNEEDNUM) || Has(DT_VERDEF) != Has(DT_VERDEFNUM) ||
        Has(DT_VERSYM) != (Has(DT_VERNEED) || Has(DT_VERDEF)))
      return Fail("its symbol versions lack their tables or counts");
    if (Has(DT_RELR) && (!Has(DT_RELRSZ) || Value(DT_RELRENT) != sizeof(Elf64_Relr) ||
                         Value(DT_RELRSZ) % sizeof(Elf64_Relr) != 0))
      return Fail("its relative relocation table has the wrong size");
    mTextRelocations = Has(DT_TEXTREL) || (Value(DT_FLAGS) & DF_TEXTREL) != 0;
    if (Has(DT_PLTGOT)) {
      SSegment const* table = Holding(Value(DT_PLTGOT), 3 * sizeof(uint64_t));
      if (table == nullptr || (table->mFlags & PF_W) == 0)
        return Fail("its global offset table lies outside its writable segments");
    }
    return true;
  }

  bool CheckStrings()
  {
    mStringSize = Value(DT_STRSZ);
    if (mStringSize == 0)
      return Fail("its string table is empty");
    if (!Table(Value(DT_STRTAB), mStringSize, 1, "string table", mStrings))
      return false;
    if (At<char>(mStrings + mStringSize - 1) != 0)
      return Fail("its string table has no end");
    for (uint64_t offset : mStringOffsets)
      if (offset >= mStringSize)
        return Fail("a name in its dynamic section lies outside its string table");
    return true;
  }

  // The string at offset of the string table (which ends with a zero).
  std::string String(uint64_t offset) const
  {
    std::string text;
    const uint64_t end = mStrings + mStringSize;
    for (uint64_t at = mStrings + offset; at < end;) {
      char piece[256];
      const uint64_t length = std::min<uint64_t>(sizeof piece, end - at);
      Copy(at, piece, length);
      if (void const* const zero = std::memchr(piece, 0, length)) {
        text.append(piece, size_t(static_cast<char const*>(zero) - piece));
        break;
      }
      text.append(piece, length);
      at += length;
    }
    return text;
  }

  bool CheckHashTables()
  {
    uint64_t offset = 0;
    if (Has(DT_GNU_HASH)) {
      const uint64_t address = Value(DT_GNU_HASH);
      if (!Table(address, 4, sizeof(uint32_t), "GNU hash table", offset, false))
        return false;
      const uint64_t buckets = At<uint32_t>(offset), bias = At<uint32_t>(offset + 4),
                     maskWords = At<uint32_t>(offset + 8);
      const uint64_t headerSize = 16 + maskWords * 8 + buckets * 4;
      if (maskWords == 0)
        return Fail("its GNU hash table has no bloom filter");
      if (!Table(address, headerSize, 1, "GNU hash table", offset))
        return false;
      const uint64_t bucketOffset = offset + 16 + maskWords * 8;
      uint64_t last = 0;
      for (uint64_t i = 0; i < buckets; ++i) {
        const uint64_t start = At<uint32_t>(bucketOffset + i * 4);
        if (start != 0 && start < bias)
          return Fail("a bucket of its GNU hash table lies outside the table");
        last = std::max(last, start);
      }
      mSymbolCount = bias;
      if (last != 0) {
        // A chain ends at the entry with its low bit set; the chains of lower buckets end before.
        const uint64_t chains = address + headerSize;
        uint64_t entry = 0;
        SSegment const* segment = Holding(chains + (last - bias) * 4, 4);
        if (segment == nullptr || !FileBytes(chains + (last - bias) * 4, 4, entry))
          return Fail("a chain of its GNU hash table lies outside its loaded segments");
        const uint64_t end = segment->mOffset + segment->mFileSize;
        for (uint64_t index = last;; ++index, entry += 4) {
          if (entry + 4 > end)
            return Fail("a chain of its GNU hash table lies outside its loaded segments");
          if ((At<uint32_t>(entry) & 1) != 0) {
            mSymbolCount = index + 1;
            break;
          }
        }
        if (!Readable(chains, (mSymbolCount - bias) * 4, "GNU hash table"))
          return false;
        mTables.push_back({chains, chains + (mSymbolCount - bias) * 4, "GNU hash table"});
      }
    }
    if (Has(DT_HASH)) {
      const uint64_t address = Value(DT_HASH);
      if (!Table(address, 2, sizeof(uint32_t), "hash table", offset, false))
        return false;
      const uint64_t buckets = At<uint32_t>(offset), chains = At<uint32_t>(offset + 4);
      if (!Table(address, 2 + buckets + chains, sizeof(uint32_t), "hash table", offset))
        return false;
      // Every bucket and chain entry names a symbol of the table; each symbol is reached once (no cycle).
      std::vector<bool> reached(chains, false);
      for (uint64_t i = 0; i < buckets; ++i)
        for (uint64_t index = At<uint32_t>(offset + (2 + i) * 4); index != STN_UNDEF;
             index = At<uint32_t>(offset + (2 + buckets + index) * 4)) {
          if (index >= chains || reached[index])
            return Fail("a chain of its hash table leaves the table or loops");
          reached[index] = true;
        }
      if (!Has(DT_GNU_HASH))
        mSymbolCount = chains;
    }
    return true;
  }

  // The relocation tables; the symbol table holds the symbols of the hash tables and of the relocations.
  bool CheckRelocationTables()
  {
    uint64_t neededSymbols = 1;
    struct SList
    {
      Elf64_Sxword mAddressTag, mSizeTag;
      char const* mName;
      bool mPlt;
    } const lists[] = {{DT_RELA, DT_RELASZ, "relocation table", false},
                       {DT_JMPREL, DT_PLTRELSZ, "procedure-linkage relocation table", true}};
    for (SList const& list : lists) {
      if (!Has(list.mAddressTag))
        continue;
      const uint64_t count = Value(list.mSizeTag) / sizeof(Elf64_Rela);
      uint64_t offset = 0;
      if (!Table(Value(list.mAddressTag), count, sizeof(Elf64_Rela), list.mName, offset))
        return false;
      mRelocationLists.push_back({offset, count, list.mPlt});
      for (uint64_t i = 0; i < count; ++i)
        neededSymbols = std::max(neededSymbols, uint64_t(ELF64_R_SYM(At<Elf64_Rela>(offset + i * sizeof(Elf64_Rela)).r_info)) + 1);
    }
    if (Has(DT_RELR)) {
      uint64_t offset = 0;
      if (!Table(Value(DT_RELR), Value(DT_RELRSZ) / sizeof(Elf64_Relr), sizeof(Elf64_Relr),
                 "relative relocation table", offset))
        return false;
      mRelr = offset;
    }
    // The hash tables hold the defined symbols; undefined ones may follow them.
    mSymbolCount = std::max(mSymbolCount, neededSymbols);
    return true;
  }

  bool CheckSymbols()
  {
    if (!Table(Value(DT_SYMTAB), mSymbolCount, sizeof(Elf64_Sym), "symbol table", mSymbols))
      return false;
    for (uint64_t i = 0; i < mSymbolCount; ++i) {
      const Elf64_Sym symbol = At<Elf64_Sym>(mSymbols + i * sizeof(Elf64_Sym));
      if (symbol.st_name >= mStringSize)
        return Fail("the name of symbol " + std::to_string(i) + " lies outside its string table");
      if (ELF64_ST_TYPE(symbol.st_info) == STT_GNU_IFUNC && symbol.st_shndx != SHN_UNDEF && !IsCode(symbol.st_value))
        return Fail("the resolver of symbol " + std::to_string(i) + " is not code of the module");
    }
    return true;
  }

  bool CheckVersions()
  {
    uint64_t highest = 0;
    bool versioned = false;
    if (Has(DT_VERNEED)) {
      versioned = true;
      uint64_t address = Value(DT_VERNEED), offset = 0;
      for (uint64_t steps = 0;; ++steps) {
        if (steps > mSize || !FileBytes(address, sizeof(Elf64_Verneed), offset))
          return Fail("its needed versions lie outside its loaded segments");
        if (!Readable(address, sizeof(Elf64_Verneed), "needed versions"))
          return false;
        const Elf64_Verneed need = At<Elf64_Verneed>(offset);
        if (need.vn_version != VER_NEED_CURRENT || need.vn_file >= mStringSize)
          return Fail("its needed versions are damaged");
        const std::string file = String(need.vn_file);
        bool named = false;
        for (uint64_t needed : mNeeded)
          named = named || String(needed) == file;
        if (!named)
          return Fail("it needs versions of " + file + ", which it does not need");
        uint64_t auxiliary = address + need.vn_aux;
        for (uint64_t auxSteps = 0;; ++auxSteps) {
          uint64_t auxOffset = 0;
          if (auxSteps > mSize || !FileBytes(auxiliary, sizeof(Elf64_Vernaux), auxOffset))
            return Fail("its needed versions lie outside its loaded segments");
          if (!Readable(auxiliary, sizeof(Elf64_Vernaux), "needed versions"))
            return false;
          const Elf64_Vernaux version = At<Elf64_Vernaux>(auxOffset);
          if (version.vna_name >= mStringSize)
            return Fail("its needed versions are damaged");
          highest = std::max<uint64_t>(highest, version.vna_other & 0x7fff);
          if (version.vna_next == 0)
            break;
          auxiliary += version.vna_next;
        }
        if (need.vn_next == 0)
          break;
        address += need.vn_next;
      }
    }
    if (Has(DT_VERDEF)) {
      versioned = true;
      uint64_t address = Value(DT_VERDEF), offset = 0;
      for (uint64_t steps = 0;; ++steps) {
        if (steps > mSize || !FileBytes(address, sizeof(Elf64_Verdef), offset))
          return Fail("its defined versions lie outside its loaded segments");
        if (!Readable(address, sizeof(Elf64_Verdef), "defined versions"))
          return false;
        const Elf64_Verdef definition = At<Elf64_Verdef>(offset);
        highest = std::max<uint64_t>(highest, definition.vd_ndx & 0x7fff);
        uint64_t auxiliary = address + definition.vd_aux;
        for (uint64_t auxSteps = 0;; ++auxSteps) {
          uint64_t auxOffset = 0;
          if (auxSteps > mSize || !FileBytes(auxiliary, sizeof(Elf64_Verdaux), auxOffset))
            return Fail("its defined versions lie outside its loaded segments");
          if (!Readable(auxiliary, sizeof(Elf64_Verdaux), "defined versions"))
            return false;
          const Elf64_Verdaux name = At<Elf64_Verdaux>(auxOffset);
          if (name.vda_name >= mStringSize)
            return Fail("its defined versions are damaged");
          if (name.vda_next == 0)
            break;
          auxiliary += name.vda_next;
        }
        if (definition.vd_next == 0)
          break;
        address += definition.vd_next;
      }
    }
    if (!Has(DT_VERSYM))
      return true;
    // The loader looks each symbol's version up in a table of highest + 1 entries.
    if (!versioned || highest == 0)
      return Fail("its symbol versions name no version");
    uint64_t offset = 0;
    if (!Table(Value(DT_VERSYM), mSymbolCount, sizeof(Elf64_Half), "symbol-version table", offset))
      return false;
    for (uint64_t i = 0; i < mSymbolCount; ++i)
      if ((At<Elf64_Half>(offset + i * 2) & 0x7fff) > highest)
        return Fail("the version of symbol " + std::to_string(i) + " is not one of its versions");
    return true;
  }

  // The place of a relocation: inside a writable load segment (any, with text relocations), off the tables.
  // name() gives the relocation's name, made only for a failure (a module can have millions).
  template <typename Name> bool CheckPlace(uint64_t address, uint64_t width, Name const& name)
  {
    SSegment const* segment = Holding(address, width);
    if (segment == nullptr || ((segment->mFlags & PF_W) == 0 && !mTextRelocations))
      return Fail(name() + " writes outside its writable segments");
    for (STable const& table : mTables)
      if (address < table.mEnd && address + width > table.mStart)
        return Fail(name() + " writes into its " + table.mName);
    return true;
  }

  bool InArrays(uint64_t address) const
  {
    for (auto const& array : mArrays)
      if (address >= array.first && address < array.second)
        return true;
    return false;
  }

  bool CheckRelocations()
  {
    // The slots of the init and fini arrays, whose values the relocations give.
    struct SArray
    {
      Elf64_Sxword mAddressTag, mSizeTag;
    } const arrays[] = {{DT_INIT_ARRAY, DT_INIT_ARRAYSZ}, {DT_FINI_ARRAY, DT_FINI_ARRAYSZ}};
    for (SArray const& array : arrays) {
      if (!Has(array.mAddressTag))
        continue;
      const uint64_t address = Value(array.mAddressTag), size = Value(array.mSizeTag);
      if (size % sizeof(uint64_t) != 0 || Holding(address, size) == nullptr)
        return Fail("its init or fini array lies outside its loaded segments");
      if (!Readable(address, size, "init or fini array"))
        return false;
      mArrays.emplace_back(address, address + size);
    }

    uint64_t relativeCount = Value(DT_RELACOUNT);
    for (SRelocations const& list : mRelocationLists) {
      for (uint64_t i = 0; i < list.mCount; ++i) {
        const Elf64_Rela relocation = At<Elf64_Rela>(list.mOffset + i * sizeof(Elf64_Rela));
        const auto name = [&] {
          return "relocation " + std::to_string(i) + (list.mPlt ? " of its procedure linkage" : "");
        };
        SRelocationType const* type = FindRelocationType(uint32_t(ELF64_R_TYPE(relocation.r_info)));
        if (type == nullptr || (list.mPlt && !type->mInPlt))
          return Fail(name() + " has a type unknown here");
        // The loader applies the first DT_RELACOUNT entries as relative ones without looking at their type.
        if (!list.mPlt && relativeCount > 0) {
          --relativeCount;
          if (type->mKind != ERelocation::kRelative)
            return Fail(name() + " is counted as relative but is not");
        }
        if (type->mKind == ERelocation::kNone)
          continue;
        if (!CheckPlace(relocation.r_offset, type->mWidth, name))
          return false;
        const uint64_t symbolIndex = ELF64_R_SYM(relocation.r_info);
        const Elf64_Sym symbol = At<Elf64_Sym>(mSymbols + symbolIndex * sizeof(Elf64_Sym));
        const bool defined = symbolIndex == STN_UNDEF || symbol.st_shndx != SHN_UNDEF;
        if (type->mKind == ERelocation::kIndirect && !IsCode(uint64_t(relocation.r_addend)))
          return Fail(name() + " calls what is not code of the module");
        if (type->mKind == ERelocation::kThreadLocal && defined && !mThreadLocal)
          return Fail(name() + " names thread-local data the module does not have");
        if (InArrays(relocation.r_offset)) {
          // A symbol the loader looks up may be defined elsewhere: its value is not known here.
          if (type->mKind == ERelocation::kRelative)
            mSlots[relocation.r_offset] = {true, uint64_t(relocation.r_addend)};
          else if (symbolIndex != STN_UNDEF && ELF64_ST_BIND(symbol.st_info) == STB_LOCAL &&
                   ELF64_ST_TYPE(symbol.st_info) != STT_GNU_IFUNC && symbol.st_shndx != SHN_UNDEF &&
                   symbol.st_shndx != SHN_ABS)
            mSlots[relocation.r_offset] = {true, symbol.st_value + uint64_t(relocation.r_addend)};
          else
            mSlots[relocation.r_offset] = {false, 0};
        }
      }
    }
    if (Has(DT_RELR)) {
      const uint64_t count = Value(DT_RELRSZ) / sizeof(Elf64_Relr);
      uint64_t where = 0;
      for (uint64_t i = 0; i < count; ++i) {
        const Elf64_Relr entry = At<Elf64_Relr>(mRelr + i * sizeof(Elf64_Relr));
        const auto name = [i] { return "relative relocation " + std::to_string(i); };
        if ((entry & 1) == 0) {
          where = entry;
          if (!CheckRelrPlace(where, name))
            return false;
          where += sizeof(uint64_t);
        } else {
          for (unsigned bit = 1; bit < 64; ++bit)
            if (((entry >> bit) & 1) != 0 && !CheckRelrPlace(where + (bit - 1) * sizeof(uint64_t), name))
              return false;
          where += 63 * sizeof(uint64_t);
        }
      }
    }
    return true;
  }

  template <typename Name> bool CheckRelrPlace(uint64_t address, Name const& name)
  {
    if (!CheckPlace(address, sizeof(uint64_t), name))
      return false;
    // The value in the file, moved by the load address; the relocation tables applied after overwrite it.
    uint64_t offset = 0;
    if (InArrays(address) && mSlots.count(address) == 0)
      mSlots[address] = {true, FileBytes(address, sizeof(uint64_t), offset) ? At<uint64_t>(offset) : 0};
    return true;
  }

  bool CheckInitAndFini()
  {
    if ((Has(DT_INIT) && !IsCode(Value(DT_INIT))) || (Has(DT_FINI) && !IsCode(Value(DT_FINI))))
      return Fail("its init or fini function is not code of the module");
    for (auto const& array : mArrays)
      for (uint64_t slot = array.first; slot < array.second; slot += sizeof(uint64_t)) {
        auto found = mSlots.find(slot);
        if (found == mSlots.end() || (found->second.mKnown && !IsCode(found->second.mValue)))
          return Fail("an entry of its init or fini array is not code of the module");
      }
    return true;
  }

  struct SRelocations
  {
    uint64_t mOffset;
    uint64_t mCount;
    bool mPlt;
  };

  static constexpr uint64_t kChunk = 65536;
  unsigned char const* mData = nullptr;
  uint64_t mSize;
  int mFile = -1;
  mutable std::vector<std::unique_ptr<unsigned char[]>> mChunks;  // those read from mFile
  mutable bool mUnreadable = false;
  mutable bool mOutside = false;  // a read past the file's end
  std::string mProblem;
  Elf64_Ehdr mHeader{};
  std::vector<SSegment> mLoads;
  bool mThreadLocal = false;
  uint64_t mDynamicAddress = 0;
  uint64_t mDynamicSize = 0;
  std::map<Elf64_Sxword, uint64_t> mDynamic;
  std::vector<uint64_t> mNeeded;
  std::vector<uint64_t> mStringOffsets;
  std::vector<STable> mTables;
  bool mTextRelocations = false;
  uint64_t mStrings = 0;
  uint64_t mStringSize = 0;
  uint64_t mSymbols = 0;
  uint64_t mSymbolCount = 0;
  std::vector<SRelocations> mRelocationLists;
  uint64_t mRelr = 0;
  std::vector<std::pair<uint64_t, uint64_t>> mArrays;
  std::map<uint64_t, SSlot> mSlots;
};

// No plug-in module comes near this size; the check refuses a larger file before reading it.
constexpr uint64_t kMaxModuleSize = uint64_t(2) << 30;
constexpr char kTooLarge[] = "is larger than 2 GB, more than any plug-in module";

// A folder of a run path: mOwn when the module names it through $ORIGIN, its own folder.
struct SSearchFolder
{
  std::string mPath;
  bool mOwn;
};

bool IsNameCharacter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// text with $ORIGIN and ${ORIGIN} replaced by origin; own tells whether it held one. False when it names
// $LIB or $PLATFORM, whose expansion is the loader's own.
bool ExpandOrigin(std::string const& text, std::string const& origin, std::string& expanded, bool& own)
{
  expanded.clear();
  own = false;
  for (size_t at = 0; at < text.size();) {
    if (text[at] != '$') {
      expanded += text[at++];
      continue;
    }
    const bool braced = at + 1 < text.size() && text[at + 1] == '{';
    const size_t start = at + (braced ? 2 : 1);
    size_t end = start;
    while (end < text.size() && IsNameCharacter(text[end]))
      ++end;
    const std::string name = text.substr(start, end - start);
    if (braced && (end >= text.size() || text[end] != '}')) {
      expanded += text[at++];
      continue;
    }
    if (name == "LIB" || name == "PLATFORM")
      return false;
    if (name != "ORIGIN") {
      expanded += text[at++];
      continue;
    }
    expanded += origin;
    own = true;
    at = end + (braced ? 1 : 0);
  }
  return true;
}

// The folders of a run path (entries separated by colons; an empty entry is the current folder).
std::vector<SSearchFolder> SearchFolders(std::string const& list, std::string const& origin)
{
  std::vector<SSearchFolder> folders;
  if (list.empty())
    return folders;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(list.find(':', start), list.size());
    std::string folder;
    bool own = false;
    if (ExpandOrigin(list.substr(start, end - start), origin, folder, own))
      folders.push_back({folder.empty() ? std::string(".") : folder, own});
    if (end == list.size())
      break;
    start = end + 1;
  }
  return folders;
}

using FileIdentity = std::pair<dev_t, ino_t>;

bool CheckFile(int fd, std::string const& origin, std::vector<SSearchFolder> const& inherited,
               std::set<FileIdentity>& checked, std::string& problem);

// One library a module needs, found as the loader finds it: the first folder of its run paths that holds
// the name. A library found in a folder the module names through $ORIGIN is checked (with the libraries it
// brings in turn); one found elsewhere is the system's.
bool CheckNeeded(std::string const& name, std::vector<SSearchFolder> const& folders,
                 std::vector<SSearchFolder> const& inherited, std::set<FileIdentity>& checked, std::string& problem)
{
  // Past the last folder of the module's own, none holds a library it brings.
  size_t searched = folders.size();
  while (searched > 0 && !folders[searched - 1].mOwn)
    --searched;
  for (SSearchFolder const& folder : std::vector<SSearchFolder>(folders.begin(), folders.begin() + long(searched))) {
    std::string path = folder.mPath;
    while (path.size() > 1 && path.back() == '/')
      path.pop_back();
    path += (path == "/" ? "" : "/") + name;
    // Not blocking on a FIFO or device; only a regular file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      continue;
    }
    bool passed = true;
    if (folder.mOwn && !S_ISREG(info.st_mode)) {
      problem = "brings the library " + path + ", which is not a file";
      passed = false;
    } else if (folder.mOwn && checked.insert({info.st_dev, info.st_ino}).second) {
      std::string libraryProblem;
      passed = CheckFile(fd, FolderOf(path), inherited, checked, libraryProblem);
      if (!passed)
        problem = "brings the library " + path + ", which " + libraryProblem;
    }
    close(fd);
    return passed;
  }
  return true;
}

// The file open on fd, then each library it brings through $ORIGIN. origin is its folder as the loader
// names it; inherited the DT_RPATH folders of the objects that brought it in (nearest first).
bool CheckFile(int fd, std::string const& origin, std::vector<SSearchFolder> const& inherited,
               std::set<FileIdentity>& checked, std::string& problem)
{
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    problem = "is not a file";
    return false;
  }
  if (uint64_t(info.st_size) > kMaxModuleSize) {
    problem = kTooLarge;
    return false;
  }
  checked.insert({info.st_dev, info.st_ino});
  SLinks links;
  {
    CElfImage image(fd, static_cast<size_t>(info.st_size));
    if (!image.Check(problem))
      return false;
    links = image.Links();
  }
  // As the loader searches: DT_RPATH of this object and of those that brought it in (without a DT_RUNPATH),
  // then DT_RUNPATH; a name with a slash is a path ($ORIGIN expanded).
  std::vector<SSearchFolder> passedOn = SearchFolders(links.mRPath, origin);
  passedOn.insert(passedOn.end(), inherited.begin(), inherited.end());
  std::vector<SSearchFolder> folders = links.mHasRunPath ? std::vector<SSearchFolder>() : passedOn;
  for (SSearchFolder const& folder : SearchFolders(links.mRunPath, origin))
    folders.push_back(folder);
  for (std::string const& name : links.mNeeded) {
    if (name.find('/') == std::string::npos) {
      if (!CheckNeeded(name, folders, passedOn, checked, problem))
        return false;
      continue;
    }
    std::string path;
    bool ownPath = false;
    if (ExpandOrigin(name, origin, path, ownPath) && ownPath &&
        !CheckNeeded(path.substr(path.rfind('/') + 1), {{FolderOf(path), true}}, passedOn, checked, problem))
      return false;
  }
  return true;
}

} // namespace

std::string FolderOf(std::string const& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool CheckElfImage(unsigned char const* data, std::size_t size, std::string& problem)
{
  if (uint64_t(size) > kMaxModuleSize) {
    problem = kTooLarge;
    return false;
  }
  return CElfImage(data, size).Check(problem);
}

bool CheckElfDescriptor(int fd, std::string& problem, std::string const& path)
{
  // $ORIGIN is the folder of the path the module is loaded by, made absolute as the loader makes it.
  std::string loaded = path;
  if (loaded.empty()) {
    char link[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
    if (length > 0 && size_t(length) < sizeof link)
      loaded.assign(link, size_t(length));
  } else if (loaded[0] != '/') {
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) != nullptr)
      loaded = std::string(folder) + "/" + loaded;
  }
  std::set<FileIdentity> checked;
  return CheckFile(fd, FolderOf(loaded), {}, checked, problem);
}

} // namespace Platform
