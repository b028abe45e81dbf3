#pragma once
// The layer document and its view: TImageLayer, one 24-bit layer with a visibility flag,
// and TImageLayerList, the control that owns the stack of layers, composites them over a
// checkerboard and moves them to and from files.

#include "ImageShared.h"
#include "controls/MouseEvents.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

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
    void DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest);
    // Gives the bitmap a new size in one step; new pixels are clKeyColor, so a grown layer
    // is transparent whatever brush the last drawing left on its canvas.
    void Resize(int width, int height);

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::uint8_t FVisible = 1;
    TNotifyEvent FOnChange;
};

class TImageLayerList : public QWidget {
    Q_OBJECT
public:
    explicit TImageLayerList(QWidget* owner = nullptr);
    ~TImageLayerList() override;

    int Count() const { return int(FLayers.size()); }
    // The layer at index, or nullptr outside 0..Count-1.
    TImageLayer* GetLayer(int index) const;
    // The current layer's index; it may name no layer after deletions and loads.
    int ItemIndex() const { return FItemIndex; }
    // Makes layer value current when it exists; otherwise nothing.
    void SetItemIndex(int value);
    TImageLayer& WorkLayer() { return *FWorkLayer; }

    // While off, layer changes do not repaint; switching it on repaints once what changed.
    void SetAutoRepaint(bool value);
    bool AutoRepaint() const { return FAutoRepaint; }

    // Appends an empty visible layer on top; its index, or -1.
    int AddLayer();
    // Inserts an empty visible layer at index (0..Count); no repaint, FItemIndex untouched.
    bool InsertLayer(int index);
    // Frees the layer at index; repaints whether or not the index was valid.
    bool DeleteLayer(int index);
    void Clear();
    // Gives every layer and then the work layer the control's size, composing once.
    void ResizeLayers();
    // Records what a layer's change touched and, while automatic repaint is on, repaints it.
    void LayerChange(TObject* sender);

    // The off-screen 32-bit picture of the client area that the screen shows.
    TCanvas& Canvas() { return FCanvas.Canvas(); }
    TRect ClientRect() const { return {0, 0, width(), height()}; }

    // Composes the checkerboard and the layers into Canvas and shows it at once.
    void Repaint();
    // Composes the whole picture into Canvas without showing it.
    void Paint();
    // The checkerboard over area, tiled from the control's top-left corner.
    void PaintBackground(const TRect& area);
    // Visible layers bottom to top, the visible work layer directly above the current one.
    void DrawLayers(TCanvas& canvas, const TRect& source, const TRect& dest);
    // The layer file and the screen export (ImageLayerList_File.cpp); file errors are raised.
    // Writes every layer with its visibility byte; the previous file becomes fileName + "~".
    void SaveToFile(const QString& fileName);
    // Replaces the stack by the file's layers, fitted to the control's size, once the whole
    // file has been read; ItemIndex stays. False when no file has that name (or it is a
    // folder); a damaged file raises and leaves the stack as it was.
    bool LoadFromFile(const QString& fileName);
    // The visible layers composited onto white, as a 32-bit BMP of the control's size.
    void SaveImageToFile(const QString& fileName);
    // How many times the picture has been composed; lets tests count repaints.
    int PaintCount() const { return FPaintCount; }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Ends a press whose mouse grab the system took away, as a left release at (-1, -1).
    void CancelMouseMode();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateBackground();
    // Composes and shows the rectangle changed since the last repaint; every repaint,
    // whole or partial, counts once.
    void RepaintChanged();
    void Compose(const TRect& area);
    void ComposeSplit();
    std::unique_ptr<TImageLayer> NewLayer();

    std::unique_ptr<TBitmap> FBackground;
    std::vector<std::unique_ptr<TImageLayer>> FLayers;
    std::unique_ptr<TImageLayer> FWorkLayer;
    int FItemIndex = 0;
    bool FAutoRepaint = false;
    TBitmap FCanvas;
    int FPaintCount = 0;
    // The union of the rectangles changed since the last repaint.
    TRect FChanged;
    // While the work layer shows, what lies below it (the backdrop and the layers up to the
    // current one) and what lies above it (clKeyColor where no upper layer covers) are kept
    // composed, so that a gesture's move composes three pictures instead of every layer.
    // Any change but the work layer's makes them stale.
    TBitmap FBelow;
    TBitmap FAbove;
    bool FSplitValid = false;
    Qt::MouseButtons FPressed;
};
