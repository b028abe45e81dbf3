#pragma once
// PNG pictures encoded a row at a time: the caller fills each row as the encoder reaches it,
// so no copy of the whole picture is made. The encoding is libpng's at its default
// compression level and filters, as Qt's PNG writer leaves them.

#include <QByteArray>
#include <cstdint>
#include <functional>

// Fills row y (top first) of a picture with its pixels: red, green, blue, alpha, 8 bits each.
using TPngRowFill = std::function<void(int y, std::uint8_t* rgba)>;

// A width x height RGBA PNG whose rows fill gives. Raises what fill raises, EOutOfMemory when
// the memory cannot be had, EWriteError for the encoder's other failures.
QByteArray EncodePngRows(int width, int height, const TPngRowFill& fill);
