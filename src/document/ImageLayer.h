#pragma once
// TImageLayer: one 24-bit layer of the picture with a visibility flag and a change
// notification. A pixel of exactly clKeyColor is transparent; every other colour is opaque.
//
// The layer also knows, from the rectangles its changes report, where it may have pixels
// (its bound) and which tiles are opaque all over, so that composing can leave out what it
// cannot show. Both are kept on the safe side: a change can only grow the bound and makes
// the tiles it touches unknown again until they are looked at.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TImageLayer : public TObject {
public:
    // A visible layer of the given size whose pixels are all clKeyColor.
    TImageLayer(int width, int height);
    // A visible layer holding pixels (made pf24bit), taken over as they are: a loaded
    // picture becomes a layer without a copy.
    explicit TImageLayer(std::unique_ptr<TBitmap> pixels);
    ~TImageLayer() override;
    TImageLayer(const TImageLayer&) = delete;
    TImageLayer& operator=(const TImageLayer&) = delete;

    TCanvas& GetCanvas() { return FBitmap->Canvas(); }
    TBitmap& Bitmap() { return *FBitmap; }
    const TBitmap& Bitmap() const { return *FBitmap; }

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

    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    // Passes a change of the bitmap (or of the visibility) on to the owner.
    void Change(TObject* sender);

    // Fills every pixel with clKeyColor, leaving the brush as it was; one notification.
    void Clear();
    // The same for the pixels of rect only.
    void ClearRect(const TRect& rect);
    // Copies the layer onto canvas with clKeyColor pixels left out; the target notifies once.
    void DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) const;
    // Gives the bitmap a new size in one step; new pixels are clKeyColor, so a grown layer
    // is transparent whatever brush the last drawing left on its canvas. Raises
    // EOutOfMemory when the memory cannot be had, leaving the layer as it was.
    void Resize(int width, int height);

    // The opacity tiles: columns TileWidth wide and rows TileHeight high from the top-left.
    static constexpr int TileWidth = 256;
    static constexpr int TileHeight = 16;
    // A rectangle holding every pixel that is not clKeyColor; it may be larger than that.
    // Found by looking at the pixels when they were written past the canvas.
    TRect Bound() const;
    // The bound when it is known, else the whole picture: never looks at the pixels.
    TRect CheapBound() const;
    // Whether no pixel of tile (column, row) inside the picture is clKeyColor; a tile
    // changed since it was last looked at is looked at now.
    bool TileOpaque(int column, int row) const;
    // The pixels were written directly, without a change notification: what is known of
    // them is found again when next needed.
    void PixelsReplaced();

private:
    // What both constructors set up: the format, a canvas that draws clKeyColor when it
    // clears, and the change notification.
    void Prepare();

    enum class TTile : std::uint8_t { Unknown, Opaque, Open };

    // What a change of area (in picture coordinates) does to the bound and the tiles.
    void Touch(const TRect& area);
    // Sets the tiles within area to state, giving the grid the picture's shape first.
    void MarkTiles(const TRect& area, TTile state) const;
    TRect TileRect(int column, int row) const;

    std::unique_ptr<TBitmap> FBitmap;
    mutable TRect FBound;
    mutable bool FBoundKnown = false;
    mutable std::vector<TTile> FTiles;
    mutable int FTileColumns = 0;
    mutable int FTileRows = 0;
    std::uint8_t FVisible = 1;
    std::string FName;
    TNotifyEvent FOnChange;
};
