#pragma once
// A ZIP archive written straight onto a stream. Each entry's bytes are asked for only when
// the archive's writing reaches that entry and let go as soon as they are written, so the
// archive itself never holds more than one entry's bytes, however large it grows.

#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;
struct zip;

class TZipStreamWriter {
public:
    // Gives an entry's bytes; called on the thread that calls Finish, once, when the
    // writing reaches the entry. What it raises ends the writing and is raised by Finish.
    using TProduce = std::function<QByteArray()>;

    // The archive is written from stream's position on, when Finish is called.
    explicit TZipStreamWriter(TStream& stream);
    ~TZipStreamWriter();
    TZipStreamWriter(const TZipStreamWriter&) = delete;
    TZipStreamWriter& operator=(const TZipStreamWriter&) = delete;

    // An entry, after those added before it, deflated or stored as compress says, and
    // carrying one fixed time so that the same entries give the same bytes.
    void Add(const std::string& name, QByteArray bytes, bool compress);
    void Add(const std::string& name, TProduce produce, bool compress);

    // Writes every entry and the archive's directory. Raises what a producer or the stream
    // raised, EWriteError for libzip's own failures.
    void Finish();

    struct TEntry;
    struct TSink;

private:
    std::unique_ptr<TSink> FSink;
    std::vector<std::unique_ptr<TEntry>> FEntries;
    zip* FZip = nullptr;
};
