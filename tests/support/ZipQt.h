#pragma once
// ZIP archives built in memory entry by entry, as a hand-made OpenRaster file is.

#include <QByteArray>
#include <string>
#include <vector>

struct TZipEntry {
    std::string Name;
    QByteArray Bytes;
    bool Compress = false;
};

// The archive holding entries in their order, each stored or deflated.
QByteArray Zip(const std::vector<TZipEntry>& entries);
