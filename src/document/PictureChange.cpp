#include "document/PictureChange.h"

#include "platform/PictureLimits.h"

#include <utility>

TPictureChange::TPictureChange(TPictureHost& host, TPictureState other)
    : FHost(host), FOther(std::move(other)) {}

// The layers held are counted whole: while a snapshot shares their pixels the history still
// keeps them alive.
std::size_t TPictureChange::Bytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& layer : FOther.Layers)
        bytes += sizeof(TImageLayer) + std::size_t(LayerBytes(std::uint64_t(layer->Width()),
                                                              std::uint64_t(layer->Height())));
    return bytes;
}
