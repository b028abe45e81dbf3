#pragma once
// The OpenRaster benchmarks' pictures: 4096 x 4096 x 16 with every layer drawn over seven
// eighths of its width, and 8192 x 8192 x 16 with one 256 x 256 drawing a layer.

#include "document/ImageLayer.h"
#include "document/LayerStackFile.h"

#include <cstdint>
#include <memory>

struct TOpenRasterPicture {
    int Width = 0;
    int Height = 0;
    TLayerList Layers;
};

// A painting's texture: smooth colour with a little noise, so that PNG's filters and deflate
// work as hard as on a drawn picture.
inline void PaintTexture(TImageLayer& layer, int left, int top, int right, int bottom, int seed) {
    std::uint32_t noise = std::uint32_t(seed) * 2654435761u + 1;
    for (int y = top; y < bottom; ++y) {
        auto row = layer.Surface().Cursor(y);
        for (int x = left; x < right; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t p[3];
            p[0] = std::uint8_t(x / 16 + seed * 16 + (noise >> 29));
            p[1] = std::uint8_t(y / 16 + (noise >> 30));
            p[2] = std::uint8_t((x + y) / 32 + seed * 5);
            row.Store(x, LoadPixel(p));
        }
    }
}

inline TOpenRasterPicture DenseOpenRasterPicture() {
    TOpenRasterPicture picture{4096, 4096, {}};
    for (int i = 0; i < 16; ++i) {
        auto& layer = *picture.Layers.emplace_back(
            std::make_unique<TImageLayer>(picture.Width, picture.Height));
        PaintTexture(layer, 0, 0, picture.Width * 7 / 8, picture.Height, i);
    }
    return picture;
}

inline TOpenRasterPicture SparseOpenRasterPicture() {
    TOpenRasterPicture picture{8192, 8192, {}};
    for (int i = 0; i < 16; ++i) {
        auto& layer = *picture.Layers.emplace_back(
            std::make_unique<TImageLayer>(picture.Width, picture.Height));
        const int x = 300 + i * 480;
        const int y = 200 + i * 470;
        PaintTexture(layer, x, y, x + 256, y + 256, i);
    }
    return picture;
}
