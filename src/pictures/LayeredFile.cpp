#include "pictures/LayeredFile.h"

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "pictures/OpenRasterFile.h"
#include "pictures/PictureFile.h"
#include "platform/FileReplace.h"

namespace {

bool IsOpenRasterName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".ora"), Qt::CaseInsensitive);
}

bool IsLayerFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".ilf"), Qt::CaseInsensitive);
}

} // namespace

bool IsLayeredFile(const QString& fileName) {
    return IsLayerFileName(fileName) || IsOpenRasterName(fileName) || IsOpenRasterFile(fileName);
}

TLayeredFormat LayeredFormatOfName(const QString& fileName) {
    return IsOpenRasterName(fileName) ? TLayeredFormat::OpenRaster : TLayeredFormat::LayerFile;
}

std::optional<TLayeredFormat> LoadLayered(const QString& fileName, TLayerStack& stack) {
    if (std::optional<TLoadedLayers> loaded = ReadIfOpenRaster(fileName)) {
        stack.LoadPicture(std::move(*loaded));
        return TLayeredFormat::OpenRaster;
    }
    const std::string name = NativeFileName(fileName);
    // Named as OpenRaster, the file is told that it is none rather than read as layers.
    if (IsOpenRasterName(fileName) && FileExists(name))
        throw EInvalidOpenRaster("not an OpenRaster file");
    if (!stack.LoadFromFile(name))
        return std::nullopt;
    return TLayeredFormat::LayerFile;
}

void SaveLayered(const QString& fileName, TLayerStack& stack, TLayeredFormat format) {
    if (format == TLayeredFormat::OpenRaster)
        stack.SaveWith([&fileName](const TLayerList& layers, int width, int height) {
            WriteOpenRaster(fileName, layers, width, height);
        });
    else
        stack.SaveToFile(NativeFileName(fileName));
}

void SaveLayered(const QString& fileName, TLayerStack& stack) {
    SaveLayered(fileName, stack, LayeredFormatOfName(fileName));
}
