#pragma once
// TImageLayer: one 24-bit layer of the picture with a visibility flag and a change
// notification. A pixel of exactly clKeyColor is transparent; every other colour is opaque.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <cstdint>
#include <memory>

class TImageLayer : public TObject {
public:
    // A visible layer of the given size whose pixels are all clKeyColor.
    TImageLayer(int width, int height);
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
    // is transparent whatever brush the last drawing left on its canvas.
    void Resize(int width, int height);

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::uint8_t FVisible = 1;
    TNotifyEvent FOnChange;
};
