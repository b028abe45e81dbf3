#include "document/LayerStackFile.h"

#include "document/LayerStack.h"
#include "platform/FileReplace.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <utility>

void SaveLayersToStream(TStream& stream, const TLayerList& layers) {
    std::vector<TLayerSource> sources;
    sources.reserve(layers.size());
    for (const auto& layer : layers)
        sources.push_back({layer->VisibleByte(), nullptr, &layer->Surface()});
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

namespace {

// The size a load asks the records for: a fixed size takes the largest record's, however
// small; otherwise the picture is never smaller than the canvas.
int LoadWidth(const TLayerStack& stack) {
    return stack.Frame().FixedSize() ? 1 : stack.Frame().Width();
}

int LoadHeight(const TLayerStack& stack) {
    return stack.Frame().FixedSize() ? 1 : stack.Frame().Height();
}

} // namespace

void SaveToFile(TLayerStack& stack, const std::string& fileName) {
    stack.SaveWith(
        [&fileName](const TLayerList& layers, int, int) { SaveLayersToFile(fileName, layers); });
}

void SaveToStream(const TLayerStack& stack, TStream& stream) {
    SaveLayersToStream(stream, stack.Layers());
}

bool LoadFromFile(TLayerStack& stack, const std::string& fileName) {
    std::optional<TLoadedLayers> loaded =
        LoadLayersFromFile(fileName, LoadWidth(stack), LoadHeight(stack));
    if (!loaded)
        return false;
    stack.LoadLayers(std::move(*loaded));
    return true;
}

void LoadFromStream(TLayerStack& stack, TStream& stream) {
    stack.LoadLayers(LoadLayersFromStream(stream, LoadWidth(stack), LoadHeight(stack)));
}
