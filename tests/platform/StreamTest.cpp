/*
 * Checks that asking a three-byte memory stream for four bytes throws EReadError.
 */
#include "platform/Stream.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

TEST(MemoryStream, ReadBufferPastEndRaisesReadError) {
    TMemoryStream stream({1, 2, 3});
    std::uint8_t buffer[4];
    EXPECT_THROW(stream.ReadBuffer(buffer, 4), EReadError);
}
