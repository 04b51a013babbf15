/*
 * Provides the doubles the plug-in tests share: a property value that tracks its own lifetime, a
 * listener that counts calls, a temporary folder, a fixed package description and a stream wrapper
 * that claims to be incremental. They are independent of each other. The counters of the value are
 * static, so they add up over all instances in the program, and a test should compare them with a
 * count it took earlier or reset them. Counters that several threads may touch are atomic, and the
 * flag that forbids freeing is kept per thread.
 */
#pragma once
// Test doubles shared by the plug-in shell tests: a custom-property value that counts its live instances
// and carries a number, registered with the type registry.

#include <atomic>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Serialization/IDataStream.h"

namespace PluginTest {

class CountedValue : public virtual Corvel::DataModel::Objects::IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{3B0D5A52-8E61-4C2B-9C1A-6F2E1D0B7A11}";
  // Goes up in both constructors and down in the destructor, so a return to the earlier count
  // shows that no value was leaked.
  static inline std::atomic<int> sLive{0};
  // Set on a thread that must never free a value (the audio thread); frees there are counted.
  static inline thread_local bool sFreeForbidden = false;
  // Shared by all threads although the flag is per thread, so a test thread can read what was
  // freed on another one.
  static inline std::atomic<int> sFreedWhereForbidden{0};

  explicit CountedValue(int number = 0) : mNumber(number), mMagic(kAlive) { ++sLive; }
  // Written out because a generated copy would not raise sLive while its destructor would still
  // lower it, driving the count below the true number.
  CountedValue(CountedValue const& other) : mNumber(other.mNumber), mMagic(kAlive) { ++sLive; }
  ~CountedValue() override
  {
    if (sFreeForbidden)
      ++sFreedWhereForbidden;
    // Overwrites the mark so that IsAlive can tell a destroyed value from a live one.
    mMagic = 0;
    --sLive;
  }

  Corvel::Runtime::IDynamicObject* GetMember(char const*) override { return nullptr; }
  Corvel::Runtime::IDynamicObject* GetMember(char const*) const override { return nullptr; }
  IDynamicPropertyValue* Clone() const override { return new CountedValue(*this); }
  bool IsEqual(IDynamicPropertyValue const& other) const override
  {
    // A value of another class casts to null and is unequal; two values of this class are equal
    // when their numbers match, whichever instances they are.
    CountedValue const* value = dynamic_cast<CountedValue const*>(&other);
    return value != nullptr && value->mNumber == mNumber;
  }
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteInt("number", mNumber);
  }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    return stream.ReadInt("number", mNumber);
  }
  char const* GetClassID() const override { return kClassID; }

  int GetNumber() const { return mNumber; }
  bool IsAlive() const { return mMagic == kAlive; }

private:
  static constexpr unsigned kAlive = 0xC0FFEE11u;
  int mNumber;
  // Volatile, because a compiler may otherwise drop the destructor's last write to a member that
  // is about to disappear.
  volatile unsigned mMagic;
};

} // namespace PluginTest

#include "Corvel/Core/ICommand.h"

namespace PluginTest {

// A listener that counts its calls; does not own anything.
class CountingCommand : public Corvel::Core::ICommand
{
public:
  // The count is atomic, so the event may fire on one thread while the test reads the count on
  // another.
  void Execute() override { ++mCount; }
  int GetCount() const { return mCount.load(); }

private:
  std::atomic<int> mCount{0};
};

} // namespace PluginTest

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Corvel/Audio/DSP/IPackageInfo.h"

