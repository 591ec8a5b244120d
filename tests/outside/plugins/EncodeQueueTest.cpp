/*
 * Checks a bounded queue that pairs each output buffer with the picture it is encoded from. Frames
 * enter with push() and leave with pop() in the same order, but only once their buffer has been
 * signalled as written. Until then the queue holds on to the picture.
 */
#include "outside/plugins/EncodeQueue.h"

#include <gtest/gtest.h>

namespace {

Zb::Ptr<MediaBufferImpl> newBuffer()
{
   return Zb::Ptr<MediaBufferImpl>(new MediaBufferImpl());
}

} // namespace

TEST(EncodeQueue, IsFullAtItsDepth)
{
   Zb::Ptr<EncodeQueue> queue(new EncodeQueue(2));
   EXPECT_TRUE(queue->empty());

   queue->push(newBuffer(), Zb::Image::Surface());
   EXPECT_FALSE(queue->full());
   queue->push(newBuffer(), Zb::Image::Surface());
   EXPECT_TRUE(queue->full());

   // A depth of 0 is raised to 1.
   EXPECT_EQ(Zb::Ptr<EncodeQueue>(new EncodeQueue(0))->getDepth(), 1u) << "a queue holds at least one frame";
}

TEST(EncodeQueue, GivesFramesBackInOrderOnceWritten)
{
   Zb::Ptr<EncodeQueue> queue(new EncodeQueue(4));
   Zb::Ptr<MediaBufferImpl> first = newBuffer();
   Zb::Ptr<MediaBufferImpl> second = newBuffer();
   queue->push(first, Zb::Image::Surface());
   queue->push(second, Zb::Image::Surface());

   // The second frame is finished first. pop() must not skip ahead, so it gives nothing and both
   // frames stay queued.
   second->signalWrite();
   EXPECT_FALSE(queue->pop(0)) << "the oldest frame is not written yet";
   EXPECT_EQ(queue->size(), 2u);

   first->signalWrite();
   EXPECT_EQ(queue->pop(0).get(), first.get());
   // This frame was signalled earlier, so it comes out as soon as the one before it is gone.
   EXPECT_EQ(queue->pop(0).get(), second.get());
   EXPECT_FALSE(queue->pop(0)) << "empty";
}

TEST(EncodeQueue, KeepsThePictureOfAQueuedFrame)
{
   Zb::Ptr<EncodeQueue> queue(new EncodeQueue(1));
   Zb::Ptr<MediaBufferImpl> buffer = newBuffer();
   Zb::Image::Surface surface;
   ASSERT_TRUE(surface.init(4, 2, Zb::Image::kFormatYUY2, true, 8, 16, 8));
   Zb::Ptr<iMemHolder> pixels = surface.getDataPtr();
   queue->push(buffer, surface);
   // Drops the test's own surface, so the two references left are `pixels` and the one in the
   // queue.
   surface = Zb::Image::Surface();

   EXPECT_EQ(pixels.useCount(), 2) << "the queue keeps the picture alive";
   // Without this signal pop(0) would return nothing and the picture would stay in the queue.
   buffer->signalWrite();
   queue->pop(0);
   EXPECT_EQ(pixels.useCount(), 1);
}
