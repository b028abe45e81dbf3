/*
 * Decides which of the two layered formats a file has and passes loading and saving on to that
 * format's code. Saving goes by the name or the caller's choice, while loading goes by the content
 * first and uses the name only to refuse a file that claims to be OpenRaster.
 */
#include "pictures/LayeredFile.h"

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "pictures/OpenRasterFile.h"
#include "pictures/PictureFile.h"
#include "platform/ByteOrder.h"
#include "platform/FileReplace.h"
#include "platform/PictureLimits.h"

#include <QFile>
#include <cstdint>

namespace {

bool IsOpenRasterName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".ora"), Qt::CaseInsensitive);
}

bool IsLayerFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".ilf"), Qt::CaseInsensitive);
}

// Whether the file begins as a layer file of any name does: a layer count within the limit
// and a first record of a visibility byte and a BMP's "BM", or the count 0 alone.
bool StartsAsLayerFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 0 to 3 hold the count, byte 4 the visibility, and bytes 5 and 6 the "BM".
    const QByteArray start = file.read(8);
    if (start.size() == 4 && file.atEnd())
        return start == QByteArray(4, '\0');
    if (start.size() < 7)
        return false;
    // Read as signed, a count with its top bit set turns negative and is refused: four bytes of
    // 0xFF give -1.
    const auto count = std::int32_t(GetLE32(reinterpret_cast<const std::uint8_t*>(start.data())));
    return count > 0 && count <= MaxLayerCount && start.mid(5, 2) == "BM";
}

} // namespace

bool IsLayeredFile(const QString& fileName) {
    // The name tests come first, so a file is opened only when its extension does not settle the
    // matter.
    return IsLayerFileName(fileName) || IsOpenRasterName(fileName) || IsOpenRasterFile(fileName) ||
           StartsAsLayerFile(fileName);
}

TLayeredFormat LayeredFormatOfName(const QString& fileName) {
    return IsOpenRasterName(fileName) ? TLayeredFormat::OpenRaster : TLayeredFormat::LayerFile;
}

TFileFormat FileFormatOf(TLayeredFormat format) {
    return {format == TLayeredFormat::OpenRaster ? TFileKind::OpenRaster : TFileKind::LayerFile,
            {},
            -1,
            false};
}

std::optional<TLayeredFormat> LoadLayered(const QString& fileName, TLayerStack& stack,
                                          TOpenRasterNotes* notes) {
    // Cleared before anything can raise, so notes of an earlier load never linger.
    if (notes)
        *notes = {};
    // Tried first whatever the name, so OpenRaster content in a file named ".ilf" is still read as
    // OpenRaster. The stack is touched only once the read has succeeded.
    if (std::optional<TOpenRasterRead> loaded = ReadIfOpenRaster(fileName)) {
        stack.LoadPicture(std::move(loaded->Picture));
        if (notes)
            *notes = loaded->Stack.Notes;
        return TLayeredFormat::OpenRaster;
    }
    // A missing ".ora" file passes the check below and comes back as nothing from LoadFromFile.
    const std::string name = NativeFileName(fileName);
    // Named as OpenRaster, the file is told that it is none rather than read as layers.
    if (IsOpenRasterName(fileName) && FileExists(name))
        throw EInvalidOpenRaster("not an OpenRaster file");
    if (!LoadFromFile(stack, name))
        return std::nullopt;
    return TLayeredFormat::LayerFile;
}

void SaveLayered(const QString& fileName, TLayerStack& stack, TLayeredFormat format) {
    if (format == TLayeredFormat::OpenRaster)
        stack.SaveWith([&fileName](const TLayerList& layers, int width, int height) {
            WriteOpenRaster(fileName, layers, width, height);
        });
    else
        SaveToFile(stack, NativeFileName(fileName));
}

void SaveLayered(const QString& fileName, TLayerStack& stack) {
    SaveLayered(fileName, stack, LayeredFormatOfName(fileName));
}
