#pragma once
// TImagePart: the floating piece. A child control of the canvas without a native window
// that holds a rectangle of lifted pixels, shows them over the composite with clKeyColor
// see-through and a white dotted outline, follows the left-button drag and reports the
// drop through OnDrop. It knows nothing of layers or the main window.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class TImagePart : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TImagePart(QWidget* owner = nullptr);
    ~TImagePart() override;

    // A rectangular piece holding source's pixels in rect (Right >= Left, Bottom >= Top);
    // with cut the rectangle then becomes clKeyColor on the source in one operation.
    void GrabRect(TCanvas& source, TRect rect, bool cut);
    // A free-form piece: the even-odd polygon through points (at least one), bounded by
    // their box grown by one to the right and below. Pixels outside the shape are
    // clKeyColor; with cut the shape's pixels become clKeyColor on the source.
    void GrabPolygon(TCanvas& source, std::vector<TPoint> points, bool cut);
    // Copies the piece onto dest at rect (the piece's size), clKeyColor pixels left out.
    void PasteTo(TCanvas& dest, TRect rect);
    // The same for the part of rect inside within only.
    void PasteTo(TCanvas& dest, TRect rect, const TRect& within);

    // Raised as the very last step of a left release that ended a drag; the handler may
    // delete the piece.
    TNotifyEvent OnDrop;

    const TBitmap& Bitmap() const { return *FBitmap; }
    const std::vector<TPoint>& Points() const { return FPoints; }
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
    void CopyFrom(TCanvas& source, const TRect& rect);
    // Ends a drag and raises OnDrop; the caller touches nothing of the piece afterwards.
    void EndDrag();
    QImage Picture(const QRect& area) const;

    std::unique_ptr<TBitmap> FBitmap;
    std::vector<TPoint> FPoints;
    bool FDragging = false;
    TPoint FDragOrigin;
};
