/*
 * Parameter data enters through addParameterData, which hands out a queue, and addPoint, which
 * sorts the point in by offset; getParameterData and getPoint read it back. The lists and queues
 * reuse storage made at construction and keep a count of the used part, so clearing one resets
 * that count only. The memory stream is a growing byte vector with one position shared by reading
 * and writing.
 */
#include "Platform/VST3/HostClasses.h"

#include <algorithm>
#include <limits>

namespace Steinberg {

// A short read is a success: with 10 bytes stored and the position at 8, a request for 4 delivers
// 2. Callers must look at numBytesRead, which is 0 at the end.
tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  int32 count = 0;
  if (numBytes > 0 && buffer != nullptr && mPosition < getSize())
  {
    count = static_cast<int32>(std::min<int64>(numBytes, getSize() - mPosition));
    std::memcpy(buffer, mData.data() + mPosition, static_cast<size_t>(count));
    mPosition += count;
  }
  if (numBytesRead != nullptr)
    *numBytesRead = count;
  return numBytes < 0 ? kInvalidArgument : kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  if (numBytesWritten != nullptr)
    *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
    return kInvalidArgument;
  const int64 end = mPosition + numBytes;
  // Tested before the resize, so a refused write leaves both contents and position as they were.
  if (end > std::numeric_limits<int32>::max())
    return kOutOfMemory;
  // Overwriting never shrinks the stream: 3 bytes written at position 4 of 10 leave the size at
  // 10.
  if (end > getSize())
    mData.resize(static_cast<size_t>(end));
  if (numBytes > 0)
    std::memcpy(mData.data() + mPosition, buffer, static_cast<size_t>(numBytes));
  mPosition = end;
  if (numBytesWritten != nullptr)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
  int64 target = pos;
  if (mode == kIBSeekCur)
    target = mPosition + pos;
  else if (mode == kIBSeekEnd)
    target = getSize() + pos;
  else if (mode != kIBSeekSet)
    return kInvalidArgument;
  // The end itself is a legal target, which is how appending works. Anything past it is refused,
  // so a write can't leave a gap.
  if (target < 0 || target > getSize())
    return kInvalidArgument;
  mPosition = target;
  if (result != nullptr)
    *result = mPosition;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
  if (pos == nullptr)
    return kInvalidArgument;
  *pos = mPosition;
  return kResultOk;
}

namespace Vst {

EventList::EventList(int32 capacity) : mEvents(static_cast<size_t>(std::max(capacity, 0))), mCount(0) {}

tresult EventList::getEvent(int32 index, Event& e)
{
  if (index < 0 || index >= mCount)
    return kInvalidArgument;
  e = mEvents[static_cast<size_t>(index)];
  return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
  if (mCount >= getCapacity())
    return kResultFalse;
  // Copies the record, but for a data event only the pointer to its bytes; those must outlive the
  // list's use of them.
  mEvents[static_cast<size_t>(mCount++)] = e;
  return kResultOk;
}

ParameterValueQueue::ParameterValueQueue(int32 capacity) : mId(0), mCount(0)
{
  // At least one point, since addPoint grows by doubling and zero would stay zero.
  mPoints.resize(static_cast<size_t>(std::max(capacity, 1)));
}

tresult ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  if (index < 0 || static_cast<size_t>(index) >= mCount)
    return kInvalidArgument;
  sampleOffset = mPoints[static_cast<size_t>(index)].mOffset;
  value = mPoints[static_cast<size_t>(index)].mValue;
  return kResultOk;
}

tresult ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  // Searches from the back, as points mostly arrive in order. With offsets 0, 32, 64, adding 48
  // stops at position 2 and moves 64 to 3, so indices returned earlier can go stale.
  size_t position = mCount;
  while (position > 0 && mPoints[position - 1].mOffset > sampleOffset)
    --position;
  if (position > 0 && mPoints[position - 1].mOffset == sampleOffset)
  {
    mPoints[position - 1].mValue = value;
    index = static_cast<int32>(position - 1);
    return kResultOk;
  }
  // Grows only past the capacity given at construction (more distinct offsets in one block).
  if (mCount == mPoints.size())
    mPoints.resize(mPoints.size() * 2);
  for (size_t i = mCount; i > position; --i)
    mPoints[i] = mPoints[i - 1];
  mPoints[position] = Point{sampleOffset, value};
  ++mCount;
  index = static_cast<int32>(position);
  return kResultOk;
}

ParameterChanges::ParameterChanges(int32 queueCount) : mUsed(0)
{
  for (int32 i = 0; i < queueCount; ++i)
    mQueues.push_back(new ParameterValueQueue());
}

ParameterChanges::~ParameterChanges()
{
  for (ParameterValueQueue* queue : mQueues)
    queue->release();
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= mUsed)
    return nullptr;
  // No reference is added, so the caller must not release the queue.
  return mQueues[static_cast<size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(ParamID const& id, int32& index)
{
  for (int32 i = 0; i < mUsed; ++i)
    if (mQueues[static_cast<size_t>(i)]->getParameterId() == id)
    {
      index = i;
      return mQueues[static_cast<size_t>(i)];
    }
  if (mUsed >= static_cast<int32>(mQueues.size()))
    return nullptr;
  ParameterValueQueue* queue = mQueues[static_cast<size_t>(mUsed)];
  queue->setParamID(id);
  // clearQueue leaves old points in the queues, so they are dropped here on reuse.
  queue->clear();
  index = mUsed++;
  return queue;
}

tresult HostApplication::getName(String128 name)
{
  name[0] = 0;
  return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj)
{
  *obj = nullptr;
  // Both identifiers are ignored, and obj must not be null.
  return kResultFalse;
}

} // namespace Vst
} // namespace Steinberg
