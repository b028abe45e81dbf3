#pragma once
// TImagePart: the view and drag handle of the floating piece. A child control of the canvas
// without a native window that shows a TFloatingPiece it does not own (the document's
// selection) at the piece's place in the picture: its pixels over the composite with
// clKeyColor see-through and a white dotted outline. It follows the left-button drag, moving
// the piece in the picture by whole pixels, and reports the drop through OnDrop. It knows
// nothing of layers or the main window.

#include "document/FloatingPiece.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <vector>

class TImagePart : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TImagePart(TFloatingPiece& piece, QWidget* owner = nullptr);
    ~TImagePart() override;

    // Shows piece, which changed or took the shown one's place: the control takes its size
    // and place.
    void ShowPiece(TFloatingPiece& piece);
    // Where picture pixel (0, 0) lies in the parent and the view's zoom: the control moves
    // and scales with them, and the piece keeps its place in the picture.
    void SetView(TPoint origin, double zoom);
    // Moves the piece to a place in the picture and the control with it.
    void MoveToPlace(TPoint place);

    // Raised as the very last step of a left release that ended a drag; the handler may
    // delete the piece.
    TNotifyEvent OnDrop;

    TFloatingPiece& Piece() { return *FPiece; }
    const TFloatingPiece& Piece() const { return *FPiece; }
    const TBitmap& Bitmap() const { return FPiece->Bitmap(); }
    const std::vector<TPoint>& Points() const { return FPiece->Points(); }
    bool Dragging() const { return FDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Losing the window's activation during a drag (the mouse grab goes with it) ends the
    // drag as a left release would.
    bool event(QEvent* event) override;

private:
    // Gives the control the piece's size and place.
    void FitPiece();
    // Ends a drag and raises OnDrop; the caller touches nothing of the piece afterwards.
    void EndDrag();
    // The part of the piece in area (piece pixels) as the screen shows it one to one; with
    // outline false only its pixels.
    QImage Picture(const QRect& area, bool outline = true) const;
    // Paints area (control pixels) at a zoom other than one: the pixels scaled and the outline
    // one screen pixel wide.
    void PaintZoomed(QPainter& painter, const QRect& area) const;

    TFloatingPiece* FPiece;
    TPoint FCanvasOrigin;
    double FZoom = 1;
    bool FDragging = false;
    TPoint FDragOrigin;
};
