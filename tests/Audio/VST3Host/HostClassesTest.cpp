/*
 * Checks the host's event list, parameter change queues and memory stream through the result
 * codes, counts and values they hand back. Each test makes its object with new and ends by
 * releasing it until the count reaches zero, which takes the place of delete. Within a test the
 * order of calls matters, because later expectations rest on what earlier calls stored or where
 * they left the stream position.
 */
#include "Platform/VST3/HostClasses.h"

#include <gtest/gtest.h>

namespace {

using namespace Steinberg;

TEST(VST3HostClasses, EventListHoldsAtMostItsCapacity)
{
  Vst::EventList* list = new Vst::EventList(2);
  Vst::Event e{};
  e.sampleOffset = 5;
  EXPECT_EQ(kResultOk, list->addEvent(e));
  EXPECT_EQ(kResultOk, list->addEvent(e));
  EXPECT_EQ(kResultFalse, list->addEvent(e));
  EXPECT_EQ(2, list->getEventCount());
  Vst::Event read{};
  EXPECT_EQ(kResultOk, list->getEvent(1, read));
  EXPECT_EQ(5, read.sampleOffset);
  EXPECT_EQ(kInvalidArgument, list->getEvent(2, read));
  list->clear();
  EXPECT_EQ(0, list->getEventCount());
  EXPECT_EQ(0u, list->release());
}

TEST(VST3HostClasses, ParameterQueuesKeepPointsInOffsetOrderOnePerOffset)
{
  Vst::ParameterChanges* changes = new Vst::ParameterChanges(2);
  int32 index = -1;
  Vst::IParamValueQueue* queue = changes->addParameterData(7, index);
  ASSERT_NE(nullptr, queue);
  EXPECT_EQ(0, index);
  EXPECT_EQ(queue, changes->addParameterData(7, index));
  ASSERT_NE(nullptr, changes->addParameterData(8, index));
  EXPECT_EQ(nullptr, changes->addParameterData(9, index));  // no queue left
  EXPECT_EQ(2, changes->getParameterCount());

  int32 point = 0;
  // The fourth call is the second one at offset 10 and writes 0.1 + 0.5 = 0.6, so a replaced value
  // can be told from the first one, 0.1.
  for (int32 offset : {30, 10, 20, 10})
    queue->addPoint(offset, offset / 100.0 + (point++ == 3 ? 0.5 : 0.0), index);
  for (int32 i = 0; i < 40; ++i)  // grows past its first capacity
    queue->addPoint(100 + i, 0.0, index);
  // Three distinct offsets (10, 20, 30) plus the 40 from the loop.
  ASSERT_EQ(43, queue->getPointCount());
  int32 offset = 0;
  double value = 0.0;
  queue->getPoint(0, offset, value);
  EXPECT_EQ(10, offset);
  EXPECT_DOUBLE_EQ(0.6, value);  // the later point at offset 10 replaced the first
  queue->getPoint(2, offset, value);
  EXPECT_EQ(30, offset);
  EXPECT_EQ(kInvalidArgument, queue->getPoint(43, offset, value));

  changes->clearQueue();
  EXPECT_EQ(0, changes->getParameterCount());
  EXPECT_EQ(nullptr, changes->getParameterData(0));
  EXPECT_EQ(0, changes->addParameterData(8, index)->getPointCount());
  EXPECT_EQ(0u, changes->release());
}

TEST(VST3HostClasses, MemoryStreamReadsBackWhatWasWrittenAndRefusesBadSeeks)
{
  MemoryStream* stream = new MemoryStream();
  char data[] = "state";
  int32 written = 0;
  EXPECT_EQ(kResultOk, stream->write(data, 5, &written));
  EXPECT_EQ(5, written);
  int64 position = -1;
  // Only 5 bytes were written, so 6 lies past the end.
  EXPECT_EQ(kInvalidArgument, stream->seek(6, IBStream::kIBSeekSet, &position));
  EXPECT_EQ(kInvalidArgument, stream->seek(-1, IBStream::kIBSeekSet));
  // 5 - 3 = 2, which leaves the three bytes "ate" for the read below.
  EXPECT_EQ(kResultOk, stream->seek(-3, IBStream::kIBSeekEnd, &position));
  EXPECT_EQ(2, position);
  char buffer[8] = {};
  int32 read = 0;
  EXPECT_EQ(kResultOk, stream->read(buffer, 8, &read));
  EXPECT_EQ(3, read);
  EXPECT_STREQ("ate", buffer);
  EXPECT_EQ(kResultOk, stream->read(buffer, 8, &read));
  EXPECT_EQ(0, read);
  EXPECT_EQ(kInvalidArgument, stream->write(nullptr, 4));

  void* obj = nullptr;
  // The successful query adds a reference, hence the two releases at the end.
  EXPECT_EQ(kResultOk, stream->queryInterface(IBStream::iid, &obj));
  EXPECT_EQ(kNoInterface, stream->queryInterface(Vst::IEventList::iid, &obj));
  EXPECT_EQ(1u, stream->release());
  EXPECT_EQ(0u, stream->release());
}

} // namespace
