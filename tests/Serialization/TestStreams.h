/*
 * Wraps a read stream so that reads still go to the wrapped stream while one thing is changed or
 * observed: the incremental flag, or the number of reads. Nested objects keep the wrapper because
 * ReadObject passes down an adapter in place of the caller's object. When the wrapped stream hands
 * the adapter a child stream, the adapter puts a new view around it and passes that view to the
 * real object. Views and adapters hold references, and those made for a child live on the stack
 * for one call, so a reader must not keep the stream it is given.
 */
#pragma once
// Test stand-ins for incremental streams (undo steps): a read view that reports IsIncremental and hands out
// incremental views of its children too, over any data object.

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {
namespace Testing {

// Hands an incremental view of the stream it is given to object.
class CIncrementalChild : public virtual IDeSerialize
{
public:
  explicit CIncrementalChild(IDeSerialize& object) : mObject(object) {}
  // Defined below CIncrementalView, because the body creates a view and needs the complete type.
  bool DeSerialize(IReadDataStream const& stream) override;

private:
  IDeSerialize& mObject;
};

class CIncrementalView : public virtual IReadDataStream
{
public:
  explicit CIncrementalView(IReadDataStream const& stream) : mStream(stream) {}

  using IReadDataStream::ReadData;

  // True whatever the wrapped stream reports. A reader that returns "read ||
  // stream.IsIncremental()", as TTestValueShape does, therefore succeeds even when its item is
  // missing.
  bool IsIncremental() const override { return true; }
  bool ReadBool(char const* name, bool& value) const override { return mStream.ReadBool(name, value); }
  bool ReadInt(char const* name, int& value) const override { return mStream.ReadInt(name, value); }
  bool ReadInt64(char const* name, std::int64_t& value) const override { return mStream.ReadInt64(name, value); }
  bool ReadFloat(char const* name, float& value) const override { return mStream.ReadFloat(name, value); }
  bool ReadDouble(char const* name, double& value) const override { return mStream.ReadDouble(name, value); }
  bool ReadString(char const* name, char*& text) const override { return mStream.ReadString(name, text); }
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override
  {
    return mStream.ReadData(name, data, size);
  }
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override
  {
    return mStream.ReadData64(name, data, size);
  }
  bool ReadObject(char const* name, IDeSerialize& object) const override
  {
    // The object's own result travels back through the adapter to the wrapped stream, which
    // decides what ReadObject returns.
    CIncrementalChild child(object);
    return mStream.ReadObject(name, child);
  }
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override
  {
    return mStream.ReadDataInto(name, buffer, size);
  }
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override
  {
    return mStream.GetApplicativeContext();
  }

private:
  IReadDataStream const& mStream;
};

// Must be inline, since a function defined in a header outside its class would otherwise be
// defined again in each source file that includes it.
inline bool CIncrementalChild::DeSerialize(IReadDataStream const& stream)
{
  CIncrementalView view(stream);
  return mObject.DeSerialize(view);
}

// A read view that counts every read made through it and through the views of its children, so that a
// test can bound the work a reader does. It is complete or incremental as the stream it wraps.
class CCountingView : public virtual IReadDataStream
{
public:
  // The counter belongs to the caller and is not reset here, so it adds up over several views and
  // must outlive them.
  CCountingView(IReadDataStream const& stream, long& reads) : mStream(stream), mReads(reads) {}

  using IReadDataStream::ReadData;

  bool IsIncremental() const override { return mStream.IsIncremental(); }
  bool ReadBool(char const* name, bool& value) const override { return Count(mStream.ReadBool(name, value)); }
  bool ReadInt(char const* name, int& value) const override { return Count(mStream.ReadInt(name, value)); }
  bool ReadInt64(char const* name, std::int64_t& value) const override
  {
    return Count(mStream.ReadInt64(name, value));
  }
  bool ReadFloat(char const* name, float& value) const override { return Count(mStream.ReadFloat(name, value)); }
  bool ReadDouble(char const* name, double& value) const override
  {
    return Count(mStream.ReadDouble(name, value));
  }
  bool ReadString(char const* name, char*& text) const override { return Count(mStream.ReadString(name, text)); }
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override
  {
    return Count(mStream.ReadData(name, data, size));
  }
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override
  {
    return Count(mStream.ReadData64(name, data, size));
  }
  bool ReadObject(char const* name, IDeSerialize& object) const override
  {
    // The child view shares this counter. An object that reads two doubles adds 2 while it loads
    // and 1 more for the ReadObject call itself, 3 in total.
    CChild child(object, mReads);
    return Count(mStream.ReadObject(name, child));
  }
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override
  {
    return Count(mStream.ReadDataInto(name, buffer, size));
  }
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override
  {
    return mStream.GetApplicativeContext();
  }

private:
  class CChild : public virtual IDeSerialize
  {
  public:
    CChild(IDeSerialize& object, long& reads) : mObject(object), mReads(reads) {}
    bool DeSerialize(IReadDataStream const& stream) override
    {
      CCountingView view(stream, mReads);
      return mObject.DeSerialize(view);
    }

  private:
    IDeSerialize& mObject;
    long& mReads;
  };

  // Runs after the wrapped read has finished and counts failed reads as well as successful ones.
  // It can be const because mReads is a reference to a counter outside the view.
  bool Count(bool result) const
  {
    ++mReads;
    return result;
  }

  IReadDataStream const& mStream;
  long& mReads;
};

} // namespace Testing
} // namespace Serialization
} // namespace Corvel
