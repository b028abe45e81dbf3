#include "pictures/ZipStreamWriter.h"

#include "platform/Errors.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <zip.h>

namespace {

// 2000-01-01 00:00 UTC: the time every written entry carries.
constexpr time_t FixedTime = 946684800;

// The first exception a callback caught: libzip is C, so nothing may cross it.
void Keep(std::exception_ptr& fault, zip_error_t& error, int code) {
    // Must run inside a catch block, as current_exception is empty elsewhere. A later exception
    // does not replace the one already kept.
    if (!fault)
        fault = std::current_exception();
    zip_error_set(&error, code, 0);
}

} // namespace

// One entry's bytes, asked for when libzip first wants the entry's size, read by libzip
// and dropped when it closes the entry (the size stays, libzip asks for it again).
struct TZipStreamWriter::TEntry {
    TProduce Produce;
    QByteArray Bytes;
    // Outlives Bytes, so a later size request is answered without producing again.
    zip_uint64_t Size = 0;
    zip_uint64_t Offset = 0;
    bool Produced = false;
    std::exception_ptr Fault;
    zip_error_t Error;

    TEntry() { zip_error_init(&Error); }
    ~TEntry() { zip_error_fini(&Error); }
    // libzip is given this object's address, and Error is released by the destructor, so a copy
    // would be wrong on both counts.
    TEntry(const TEntry&) = delete;
    TEntry& operator=(const TEntry&) = delete;
};

// The archive's own output: libzip writes it front to back, seeking back only to complete
// the local header of the entry it has just written.
struct TZipStreamWriter::TSink {
    explicit TSink(TStream& stream) : Stream(stream) { zip_error_init(&Error); }
    ~TSink() { zip_error_fini(&Error); }
    TSink(const TSink&) = delete;
    TSink& operator=(const TSink&) = delete;

    TStream& Stream;
    // The stream position where the archive begins; libzip's offsets count from here, so the
    // stream may already hold other data.
    std::int64_t Base = 0;
    std::exception_ptr Fault;
    zip_error_t Error;
};

namespace {

zip_int64_t EntryCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& entry = *static_cast<TZipStreamWriter::TEntry*>(state);
    try {
        switch (command) {
        case ZIP_SOURCE_STAT: {
            if (!entry.Produced) {
                entry.Bytes = entry.Produce();
                // Frees whatever the producer captured. Produced is set only after it has
                // returned, so a producer that throws leaves the entry unproduced.
                entry.Produce = nullptr;
                entry.Size = zip_uint64_t(entry.Bytes.size());
                entry.Produced = true;
            }
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &entry.Error);
            if (stat == nullptr)
                return -1;
            zip_stat_init(stat);
            stat->size = entry.Size;
            // Only the size is declared valid; libzip ignores the other fields.
            stat->valid = ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
            // Refuses an open before the size request, or after a close has dropped the bytes: an
            // entry of 500 bytes then has 0 against a Size of 500. An empty entry still passes.
            if (!entry.Produced || zip_uint64_t(entry.Bytes.size()) != entry.Size) {
                zip_error_set(&entry.Error, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            entry.Offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // With a Size of 10000 and requests of 8192, the reads return 8192, 1808 and then 0,
            // which tells libzip the data has ended.
            const zip_uint64_t count = std::min(length, entry.Size - entry.Offset);
            std::memcpy(data, entry.Bytes.constData() + entry.Offset, count);
            entry.Offset += count;
            return zip_int64_t(count);
        }
        case ZIP_SOURCE_CLOSE:
            entry.Bytes = QByteArray();
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&entry.Error, data, length);
        // Nothing to free: FEntries owns the entry, and Finish may still need its Fault.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&entry.Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    } catch (...) {
        Keep(entry.Fault, entry.Error, ZIP_ER_WRITE);
        return -1;
    }
}

zip_int64_t SinkCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& sink = *static_cast<TZipStreamWriter::TSink*>(state);
    try {
        switch (command) {
        case ZIP_SOURCE_STAT:
            // A new archive: nothing to read before it is written.
            zip_error_set(&sink.Error, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_BEGIN_WRITE:
            sink.Base = sink.Stream.Position();
            return 0;
        case ZIP_SOURCE_WRITE:
            sink.Stream.WriteBuffer(data, std::size_t(length));
            return zip_int64_t(length);
        case ZIP_SOURCE_TELL_WRITE:
            return sink.Stream.Position() - sink.Base;
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink.Error);
            if (seek == nullptr)
                return -1;
            // Both the start point and the target are relative to Base. With Base 100 and the
            // stream at 180, SEEK_CUR with offset -50 gives 80 - 50 = 30, so the stream goes to
            // 130.
            const std::int64_t from = seek->whence == SEEK_SET ? 0
                                      : seek->whence == SEEK_CUR
                                          ? sink.Stream.Position() - sink.Base
                                          : sink.Stream.Size() - sink.Base;
            // A negative target would lie before Base, in data that is not the archive's.
            if (from + seek->offset < 0) {
                zip_error_set(&sink.Error, ZIP_ER_INVAL, 0);
                return -1;
            }
            sink.Stream.SetPosition(sink.Base + from + seek->offset);
            return 0;
        }
        // Written bytes go straight to the stream, so a commit has nothing left to do and a
        // rollback takes nothing back.
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&sink.Error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK,
                ZIP_SOURCE_TELL, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        default:
            // Reading back what was written is never asked for a new archive.
            zip_error_set(&sink.Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    } catch (...) {
        Keep(sink.Fault, sink.Error, ZIP_ER_WRITE);
        return -1;
    }
}

} // namespace

