#pragma once
// ZIP archives built in memory entry by entry, as a hand-made OpenRaster file is, and one
// entry read from an archive on disk.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

struct TZipEntry {
    std::string Name;
    QByteArray Bytes;
    bool Compress = false;
};

// The archive holding entries in their order, each stored or deflated.
QByteArray Zip(const std::vector<TZipEntry>& entries);

// The entry name of the archive at path, or nothing when it cannot be read.
QByteArray Entry(const QString& path, const char* name);
