#pragma once
// The host-side objects a VST3 host hands to plug-ins: the event list and parameter changes of a process
// call, a memory stream for state, and the host application object. Each is reference-counted (one
// reference held by its creator; release deletes at zero) and answers only the interfaces it implements.
//
// The event list and the parameter changes allocate at construction and never while a block is processed:
// the event list holds at most its capacity, the parameter changes at most their queue count, and each
// queue keeps one point per sample offset (a second point at the same offset replaces the value).

#include <atomic>
#include <vector>

#include "Platform/VST3/IEditController.h"

namespace Steinberg {

// Implements queryInterface for one interface I (and FUnknown) and an atomic count.
template <class I>
class TRefCounted : public I
{
public:
  tresult queryInterface(TUID const _iid, void** obj) override
  {
    if (IIDEqual(_iid, I::iid) || IIDEqual(_iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<I*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 addRef() override { return ++mRefCount; }
  uint32 release() override
  {
    const uint32 count = --mRefCount;
    if (count == 0)
      delete this;
    return count;
  }

protected:
  virtual ~TRefCounted() {}

private:
  std::atomic<uint32> mRefCount{1};
};

class MemoryStream : public TRefCounted<IBStream>
{
public:
  MemoryStream() : mPosition(0) {}

  tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
  tresult seek(int64 pos, int32 mode, int64* result = nullptr) override;
  tresult tell(int64* pos) override;

  char const* getData() const { return mData.data(); }
  int64 getSize() const { return static_cast<int64>(mData.size()); }

private:
  std::vector<char> mData;
  int64 mPosition;
};

namespace Vst {

class EventList : public TRefCounted<IEventList>
{
public:
  explicit EventList(int32 capacity = 2048);

  int32 getEventCount() override { return mCount; }
  tresult getEvent(int32 index, Event& e) override;
  // kResultFalse when the list is full.
  tresult addEvent(Event& e) override;

  void clear() { mCount = 0; }
  int32 getCapacity() const { return static_cast<int32>(mEvents.size()); }

private:
  std::vector<Event> mEvents;
  int32 mCount;
};

class ParameterValueQueue : public TRefCounted<IParamValueQueue>
{
public:
  explicit ParameterValueQueue(int32 capacity = 16);

  ParamID getParameterId() override { return mId; }
  int32 getPointCount() override { return static_cast<int32>(mCount); }
  tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
  tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

  void setParamID(ParamID id) { mId = id; }
  void clear() { mCount = 0; }

private:
  struct Point
  {
    int32 mOffset;
    ParamValue mValue;
  };

  ParamID mId;
  std::vector<Point> mPoints;
  size_t mCount;
};

class ParameterChanges : public TRefCounted<IParameterChanges>
{
public:
  // Room for queues of queueCount different parameters.
  explicit ParameterChanges(int32 queueCount);
  ~ParameterChanges() override;

  int32 getParameterCount() override { return mUsed; }
  IParamValueQueue* getParameterData(int32 index) override;
  // Null when every queue is taken by another parameter.
  IParamValueQueue* addParameterData(ParamID const& id, int32& index) override;

  void clearQueue() { mUsed = 0; }

private:
  std::vector<ParameterValueQueue*> mQueues;
  int32 mUsed;
};

// The host application object: its name and no instances of its own.
class HostApplication : public TRefCounted<IHostApplication>
{
public:
  tresult getName(String128 name) override;
  tresult createInstance(TUID cid, TUID _iid, void** obj) override;
};

} // namespace Vst
} // namespace Steinberg
