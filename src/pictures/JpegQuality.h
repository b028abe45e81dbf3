#pragma once
// The quality a JPEG was written at, which Qt's reader does not tell: found from the file's
// luminance quantization table where it is the standard one scaled to a quality, as the
// common encoders (libjpeg and those built on it) write it.

#include <QByteArray>
#include <optional>

// The lowest quality (1 to 100) whose standard luminance table equals the luminance table
// (table 0) the JPEG whose first bytes are start defines first; nothing when it defines none
// before its picture data, the bytes are no JPEG, or the table is of no standard quality.
std::optional<int> JpegQuality(const QByteArray& start);
