#pragma once
// Byte streams the picture and layer-file code read and write: one in memory, one on a file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes and returns how many were read (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to count bytes and returns how many were taken.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;

    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes exactly count bytes or raises EWriteError.
    void WriteBuffer(const void* buffer, std::size_t count);
    // Bytes from the position to the end, never negative.
    std::int64_t Remaining() const;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return FPosition; }
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override { return std::int64_t(FBytes.size()); }

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

enum TFileMode {
    fmOpenRead, // an existing file, read only
    fmCreate,   // a new file, or an existing one emptied; read and write
};

// A file opened for the stream's lifetime. Opening raises EFOpenError (fmOpenRead) or
// EFCreateError (fmCreate) with the file name and the system's reason.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    // A file the caller already has open for reading and writing, used as fmCreate would
    // use it without emptying it. The stream works on its own duplicate of descriptor, which
    // stays open and the caller's; EFCreateError names fileName when no duplicate can be made.
    TFileStream(int descriptor, const std::string& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override;

    // Pushes buffered bytes to the disk and waits for them; raises EWriteError on failure.
    void Flush();
    // Closes the file, raising EWriteError when buffered bytes could not be written.
    void Close();

    // The errno of the first write, flush or close that failed, 0 while none has: what a
    // short write or an EWriteError does not tell, such as a full disk.
    int WriteErrno() const { return FWriteErrno; }

private:
    void NoteWriteFailure();

    std::FILE* FFile = nullptr;
    TFileMode FMode;
    int FWriteErrno = 0;
};
