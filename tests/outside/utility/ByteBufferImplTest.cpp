/*
 * Checks that a byte buffer keeps its size and limits its used count to it.
 */
#include "outside/utility/ByteBufferImpl.h"

#include "OS/Ptr.h"

#include <gtest/gtest.h>

TEST(ByteBufferImpl, HasItsSizeAndStartsUnused)
{
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(100));
   ASSERT_NE(buffer->getBuffer(), nullptr);
   EXPECT_EQ(buffer->getSize(), 100u);
   EXPECT_EQ(buffer->getUsed(), 0u);
   buffer->setUsed(40);
   EXPECT_EQ(buffer->getUsed(), 40u);
   buffer->setUsed(1000);
   EXPECT_EQ(buffer->getUsed(), 100u) << "never beyond the size";
   // A buffer of size 0 has no memory behind it, so its pointer is null.
   EXPECT_EQ(Zb::Ptr<ByteBufferImpl>(new ByteBufferImpl(0))->getBuffer(), nullptr);
}
