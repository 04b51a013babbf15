#pragma once
// Helpers of the function library tests: saving and loading typed pointers the way owners of function
// objects do, comparing two functions on a grid of arguments, a function that counts its live copies
// (to see what an owner deletes), and CIncrementalView, a read stream that presents another stream as an
// incremental one (an undo step that carries only the items that changed).

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"

namespace CorvelTest {

using Corvel::Math::IBinaryFunction;
using Corvel::Math::IConstant;
using Corvel::Math::IFunction;
using Corvel::Serialization::IDeSerialize;
using Corvel::Serialization::IReadDataStream;
using Corvel::Serialization::IWriteDataStream;

// Presents source, and every child object read through it, as an incremental stream.
class CIncrementalView : public virtual IReadDataStream
{
public:
  explicit CIncrementalView(IReadDataStream const& source) : mSource(source) {}
  ~CIncrementalView() override {}

  using IReadDataStream::ReadData;
  bool IsIncremental() const override { return true; }
  bool ReadBool(char const* name, bool& value) const override { return mSource.ReadBool(name, value); }
  bool ReadInt(char const* name, int& value) const override { return mSource.ReadInt(name, value); }
  bool ReadInt64(char const* name, std::int64_t& value) const override { return mSource.ReadInt64(name, value); }
  bool ReadFloat(char const* name, float& value) const override { return mSource.ReadFloat(name, value); }
  bool ReadDouble(char const* name, double& value) const override { return mSource.ReadDouble(name, value); }
  bool ReadString(char const* name, char*& text) const override { return mSource.ReadString(name, text); }
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override
  {
    return mSource.ReadData(name, data, size);
  }
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override
  {
    return mSource.ReadData64(name, data, size);
  }
  bool ReadObject(char const* name, IDeSerialize& object) const override
  {
    CChild child(object);
    return mSource.ReadObject(name, child);
  }
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override
  {
    return mSource.ReadDataInto(name, buffer, size);
  }
  Corvel::Containers::IConstNamedAttributes const* GetApplicativeContext() const override
  {
    return mSource.GetApplicativeContext();
  }

private:
  class CChild : public virtual IDeSerialize
  {
  public:
    explicit CChild(IDeSerialize& object) : mObject(object) {}
    ~CChild() override {}
    bool DeSerialize(IReadDataStream const& stream) override
    {
      CIncrementalView view(stream);
      return mObject.DeSerialize(view);
    }

  private:
    IDeSerialize& mObject;
  };

  IReadDataStream const& mSource;
};

// A write stream that records the names written and fails the writes of one name (to see that an object
// attempts every write). Child objects are not stored.
class CRecordingWriteStream : public virtual IWriteDataStream
{
public:
  explicit CRecordingWriteStream(char const* failingName = nullptr) : mFailingName(failingName) {}
  ~CRecordingWriteStream() override {}

  bool WriteBool(char const* name, bool const&) override { return Record(name); }
  bool WriteInt(char const* name, int const&) override { return Record(name); }
  bool WriteInt64(char const* name, std::int64_t const&) override { return Record(name); }
  bool WriteFloat(char const* name, float const&) override { return Record(name); }
  bool WriteDouble(char const* name, double const&) override { return Record(name); }
  bool WriteString(char const* name, char const*) override { return Record(name); }
  bool WriteData(char const* name, void const*, std::uint64_t) override { return Record(name); }
  bool WriteObject(char const* name, Corvel::Serialization::ISerialize const&) override { return Record(name); }
  Corvel::Containers::IConstNamedAttributes const* GetApplicativeContext() const override { return nullptr; }

  std::string const& GetNames() const { return mNames; }

private:
  bool Record(char const* name)
  {
    mNames += name;
    mNames += ";";
    return mFailingName == nullptr || std::string(mFailingName) != name;
  }

