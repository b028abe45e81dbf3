// Drives the OpenRaster reader past the archive: the input is the archive's parts, which the
// harness puts into a valid ZIP, so that a mutation reaches stack.xml and the layers' PNGs
// instead of failing the archive's CRC. (fuzz_openraster takes the archive's bytes as they
// are, for the archive's own checks.)
//
// The input is stack.xml, then any number of parts, each introduced by a line
// "\n--- <name>\n" and running to the next such line:
//
//   <image w="4" h="4"><stack><layer src="data/a.png"/></stack></image>
//   --- data/a.png
//   <the PNG's bytes>
//
// The archive holds the stored "mimetype" first, as the reader requires, then stack.xml and
// the parts in their order, all stored; a part whose name is taken already is left out. A
// part that starts with the PNG signature has its chunks' CRCs set, so that a mutated chunk
// reaches the PNG decoder. Whatever the reader reads must be a picture of the declared size
// with at least one layer; whatever it refuses, it refuses with its own errors.

#include "FuzzBudget.h"
#include "OpenRasterCheck.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <zip.h>

namespace {

constexpr std::string_view PartMarker = "\n--- ";
constexpr std::string_view PngSignature = "\x89PNG\r\n\x1a\n";

struct TPart {
    std::string Name;
    std::vector<char> Bytes;
};

std::vector<TPart> SplitParts(std::string_view input) {
    std::vector<TPart> parts;
    std::string name = "stack.xml";
    for (;;) {
        const std::size_t marker = input.find(PartMarker);
        const std::string_view content = input.substr(0, marker);
        parts.push_back({name, std::vector<char>(content.begin(), content.end())});
        if (marker == std::string_view::npos)
            return parts;
        input.remove_prefix(marker + PartMarker.size());
        const std::size_t end = input.find('\n');
        name = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
}

std::uint32_t Crc32(const char* bytes, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ std::uint8_t(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Sets the CRC of every whole chunk after the signature; a chunk cut short is left as it is.
void SetPngCrcs(std::vector<char>& png) {
    if (std::string_view(png.data(), png.size()).substr(0, PngSignature.size()) != PngSignature)
        return;
    std::size_t at = PngSignature.size();
    while (png.size() - at >= 12) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(png.data() + at);
        const std::uint64_t length = std::uint64_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (length > png.size() - at - 12)
            return;
        const std::uint32_t crc = Crc32(png.data() + at + 4, std::size_t(length) + 4);
        char* out = png.data() + at + 8 + length;
        out[0] = char(crc >> 24);
        out[1] = char(crc >> 16);
        out[2] = char(crc >> 8);
        out[3] = char(crc);
        at += 12 + std::size_t(length);
    }
}

struct TZipDiscarder {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct TZipSourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The archive's bytes; the parts must stay alive until then, as libzip reads them at close.
QByteArray Archive(const std::vector<TPart>& parts) {
    static const char MimeType[] = "image/openraster";
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, TZipSourceFreer> target(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    std::unique_ptr<zip_t, TZipDiscarder> zip(
        target ? zip_open_from_source(target.get(), ZIP_TRUNCATE, &error) : nullptr);
    zip_error_fini(&error);
    if (!zip)
        std::abort();
    // The archive's close writes into the target, which stays ours to read.
    zip_source_keep(target.get());
    const auto add = [&zip](const char* name, const char* bytes, std::size_t size) {
        zip_source_t* source = zip_source_buffer(zip.get(), bytes, size, 0);
        if (source == nullptr)
            std::abort();
        const zip_int64_t index = zip_file_add(zip.get(), name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
        zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    add("mimetype", MimeType, sizeof MimeType - 1);
    for (const TPart& part : parts)
        add(part.Name.c_str(), part.Bytes.data(), part.Bytes.size());
    if (zip_close(zip.get()) != 0)
        std::abort();
    zip.release();

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(target.get()) != 0)
        std::abort();
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(target.get(), bytes.data(), stat.size);
    zip_source_close(target.get());
    if (read != zip_int64_t(stat.size))
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<TPart> parts =
        SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    for (TPart& part : parts)
        SetPngCrcs(part.Bytes);
    const QByteArray bytes = Archive(parts);
    CheckOpenRasterRead(bytes);
    return 0;
}