TZipStreamWriter::TZipStreamWriter(TStream& stream) : FSink(std::make_unique<TSink>(stream)) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(SinkCall, FSink.get(), &error);
    if (source != nullptr) {
        // On success the archive owns the source; on failure it is still ours to free.
        FZip = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (FZip == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (FZip == nullptr)
        throw EWriteError();
}

TZipStreamWriter::~TZipStreamWriter() {
    // Null once Finish has run. Otherwise the archive is dropped unwritten, here in the body,
    // while FSink and FEntries still exist for libzip's last callbacks.
    if (FZip != nullptr)
        zip_discard(FZip);
}

void TZipStreamWriter::Add(const std::string& name, QByteArray bytes, bool compress) {
    // Moving the bytes out means this producer can deliver only once, which the Produced flag
    // ensures.
    Add(
        name, [bytes = std::move(bytes)]() mutable { return std::move(bytes); }, compress);
}

void TZipStreamWriter::Add(const std::string& name, TProduce produce, bool compress) {
    // Held by pointer, so the address given to libzip stays the same when FEntries grows.
    TEntry& entry = *FEntries.emplace_back(std::make_unique<TEntry>());
    entry.Produce = std::move(produce);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(EntryCall, &entry, &error);
    zip_error_fini(&error);
    if (source == nullptr)
        throw EWriteError();
    // Takes over the source only on success, hence the free below. A name already in the archive
    // fails here, as ZIP_FL_OVERWRITE is not given.
    const zip_int64_t index = zip_file_add(FZip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw EWriteError();
    }
    // The archive owns the source by now, so a failure here must not free it.
    if (zip_set_file_compression(FZip, zip_uint64_t(index),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(FZip, zip_uint64_t(index), FixedTime, 0) != 0)
        throw EWriteError();
}

void TZipStreamWriter::Finish() {
    // Cleared first, so the destructor cannot discard the same handle again, whichever way this
    // method ends.
    zip_t* zip = std::exchange(FZip, nullptr);
    if (zip_close(zip) == 0)
        return;
    // A failed zip_close leaves the handle open, so it has to be released here.
    zip_discard(zip);
    if (FSink->Fault)
        std::rethrow_exception(FSink->Fault);
    // Entries are searched in the order they were added, after the sink. If no callback kept an
    // exception, the failure was libzip's own and becomes EWriteError.
    for (const auto& entry : FEntries)
        if (entry->Fault)
            std::rethrow_exception(entry->Fault);
    throw EWriteError();
}
