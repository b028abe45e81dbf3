#include "pictures/PngRows.h"

#include "platform/Errors.h"

#include <csetjmp>
#include <exception>
#include <new>
#include <png.h>
#include <vector>

namespace {

struct TOutput {
    QByteArray Bytes;
    std::exception_ptr Fault;
};

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<TOutput*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        output->Bytes.append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (const std::bad_alloc&) {
        output->Fault = std::make_exception_ptr(EOutOfMemory());
        failed = true;
    } catch (...) {
        output->Fault = std::current_exception();
        failed = true;
    }
    // Out of the handler first: libpng's error leaves by longjmp, past any C++ frame.
    if (failed)
        png_error(png, "the output cannot grow");
}

void Flush(png_structp) {}

// Errors leave through the setjmp in Encode, without the message libpng would print.
void Error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

// The encoding itself. Only trivial objects live in this frame, since libpng's errors leave
// by longjmp; fill's exceptions are caught before they could meet libpng.
bool Encode(png_structp png, png_infop info, int width, int height, const TPngRowFill& fill,
            std::uint8_t* row, std::exception_ptr& fault) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        try {
            fill(y, row);
        } catch (...) {
            fault = std::current_exception();
            return false;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

QByteArray EncodePngRows(int width, int height, const TPngRowFill& fill) {
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    TOutput output;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw EOutOfMemory();
    }
    png_set_write_fn(png, &output, Append, Flush);
    std::exception_ptr fault;
    const bool done = Encode(png, info, width, height, fill, row.data(), fault);
    png_destroy_write_struct(&png, &info);
    if (fault)
        std::rethrow_exception(fault);
    if (output.Fault)
        std::rethrow_exception(output.Fault);
    if (!done)
        throw EWriteError();
    return std::move(output.Bytes);
}
