#pragma once
// The base of the VST3 plug-in interfaces as this project declares them: basic types, result codes, 16-byte
// interface and class identifiers, the reference-counted FUnknown with its interface query, the plug-in
// base, byte streams and the plug-in factory.
//
// Identifiers are the published ones, in the non-COM byte order of this platform (each of the four
// 32-bit words most significant byte first); records keep the published x86-64 layout.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg {

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef uint8 TBool;
typedef char16_t char16;
typedef char16 TChar;
typedef char16 String128[128];
typedef char const* FIDString;
typedef int32 tresult;
typedef char TUID[16];

enum
{
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6
};

// Builds a TUID initializer from four 32-bit words, most significant byte first.
#define CORVEL_VST3_TUID(l1, l2, l3, l4)                                                                    \
  {                                                                                                         \
    static_cast<char>(((l1) >> 24) & 0xFF), static_cast<char>(((l1) >> 16) & 0xFF),                        \
        static_cast<char>(((l1) >> 8) & 0xFF), static_cast<char>((l1)&0xFF),                               \
        static_cast<char>(((l2) >> 24) & 0xFF), static_cast<char>(((l2) >> 16) & 0xFF),                    \
        static_cast<char>(((l2) >> 8) & 0xFF), static_cast<char>((l2)&0xFF),                               \
        static_cast<char>(((l3) >> 24) & 0xFF), static_cast<char>(((l3) >> 16) & 0xFF),                    \
        static_cast<char>(((l3) >> 8) & 0xFF), static_cast<char>((l3)&0xFF),                               \
        static_cast<char>(((l4) >> 24) & 0xFF), static_cast<char>(((l4) >> 16) & 0xFF),                    \
        static_cast<char>(((l4) >> 8) & 0xFF), static_cast<char>((l4)&0xFF)                                \
  }

// Declares the interface identifier of an interface class.
#define CORVEL_VST3_IID(l1, l2, l3, l4) static constexpr TUID iid = CORVEL_VST3_TUID(l1, l2, l3, l4)

// Returns whether two identifiers are the same 16 bytes.
inline bool IIDEqual(void const* a, void const* b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

// A class identifier held by value.
class FUID
{
public:
  FUID() { std::memset(mData, 0, sizeof(TUID)); }
  explicit FUID(TUID const uid) { std::memcpy(mData, uid, sizeof(TUID)); }
  FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
  {
    TUID const uid = CORVEL_VST3_TUID(l1, l2, l3, l4);
    std::memcpy(mData, uid, sizeof(TUID));
  }

  bool operator==(FUID const& other) const { return IIDEqual(mData, other.mData); }
  bool operator!=(FUID const& other) const { return !(*this == other); }
  bool IsValid() const
  {
    for (char c : mData)
      if (c != 0)
        return true;
    return false;
  }
  void toTUID(TUID result) const { std::memcpy(result, mData, sizeof(TUID)); }
  operator char const*() const { return mData; }

private:
  TUID mData;
};

class FUnknown
{
public:
  // Sets *obj to the interface _iid of this object with one reference added (kResultOk), or to null
  // (kNoInterface).
  virtual tresult queryInterface(TUID const _iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  // Drops one reference; the object deletes itself at zero. Returns the remaining count.
  virtual uint32 release() = 0;

  CORVEL_VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

class IPluginBase : public FUnknown
{
public:
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;

  CORVEL_VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

class IBStream : public FUnknown
{
public:
  enum IStreamSeekMode
  {
    kIBSeekSet = 0,
    kIBSeekCur,
    kIBSeekEnd
  };

  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
  virtual tresult seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
  virtual tresult tell(int64* pos) = 0;

  CORVEL_VST3_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

struct PFactoryInfo
{
  char vendor[64];
  char url[256];
  char email[128];
  int32 flags;
};

struct PClassInfo
{
  enum
  {
    kManyInstances = 0x7FFFFFFF
  };

  TUID cid;
  int32 cardinality;
  char category[32];
  char name[64];
};

struct PClassInfo2
{
  TUID cid;
  int32 cardinality;
  char category[32];
  char name[64];
  uint32 classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};

#if defined(__x86_64__)
static_assert(sizeof(PFactoryInfo) == 452 && sizeof(PClassInfo) == 116, "PFactoryInfo and PClassInfo");
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
                  offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2");
#endif

class IPluginFactory : public FUnknown
{
public:
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Creates an instance of class cid and sets *obj to its interface _iid.
  virtual tresult createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

  CORVEL_VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

  CORVEL_VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

// The class categories a factory reports.
constexpr char const* kVstAudioEffectClass = "Audio Module Class";
constexpr char const* kVstComponentControllerClass = "Component Controller Class";

} // namespace Steinberg
