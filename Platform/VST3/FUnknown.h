#pragma once
// The base of the VST3 plug-in interfaces as this project declares them: basic types, result codes, 16-byte
// interface and class identifiers, the reference-counted FUnknown with its interface query, the plug-in
// base, byte streams and the plug-in factory.
//
// Identifiers are this project's own values: plug-ins built against these declarations share them.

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

  CORVEL_VST3_IID(0x5C3A7E10, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IPluginBase : public FUnknown
{
public:
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;

  CORVEL_VST3_IID(0x5C3A7E11, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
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

  CORVEL_VST3_IID(0x5C3A7E12, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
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

class IPluginFactory : public FUnknown
{
public:
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Creates an instance of class cid and sets *obj to its interface _iid.
  virtual tresult createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

  CORVEL_VST3_IID(0x5C3A7E13, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

  CORVEL_VST3_IID(0x5C3A7E14, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

// The class categories a factory reports.
constexpr char const* kVstAudioEffectClass = "Audio Module Class";
constexpr char const* kVstComponentControllerClass = "Component Controller Class";

} // namespace Steinberg
