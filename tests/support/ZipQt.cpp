/*
 * Builds a ZIP archive in a memory buffer with libzip, and reads one entry back from an archive on
 * disk.
 */
#include "ZipQt.h"

#include <zip.h>

QByteArray Zip(const std::vector<TZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // The archive took over the source when it opened, and zip_close gives up that reference. This
    // extra one keeps the finished bytes readable until zip_source_free below.
    zip_source_keep(source);
    for (const TZipEntry& entry : entries) {
        // The final 0 leaves the bytes owned by entries; libzip reads them in zip_close, so they
        // must live until then.
        zip_source_t* bytes =
            zip_source_buffer(zip, entry.Bytes.constData(), zip_uint64_t(entry.Bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, entry.Name.c_str(), bytes, 0);
        zip_set_file_compression(zip, zip_uint64_t(index),
                                 entry.Compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(zip);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(source, &stat);
    QByteArray out(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_open(source);
    zip_source_read(source, out.data(), stat.size);
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

QByteArray Entry(const QString& path, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return {};
    zip_stat_t stat;
    zip_stat_init(&stat);
    QByteArray bytes;
    if (zip_stat(zip, name, 0, &stat) == 0) {
        bytes.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen(zip, name, 0);
        // A failed or short read gives an empty array, never partial bytes, just like a missing
        // entry.
        if (file == nullptr || zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
            bytes.clear();
        if (file != nullptr)
            zip_fclose(file);
    }
    zip_close(zip);
    return bytes;
}