  char const* mFailingName;
  std::string mNames;
};

// An ISerialize that runs a callable on the stream: builds hand-made stored data in tests.
template <class F>
class TLambdaWriter : public virtual Corvel::Serialization::ISerialize
{
public:
  explicit TLambdaWriter(F function) : mFunction(function) {}
  ~TLambdaWriter() override {}
  bool Serialize(IWriteDataStream& stream) const override { return mFunction(stream); }

private:
  F mFunction;
};

template <class F>
TLambdaWriter<F> MakeWriter(F function)
{
  return TLambdaWriter<F>(function);
}

// An IDeSerialize that runs a callable on the stream: inspects stored children in tests.
template <class F>
class TLambdaReader : public virtual IDeSerialize
{
public:
  explicit TLambdaReader(F function) : mFunction(function) {}
  ~TLambdaReader() override {}
  bool DeSerialize(IReadDataStream const& stream) override { return mFunction(stream); }

private:
  F mFunction;
};

template <class F>
TLambdaReader<F> MakeReader(F function)
{
  return TLambdaReader<F>(function);
}

// The name of the content child of a typed pointer of that class.
inline std::string ContentName(char const* classID)
{
  Corvel::Core::CCharString name;
  Corvel::Serialization::CTypeSerializer::GetContentName(classID, name);
  return std::string(name.GetText());
}

// Writes a typed pointer by hand: "isNull" false, "type" only when withType, and the content child.
template <class F>
bool WriteTypedByHand(IWriteDataStream& stream, char const* name, char const* classID, bool withType, F content)
{
  return stream.WriteObject(name, MakeWriter([=](IWriteDataStream& typed) {
    bool ok = typed.WriteBool("isNull", false);
    if (withType)
      ok = typed.WriteString("type", classID) && ok;
    return typed.WriteObject(ContentName(classID).c_str(), MakeWriter(content)) && ok;
  }));
}

// Writes the typed pointer name as null.
inline bool WriteNullTyped(IWriteDataStream& stream, char const* name)
{
  return stream.WriteObject(name, MakeWriter([](IWriteDataStream& typed) { return typed.WriteBool("isNull", true); }));
}

// Writes object as the typed pointer item name, as every owner of a function object stores it.
inline bool WriteTyped(IWriteDataStream& stream, char const* name, Corvel::Serialization::ITypeSerializable const* object)
{
  return stream.WriteObject(name, Corvel::Serialization::CTypeSerializer(object));
}

// Reads the typed pointer item name into a new object made through the type registry (null on failure).
template <class I>
I* ReadTyped(IReadDataStream const& stream, char const* name)
{
  I* object = nullptr;
  Corvel::Serialization::TRuntimeDeSerializer<I> reader(&object);
  if (!stream.ReadObject(name, reader))
  {
    delete object;
    return nullptr;
  }
  return object;
}

// The arguments the persistence tests compare functions on.
inline double const* GridValues(int& count)
{
  static const double kValues[] = {-3.0, -1.25, -0.5, 0.0, 0.1, 0.5, 0.75, 1.0, 2.0, 7.5};
  count = static_cast<int>(sizeof(kValues) / sizeof(kValues[0]));
  return kValues;
}

// Both give the same value (not-a-numbers included) at every grid point.
inline void ExpectSameOnGrid(IFunction const& expected, IFunction const& actual, char const* label)
{
  int count = 0;
  double const* grid = GridValues(count);
  for (int i = 0; i < count; ++i)
  {
    const double e = expected.Evaluate(grid[i]);
    const double a = actual.Evaluate(grid[i]);
    if (std::isnan(e))
      EXPECT_TRUE(std::isnan(a)) << label << " at x = " << grid[i];
    else
      EXPECT_EQ(e, a) << label << " at x = " << grid[i];
  }
}

inline void ExpectSameOnGrid(IBinaryFunction const& expected, IBinaryFunction const& actual, char const* label)
{
  int count = 0;
  double const* grid = GridValues(count);
  for (int i = 0; i < count; ++i)
  {
    for (int j = 0; j < count; ++j)
    {
      const double e = expected.Evaluate(grid[i], grid[j]);
      const double a = actual.Evaluate(grid[i], grid[j]);
      if (std::isnan(e))
        EXPECT_TRUE(std::isnan(a)) << label << " at (" << grid[i] << ", " << grid[j] << ")";
      else
        EXPECT_EQ(e, a) << label << " at (" << grid[i] << ", " << grid[j] << ")";
    }
  }
}

// A function of one variable, f(x) = x * factor, that counts its live objects. Not registered: it is
// only held, cloned and deleted, never loaded.
class CCountedFunction : public virtual IFunction
{
public:
  static int sLive;

  explicit CCountedFunction(double factor = 1.0) : mFactor(factor) { ++sLive; }
  ~CCountedFunction() override { --sLive; }

  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("factor", mFactor); }
  char const* GetClassID() const override { return "{00000000-0000-0000-0000-00000000C0DE}"; }
  double Evaluate(double x) const override { return x * mFactor; }
  IFunction* Clone() const override { return new CCountedFunction(mFactor); }
  bool DeSerialize(IReadDataStream const& stream) override { return stream.ReadDouble("factor", mFactor); }

private:
  double mFactor;
};

inline int CCountedFunction::sLive = 0;

} // namespace CorvelTest
