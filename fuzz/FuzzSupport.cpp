/*
 * Drives streams and the objects read from them through as many calls as possible, mostly ignoring
 * the results. ProbeStream tries a fixed list of names as every kind of value, descends into child
 * objects through CChildProbe while depth remains, and passes each name to ProbeTypedPointers.
 * That builds objects with ReadTyped and hands them to the Exercise overload of their interface,
 * which ends in WriteOut. The round-trip helper aborts through Require, and the temporary folders
 * share one list that lives until the process exits.
 */
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"

namespace CorvelFuzz {

namespace {

using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CTypeSerializer;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IDeSerialize;
using Corvel::Serialization::IReadDataStream;
using Corvel::Serialization::ITypeSerializable;
using Corvel::Serialization::TRuntimeDeSerializer;

// Item names of the stored documents: typed pointers, lists, the memory object's own form, and plain
// values.
char const* const kNames[] = {"f",     "g",          "c",         "s",      "p",      "value", "content",
                              "Data",  "ItemsCount", "ItemName0", "Item0",  "Item1",  "type",  "isNull",
                              "name",  "version",    "min",       "max",    "values", "valuesCount",
                              "count", "0",          "1",         "params", "curves", "x"};

// The outer points are finite, but squaring one gives 1e600, which overflows a double to infinity,
// so formulas also meet infinite intermediate values.
double const kPoints[] = {-1.0e300, -1.0, 0.0, 0.25, 1.0, 3.5, 1.0e300};

// Everything that can be done with a stored object: serialize it (into XML and memory), clone it, and
// serialize the clone.
void WriteOut(ITypeSerializable const& object)
{
  // One writer serves both documents. It only points at object, which must outlive it.
  CTypeSerializer writer(&object);
  CXmlDataObject xml("Fuzz");
  xml.WriteObject("f", writer);
  // Starts as null so that the delete[] below stays valid if Print sets nothing.
  char* text = nullptr;
  xml.Print(text);
  delete[] text;
  CMemDataObject memory;
  memory.WriteObject("f", writer);
}

template <class I>
void ReadTyped(IReadDataStream const& stream, char const* name)
{
  TRuntimeDeSerializer<I> reader;
  stream.ReadObject(name, reader);
  std::unique_ptr<I> object(reader.GetObject());
  if (object)
  {
    Exercise(*object);
    // Reading again into the same object reloads it in place.
    I* target = object.get();
    // The reader gets the address of target and may change it. Only a target that differs from the
    // held object is deleted here, as the unique_ptr already deletes the held one.
    TRuntimeDeSerializer<I> inPlace(&target);
    stream.ReadObject(name, inPlace);
    if (target != object.get())
      delete target;
  }
}

// Lets ProbeStream recurse: ReadObject calls back with the child's stream, and mDepth is the
// number of levels still allowed below it.
class CChildProbe : public virtual IDeSerialize
{
public:
  explicit CChildProbe(int depth) : mDepth(depth) {}
  bool DeSerialize(IReadDataStream const& stream) override
  {
    ProbeStream(stream, mDepth);
    return true;
  }

private:
  int mDepth;
};

} // namespace

void Exercise(Corvel::Math::IFunction const& function)
{
  for (double x : kPoints)
    (void)function.Evaluate(x);
  std::unique_ptr<Corvel::Math::IFunction> clone(function.Clone());
  WriteOut(function);
  if (clone)
    WriteOut(*clone);
}

void Exercise(Corvel::Math::IBinaryFunction const& function)
{
  // Seven points on each axis give 49 evaluations, including pairs of opposite extremes.
  for (double x : kPoints)
    for (double y : kPoints)
      (void)function.Evaluate(x, y);
  std::unique_ptr<Corvel::Math::IBinaryFunction> clone(function.Clone());
  WriteOut(function);
  if (clone)
    WriteOut(*clone);
}

void Exercise(Corvel::Math::IConstant const& constant)
{
  (void)constant.GetValue();
  std::unique_ptr<Corvel::Math::IConstant> clone(constant.Clone());
  WriteOut(constant);
  if (clone)
    WriteOut(*clone);
}

void Exercise(Corvel::DataModel::Objects::IDynamicPropertyValue const& value)
{
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  if (clone)
    (void)value.IsEqual(*clone);
  WriteOut(value);
}

void ProbeTypedPointers(IReadDataStream const& stream, char const* name)
{
  // The same child is read under each interface in turn, whatever type it stores, so a mismatch
  // has to be refused by the reader.
  ReadTyped<Corvel::Math::IFunction>(stream, name);
  ReadTyped<Corvel::Math::IBinaryFunction>(stream, name);
  ReadTyped<Corvel::Math::IConstant>(stream, name);
  ReadTyped<Corvel::DataModel::Objects::IDynamicPropertyValue>(stream, name);
}

void ProbeStream(IReadDataStream const& stream, int depth)
{
  (void)stream.IsIncremental();
  (void)stream.GetApplicativeContext();
  for (char const* name : kNames)
  {
    bool b = false;
    stream.ReadBool(name, b);
    int i = 0;
    stream.ReadInt(name, i);
    std::int64_t i64 = 0;
    stream.ReadInt64(name, i64);
    float f = 0.0f;
    stream.ReadFloat(name, f);
    double d = 0.0;
    stream.ReadDouble(name, d);
    // A successful read hands over a new array, which the caller frees with delete[]; the byte
    // blocks below follow the same rule.
    char* text = nullptr;
    if (stream.ReadString(name, text))
      delete[] text;
    unsigned char* data = nullptr;
    std::uint32_t size = 0;
    if (stream.ReadData(name, data, size))
      delete[] data;
    std::uint64_t size64 = 0;
    if (stream.ReadData64(name, data, size64))
      delete[] data;
    unsigned char buffer[64];
    // Tells ReadDataInto how much fits, 64 bytes here.
    std::uint64_t room = sizeof(buffer);
    stream.ReadDataInto(name, buffer, room);
    // Bounds the recursion. With depth 2 the 26 names lead to at most 26 children and 26 * 26 =
    // 676 grandchildren, which have depth 0 and read only scalars and blocks.
    if (depth > 0)
    {
      CChildProbe child(depth - 1);
      stream.ReadObject(name, child);
      ProbeTypedPointers(stream, name);
    }
  }
}

void Require(bool condition, char const* target, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// Only printing and parsing can abort here; whether into now equals object is for the caller to
// check.
void XmlRoundTrip(Corvel::Serialization::ISerialize const& object, IDeSerialize& into, char const* target)
{
  CXmlDataObject stored("State");
  object.Serialize(stored);
  char* text = nullptr;
  Require(stored.Print(text), target, "a written state does not print");
  CXmlDataObject reparsed("State");
  const bool parsed = reparsed.Parse(text, std::strlen(text));
  delete[] text;
  Require(parsed, target, "a written state does not parse");
  into.DeSerialize(reparsed);
}

std::string MakeTemporaryFolder(char const* pattern)
{
  // The folders made, removed (when empty) as the process exits.
  struct CFolders
  {
    std::vector<std::string> mPaths;
    ~CFolders()
    {
      // rmdir refuses a folder that still has entries, so a caller must empty its folder first.
      for (std::string const& path : mPaths)
        rmdir(path.c_str());
    }
  };
  static CFolders folders;
  // mkdtemp overwrites the trailing X characters in place, so it needs a writable copy, terminator
  // included.
  std::vector<char> path(pattern, pattern + std::strlen(pattern) + 1);
  if (mkdtemp(path.data()) == nullptr)
    return std::string();
  folders.mPaths.emplace_back(path.data());
  return folders.mPaths.back();
}

} // namespace CorvelFuzz