namespace PluginTest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-plugin-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so it needs the string's
    // writable data. It returns null on failure, which leaves the path empty.
    char* made = mkdtemp(pattern.data());
    mPath = made != nullptr ? made : "";
  }
  ~TempFolder()
  {
    std::error_code error;
    // An empty path means no folder was made, so there is nothing to remove. The overload with an
    // error code reports a failed removal without a filesystem exception, which must not leave a
    // destructor.
    if (!mPath.empty())
      std::filesystem::remove_all(mPath, error);
  }
  // Two copies would share one path, and the first to be destroyed would delete the folder under
  // the other.
  TempFolder(TempFolder const&) = delete;
  TempFolder& operator=(TempFolder const&) = delete;

  std::string const& Path() const { return mPath; }
  // path/relative
  std::string operator/(std::string const& relative) const { return mPath + "/" + relative; }
  // Creates a file (and its folders) with that content.
  void Write(std::string const& relative, std::string const& content = "") const
  {
    std::filesystem::path file(*this / relative);
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when the method returns.
    std::ofstream(file) << content;
  }
  void MakeFolder(std::string const& relative) const { std::filesystem::create_directories(*this / relative); }

private:
  std::string mPath;
};

class PackageInfo : public Corvel::Audio::Plugin::IPackageInfo
{
public:
  // Keeps the pointers and not the text, so the strings must outlive this object; literals do.
  PackageInfo(char const* manufacturer, char const* product, char const* variant)
      : mManufacturer(manufacturer), mProduct(product), mVariant(variant)
  {
  }
  char const* GetManufacturer() const override { return mManufacturer; }
  char const* GetProductName() const override { return mProduct; }
  char const* GetVariant() const override { return mVariant; }

private:
  char const* mManufacturer;
  char const* mProduct;
  char const* mVariant;
};

} // namespace PluginTest

#include "Corvel/Serialization/IDataStream.h"

namespace PluginTest {

// An incremental view of a complete stream (an undo step), children included.
class IncrementalView : public virtual Corvel::Serialization::IReadDataStream
{
public:
  // Holds a reference, so the wrapped stream must outlive the view.
  explicit IncrementalView(Corvel::Serialization::IReadDataStream const& stream) : mStream(stream) {}
  // The one answer that differs from the wrapped stream; the reads below pass straight through,
  // except that ReadObject also wraps the child.
  bool IsIncremental() const override { return true; }
  bool ReadBool(char const* n, bool& v) const override { return mStream.ReadBool(n, v); }
  bool ReadInt(char const* n, int& v) const override { return mStream.ReadInt(n, v); }
  bool ReadInt64(char const* n, std::int64_t& v) const override { return mStream.ReadInt64(n, v); }
  bool ReadFloat(char const* n, float& v) const override { return mStream.ReadFloat(n, v); }
  bool ReadDouble(char const* n, double& v) const override { return mStream.ReadDouble(n, v); }
  bool ReadString(char const* n, char*& v) const override { return mStream.ReadString(n, v); }
  bool ReadData(char const* n, unsigned char*& d, std::uint32_t& s) const override { return mStream.ReadData(n, d, s); }
  bool ReadData64(char const* n, unsigned char*& d, std::uint64_t& s) const override
  {
    return mStream.ReadData64(n, d, s);
  }
  bool ReadObject(char const* name, Corvel::Serialization::IDeSerialize& object) const override
  {
    // Without this step the wrapped stream would hand the object its own child stream, and
    // anything below the top level would see a complete stream again.
    struct Wrap : Corvel::Serialization::IDeSerialize
    {
      explicit Wrap(Corvel::Serialization::IDeSerialize& target) : mTarget(target) {}
      bool DeSerialize(Corvel::Serialization::IReadDataStream const& child) override
      {
        // Wraps the child in turn, so the answer holds at any depth. The temporary view lives
        // until this call returns, so the target must not keep a reference to it.
        return mTarget.DeSerialize(IncrementalView(child));
      }
      Corvel::Serialization::IDeSerialize& mTarget;
    } wrap(object);
    return mStream.ReadObject(name, wrap);
  }
  bool ReadDataInto(char const* n, unsigned char* b, std::uint64_t& s) const override
  {
    return mStream.ReadDataInto(n, b, s);
  }
  Corvel::Containers::IConstNamedAttributes const* GetApplicativeContext() const override
  {
    return mStream.GetApplicativeContext();
  }

private:
  Corvel::Serialization::IReadDataStream const& mStream;
};

} // namespace PluginTest
