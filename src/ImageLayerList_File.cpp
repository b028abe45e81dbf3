// TImageLayerList's layer file and screen export. The byte work is in LayerFile; this side
// turns the stack into records and back.

#include "ImageLayerList.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <QFile>
#include <cstring>

namespace {

// The name the platform's file calls take; texts built from it read as the user's name.
std::string NativeName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

} // namespace

void TImageLayerList::SaveToFile(const QString& fileName) {
    std::vector<TLayerSource> layers;
    layers.reserve(FLayers.size());
    for (const auto& layer : FLayers)
        layers.push_back({layer->VisibleByte(), &layer->Bitmap()});
    ReplaceFile(NativeName(fileName), true,
                [&layers](TStream& stream) { WriteLayerFile(stream, layers); });
}

// The whole file is read and turned into layers before the stack is touched, so a damaged
// file leaves the open picture as it was.
bool TImageLayerList::LoadFromFile(const QString& fileName) {
    const std::string name = NativeName(fileName);
    if (!FileExists(name))
        return false;
    std::vector<TLayerRecord> records;
    {
        TFileStream stream(name, fmOpenRead);
        records = ReadLayerFile(stream, width(), height());
    }

    std::vector<std::unique_ptr<TImageLayer>> layers;
    layers.reserve(records.size());
    for (TLayerRecord& record : records) {
        auto layer = std::make_unique<TImageLayer>(width(), height());
        // Both are pf24bit of the control's size, so their rows line up byte for byte.
        TBitmap& bitmap = layer->Bitmap();
        const std::size_t bytes = bitmap.Stride() * std::size_t(bitmap.Height());
        if (bytes != 0)
            std::memcpy(bitmap.ScanLine(0), record.Bitmap->ScanLine(0), bytes);
        layer->SetVisible(record.Visible);
        // Each picture goes as soon as it is copied, to keep two stacks' worth at most.
        record.Bitmap.reset();
        layers.push_back(std::move(layer));
    }
    for (auto& layer : layers)
        layer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    FLayers.swap(layers);
    Repaint();
    return true;
}

void TImageLayerList::SaveImageToFile(const QString& fileName) {
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    // A bitmap sized before its canvas is used is white.
    picture.SetSize(width(), height());
    DrawLayers(picture.Canvas(), ClientRect(), ClientRect());
    ReplaceFile(NativeName(fileName), false,
                [&picture](TStream& stream) { picture.SaveToStream(stream); });
}
