#pragma once
// TImageLayer: one layer of the picture with a visibility flag, an opacity, a blend mode and a
// change notification. Its pixels are a tiled surface (TileSurface.h): a transparent pixel
// reads as clKeyColor; a pixel may also hold partial alpha.
//
// The layer also knows, from the rectangles its changes report, where it may have pixels
// (its bound), kept on the safe side: a change can only grow it. Which tiles are blank or
// opaque all over the surface's tiles know themselves.

#include "platform/Bitmap.h"
#include "platform/BlendMode.h"
#include "platform/TileCanvas.h"
#include "platform/TileSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class TCanvas;

class TImageLayer : public TObject {
public:
    // A visible layer of the given size whose pixels are all clKeyColor; no pixel memory is
    // taken until something is drawn.
    TImageLayer(int width, int height);
    // A visible layer holding a copy of pixels.
    explicit TImageLayer(const TBitmap& pixels);
    explicit TImageLayer(std::unique_ptr<TBitmap> pixels) : TImageLayer(*pixels) {}
    // A visible layer holding surface's tiles, shared.
    explicit TImageLayer(std::unique_ptr<TTileSurface> surface);
    ~TImageLayer() override;
    TImageLayer(const TImageLayer&) = delete;
    TImageLayer& operator=(const TImageLayer&) = delete;

    TTileCanvas& GetCanvas() { return FSurface->Canvas(); }
    TTileSurface& Surface() { return *FSurface; }
    const TTileSurface& Surface() const { return *FSurface; }
    int Width() const { return FSurface->Width(); }
    int Height() const { return FSurface->Height(); }
    TRect BoundsRect() const { return FSurface->BoundsRect(); }
    // A pf24bit copy of the pixels, clKeyColor where they are transparent.
    std::unique_ptr<TBitmap> ToBitmap() const;
    // The colour of one pixel inside the layer.
    TColor Pixel(int x, int y) const;
    // Writes one pixel inside the layer without a change notification.
    void PutPixel(int x, int y, TColor color);

    bool Visible() const { return FVisible != 0; }
    // The stored byte: a layer file's visibility byte is kept as read, so that a later save
    // writes it back unchanged.
    std::uint8_t VisibleByte() const { return FVisible; }
    // Stores value and notifies when it differs from the stored byte.
    void SetVisible(std::uint8_t value);

    // The name the user gave the layer (UTF-8), empty for none: a list then shows the
    // layer's place instead. Setting it notifies nothing, as no pixel changes.
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }

    // How the layer shows over what lies under it: its opacity (0 to 255) scales each pixel,
    // and its mode mixes the colours. Setting them notifies the owner, as the picture changes.
    int Opacity() const { return FOpacity; }
    void SetOpacity(int opacity);
    TBlendMode Mode() const { return FMode; }
    void SetMode(TBlendMode mode);
    // Opacity 255 and the normal mode: an opaque pixel of the layer hides what lies under it.
    bool Plain() const { return FOpacity == 255 && FMode == TBlendMode::Normal; }
    // Whether drawing the layer's area onto another blends rather than copies: it is not
    // plain, or holds partial alpha there.
    bool BlendsOnto(const TRect& area) const;

    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    // Passes a change of the surface (or of the visibility) on to the owner.
    void Change(TObject* sender);

    // Fills every pixel with clKeyColor, leaving the brush as it was; one notification.
    void Clear();
    // The same for the pixels of rect only.
    void ClearRect(const TRect& rect);
    // Copies the layer onto canvas with clKeyColor pixels left out, blending by the layer's
    // opacity and mode and by partial alpha where there is any (BlendsOnto); the target
    // notifies once, and a tile copy refused part-way leaves it as it was.
    void DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) const;
    void DrawTo(TTileCanvas& canvas, const TRect& source, const TRect& dest) const;
    // Copies the pixels of rect as they are, alpha included, onto the same place of target;
    // target notifies once, and a tile copy refused part-way leaves it as it was.
    void CopyTo(TImageLayer& target, const TRect& rect) const;
    // Gives the layer a new size in one step; new pixels are clKeyColor. Raises EOutOfMemory
    // when the memory cannot be had, leaving the layer as it was.
    void Resize(int width, int height);
    // Takes back the size and tiles of kept, a Share() of the surface taken before a Resize,
    // giving kept the present ones: needs no memory, so it turns back a Resize that must be
    // undone when a later part of an operation fails. One notification.
    void TakeBack(TTileSurface& kept);

    // The tiles the composition looks at: the surface's.
    static constexpr int TileWidth = TTileSurface::TileSide;
    static constexpr int TileHeight = TTileSurface::TileSide;
    // A rectangle holding every pixel that is not clKeyColor; it may be larger than that.
    TRect Bound() const;
    // The bound when it is known, else the whole picture: never looks at the pixels.
    TRect CheapBound() const;
    // Whether no pixel of tile (column, row) inside the picture is clKeyColor.
    bool TileOpaque(int column, int row) const;
    // The pixels were written directly, without a change notification: what is known of
    // them is found again when next needed.
    void PixelsReplaced();

private:
    void Prepare();
    void Touch(const TRect& area);

    std::unique_ptr<TTileSurface> FSurface;
    mutable TRect FBound;
    mutable bool FBoundKnown = false;
    std::uint8_t FVisible = 1;
    std::uint8_t FOpacity = 255;
    TBlendMode FMode = TBlendMode::Normal;
    std::string FName;
    TNotifyEvent FOnChange;
};
