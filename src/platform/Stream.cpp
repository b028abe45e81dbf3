/*
 * Moves bytes for a stream in memory and for one on a FILE, and turns short transfers into
 * exceptions. The exact-count calls of the base class rest on the virtual Read and Write, so they
 * work the same on either stream. The file stream records the errno of a failed write, flush or
 * close before raising, so the reason can be asked for afterwards. Close gives up the FILE and so
 * comes last.
 */
#include "platform/Stream.h"

#include "platform/Errors.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

std::int64_t TStream::Remaining() const {
    const std::int64_t rest = Size() - Position();
    return rest > 0 ? rest : 0;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Past the end this is 0 rather than an unsigned wrap. With 10 bytes, position 8 and count 5,
    // 2 bytes are copied and the position becomes 10.
    const std::size_t available = FPosition < FBytes.size() ? FBytes.size() - FPosition : 0;
    const std::size_t n = count < available ? count : available;
    if (n != 0)
        std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    // Writing past the end first fills the gap with zeros: 4 bytes, position 6 and count 2 resize
    // to 8, with bytes 4 and 5 zero.
    if (FBytes.size() < FPosition + count)
        FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

void TMemoryStream::SetPosition(std::int64_t position) {
    FPosition = position < 0 ? 0 : std::size_t(position);
}

// Only a regular file is read: a folder has no bytes, and a FIFO or a device may block or
// never end. Opening without blocking keeps a FIFO with no writer from hanging the open.
TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FMode(mode) {
    if (mode == fmCreate) {
        FFile = std::fopen(fileName.c_str(), "w+b");
        if (!FFile)
            throw EFCreateError(fileName, SystemErrorText(errno));
        return;
    }
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(fileName, SystemErrorText(errno));
    // The open descriptor is checked rather than the name, so the type found is that of the file
    // about to be read.
    struct stat st {};
    const int error = fstat(fd, &st) != 0    ? errno
                      : S_ISDIR(st.st_mode)  ? EISDIR
                      : !S_ISREG(st.st_mode) ? EINVAL
                                             : 0;
    FFile = error == 0 ? fdopen(fd, "rb") : nullptr;
    if (!FFile) {
        // errno is copied before close, which may change it.
        const int reason = error != 0 ? error : errno;
        close(fd);
        throw EFOpenError(fileName, SystemErrorText(reason));
    }
}

TFileStream::TFileStream(int descriptor, const std::string& fileName) : FMode(fmCreate) {
    // The duplicate shares the file offset with the caller's descriptor, and fdopen, unlike fopen,
    // does not truncate on w+b.
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    FFile = own < 0 ? nullptr : fdopen(own, "w+b");
    if (!FFile) {
        const int reason = errno;
        if (own >= 0)
            close(own);
        throw EFCreateError(fileName, SystemErrorText(reason));
    }
}

TFileStream::~TFileStream() {
    if (FFile)
        std::fclose(FFile);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, FFile);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    // Cleared so that a failure that sets no errno is recorded as EIO and not as some older error.
    errno = 0;
    const std::size_t written = std::fwrite(buffer, 1, count, FFile);
    if (written < count)
        NoteWriteFailure();
    return written;
}

// Called right after the failed call, while errno still holds its reason.
void TFileStream::NoteWriteFailure() {
    if (FWriteErrno == 0)
        FWriteErrno = errno != 0 ? errno : EIO;
}

std::int64_t TFileStream::Position() const {
    return std::int64_t(ftello(FFile));
}

void TFileStream::SetPosition(std::int64_t position) {
    fseeko(FFile, off_t(position), SEEK_SET);
}

std::int64_t TFileStream::Size() const {
    struct stat st {};
    // Only a written stream has buffered bytes; flushing a read stream would drop its buffer.
    if (FMode == fmCreate)
        std::fflush(FFile);
    return fstat(fileno(FFile), &st) == 0 ? std::int64_t(st.st_size) : 0;
}

void TFileStream::Flush() {
    errno = 0;
    if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0) {
        NoteWriteFailure();
        throw EWriteError();
    }
}

void TFileStream::Close() {
    std::FILE* file = FFile;
    // Cleared first because fclose ends the FILE even when it fails; neither a second Close nor
    // the destructor may use it again.
    FFile = nullptr;
    errno = 0;
    if (file && std::fclose(file) != 0) {
        NoteWriteFailure();
        throw EWriteError();
    }
}
