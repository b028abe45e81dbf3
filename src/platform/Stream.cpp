#include "platform/Stream.h"

#include "platform/Errors.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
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
    if (FBytes.size() < FPosition + count)
        FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

void TMemoryStream::SetPosition(std::int64_t position) {
    FPosition = position < 0 ? 0 : std::size_t(position);
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FMode(mode) {
    FFile = std::fopen(fileName.c_str(), mode == fmCreate ? "w+b" : "rb");
    const int error = errno;
    if (FFile) {
        // fopen succeeds on a folder for reading; a folder is not a file to read.
        struct stat st {};
        if (fstat(fileno(FFile), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(FFile);
            FFile = nullptr;
            throw EFOpenError(fileName, SystemErrorText(EISDIR));
        }
        return;
    }
    if (mode == fmCreate)
        throw EFCreateError(fileName, SystemErrorText(error));
    throw EFOpenError(fileName, SystemErrorText(error));
}

TFileStream::~TFileStream() {
    if (FFile)
        std::fclose(FFile);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, FFile);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    return std::fwrite(buffer, 1, count, FFile);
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
    if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0)
        throw EWriteError();
}

void TFileStream::Close() {
    std::FILE* file = FFile;
    FFile = nullptr;
    if (file && std::fclose(file) != 0)
        throw EWriteError();
}
