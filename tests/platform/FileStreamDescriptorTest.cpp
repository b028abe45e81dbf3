#include "platform/Errors.h"
#include "platform/Stream.h"

#include "FileBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// /dev/full fails every write with ENOSPC, as a full disk does. The stream says why its
// write failed, whether the bytes went out at once or waited in its buffer for the flush.
TEST(FileStreamOnDescriptor, TellsWhyAWriteFailed) {
    const int full = open("/dev/full", O_RDWR | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        TFileStream stream(full, "/dev/full");
        const std::vector<std::uint8_t> bytes(std::size_t(1) << 16);
        EXPECT_THROW(stream.WriteBuffer(bytes.data(), bytes.size()), EWriteError);
        EXPECT_EQ(stream.WriteErrno(), ENOSPC);
    }
    {
        TFileStream stream(full, "/dev/full");
        stream.WriteBuffer("x", 1);
        EXPECT_EQ(stream.WriteErrno(), 0);
        EXPECT_THROW(stream.Flush(), EWriteError);
        EXPECT_EQ(stream.WriteErrno(), ENOSPC);
    }
    close(full);
}

// The stream writes the descriptor's file where it stands, without emptying it, and leaves
// the descriptor open for its owner.
TEST(FileStreamOnDescriptor, WritesTheFileAndLeavesTheDescriptorOpen) {
    const TTempFolder folder;
    const std::string path = folder.Path("f");
    ASSERT_TRUE(WriteFileBytes(path, {1, 2, 3}));
    const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    {
        TFileStream stream(descriptor, path);
        EXPECT_EQ(stream.Size(), 3);
        stream.WriteBuffer("\x09", 1);
        stream.Flush();
        stream.Close();
        EXPECT_EQ(stream.WriteErrno(), 0);
    }
    std::uint8_t first = 0;
    EXPECT_EQ(pread(descriptor, &first, 1, 0), 1);
    EXPECT_EQ(first, 9);
    close(descriptor);
    EXPECT_EQ(ReadFileBytes(path), (TBytes{9, 2, 3}));
}

} // namespace
