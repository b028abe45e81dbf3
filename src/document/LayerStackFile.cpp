#include "document/LayerStackFile.h"

#include "platform/FileReplace.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <utility>

void SaveLayersToStream(TStream& stream, const TLayerList& layers) {
    std::vector<TLayerSource> sources;
    sources.reserve(layers.size());
    for (const auto& layer : layers)
        sources.push_back({layer->VisibleByte(), &layer->Bitmap()});
    WriteLayerFile(stream, sources);
}

void SaveLayersToFile(const std::string& fileName, const TLayerList& layers) {
    ReplaceFile(fileName, true, [&layers](TStream& stream) { SaveLayersToStream(stream, layers); });
}

TLoadedLayers LoadLayersFromStream(TStream& stream, int width, int height) {
    std::vector<TLayerRecord> records = ReadLayerFile(stream, width, height);
    TLoadedLayers loaded;
    // The reader gives every record the same size, at least the one asked for.
    loaded.Width = records.empty() ? width : records.front().Bitmap->Width();
    loaded.Height = records.empty() ? height : records.front().Bitmap->Height();
    loaded.Layers.reserve(records.size());
    // Each record's picture becomes its layer's pixels as it is.
    for (TLayerRecord& record : records) {
        auto layer = std::make_unique<TImageLayer>(std::move(record.Bitmap));
        layer->SetVisible(record.Visible);
        loaded.Layers.push_back(std::move(layer));
    }
    return loaded;
}

std::optional<TLoadedLayers> LoadLayersFromFile(const std::string& fileName, int width,
                                                int height) {
    if (!FileExists(fileName))
        return std::nullopt;
    TFileStream stream(fileName, fmOpenRead);
    return LoadLayersFromStream(stream, width, height);
}
