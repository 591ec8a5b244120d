/*
 * Checks the hand-over of encoded memory from a writer to a reader. The writer sets the memory and
 * then signals; the reader waits for the signal and then takes the memory.
 */
#include "outside/plugins/MediaBufferImpl.h"

#include "outside/utility/ByteBufferImpl.h"

#include <gtest/gtest.h>

#include <thread>

TEST(MediaBufferImpl, StartsUnwrittenAndWithoutMemory)
{
   Zb::Ptr<MediaBufferImpl> buffer(new MediaBufferImpl());

   EXPECT_FALSE(buffer->isWritten());
   EXPECT_FALSE(buffer->getMemory());
   EXPECT_FALSE(buffer->waitForWrite(0));
}

TEST(MediaBufferImpl, ReaderWakesWithTheMemoryTheWriterGave)
{
   Zb::Ptr<MediaBufferImpl> buffer(new MediaBufferImpl());
   Zb::Ptr<iMemHolder> memory(new ByteBufferImpl(8));

   std::thread writer([buffer, memory] {
      // Set before the signal, since the reader may run as soon as it is signalled.
      buffer->setMemory(memory);
      buffer->signalWrite();
   });
   EXPECT_TRUE(buffer->waitForWrite(Zb::kWaitForever));
   EXPECT_EQ(buffer->getMemory().get(), memory.get());
   writer.join();
}

TEST(MediaBufferImpl, SignalledWithoutMemoryHoldsAFailedFrame)
{
   Zb::Ptr<MediaBufferImpl> buffer(new MediaBufferImpl());
   buffer->signalWrite();
   // A second signal changes nothing. A true result from waitForWrite() means finished, not
   // successful, so a reader has to check the memory as well.
   buffer->signalWrite();

   EXPECT_TRUE(buffer->waitForWrite(0));
   EXPECT_FALSE(buffer->getMemory());
}
