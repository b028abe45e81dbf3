#pragma once
// TImageLayerList: the view of the layer document. It owns the TLayerStack, shows its
// composed picture at a zoom with scroll bars, gives it the control's size and hands the
// mouse to the tool engine in picture pixels; every document operation is the stack's.

#include "controls/MouseEvents.h"
#include "document/Document.h"
#include "views/MaskOutline.h"
#include "views/ViewGeometry.h"

#include <QCursor>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;
class QScrollBar;
class QTimer;

class TImageLayerList : public QWidget, private TDocumentListener {
    Q_OBJECT
public:
    // The document must outlive the view.
    explicit TImageLayerList(TDocument& document, QWidget* owner = nullptr);
    ~TImageLayerList() override;

    // Gives the document's canvas the control's size.
    void ResizeLayers();
    TRect ClientRect() const { return {0, 0, width(), height()}; }

    // Mouse handlers, given picture pixels. A press of the middle button, or of the left one
    // while the pan key is held, pans the view and reaches no handler.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // Called after the zoom, the scroll position or the picture's place changed.
    std::function<void()> OnViewChange;
    // Called when the pointer moves over the view: the picture pixel under it, or none
    // (false) when it left the view.
    std::function<void(bool over, TPoint pixel)> OnPointer;

    // Ends a press whose mouse grab the system took away, as a left release at (-1, -1),
    // and lets go of the pan key.
    void CancelMouseMode();
    // While the pan key (the window's choice) is held, the left button pans and the pointer
    // shows an open hand.
    void SetPanKey(bool held);
    bool PanKeyHeld() const { return FPanKey; }
    // Whether the pointer is over the control: it entered or moved over it and has not left.
    bool PointerOver() const { return FPointerOver; }

    // ---- The view: zoom and scrolling ------------------------------------------------
    double Zoom() const { return FGeometry.Zoom(); }
    // Zooms keeping the picture point under anchor (control coordinates) in its place.
    void SetZoom(double zoom, QPoint anchor);
    // The same about the centre of the view.
    void SetZoom(double zoom);
    void ZoomIn() { SetZoom(TViewGeometry::StepIn(Zoom())); }
    void ZoomOut() { SetZoom(TViewGeometry::StepOut(Zoom())); }
    // The largest zoom that shows the whole picture (TViewGeometry::FitZoom).
    void ZoomToFit();
    QPoint Scroll() const { return FGeometry.Scroll(); }
    void SetScroll(QPoint scroll);
    // The grid between picture pixels, drawn from GridZoom up while on.
    static constexpr double GridZoom = 8;
    bool GridVisible() const { return FGrid; }
    void SetGridVisible(bool visible);
    // Where picture pixel (0, 0) lies in the control, and the control point of a picture
    // point.
    QPoint PictureOrigin() const { return FGeometry.Origin(); }
    QPoint ToScreen(TPoint point) const;
    TPoint ToPicture(QPoint point) const { return FGeometry.ToPicture(point); }
    // Where a piece brought in from outside (an import, a paste) floats: the top-left corner
    // of the part of the picture the view shows, in picture pixels.
    TPoint PastePlace() const;
    // The part of the control the picture is seen in: all of it but the scroll bars shown.
    QRect ViewRect() const;
    QScrollBar* HorizontalBar() const { return FHorizontal; }
    QScrollBar* VerticalBar() const { return FVertical; }
    // The selected pixels' outline shows as black and white dashes that move along it a step
    // every AntsTickMs while pixels are selected.
    static constexpr int AntsTickMs = 200;
    int AntsPhase() const { return FAntsPhase; }
    bool AntsMarching() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Shows area (picture pixels) of the composed picture before returning.
    void PictureChanged(const TRect& area) override;
    // The selected pixels changed or moved: the outline is found anew and shown.
    void SelectionChanged() override;
    void PaintPicture(QPainter& painter, const QRect& area);
    void PaintAnts(QPainter& painter, const QRect& area);
    // Where the outline lies in the control, grown by a pixel: what its repaint covers.
    QRect AntsRect() const;
    // Brings the geometry, the scroll bars and the composite's shown rectangle up to date with the
    // control's and the picture's sizes, then repaints the view when anything moved.
    void UpdateView();
    // Scrolls the view by a distance while a drag is held at or past its edge, and tells
    // the handler of the move to the point now under the pointer.
    void ScrollAtEdge();
    // Ends a pan, the hand open again while the pan key is still held.
    void EndPan();

    TDocument& FDocument;
    TLayerStack& FStack;
    TViewGeometry FGeometry;
    QScrollBar* FHorizontal = nullptr;
    QScrollBar* FVertical = nullptr;
    QTimer* FEdgeTimer = nullptr;
    bool FGrid = true;
    bool FUpdating = false;
    // The view as the screen and OnViewChange last had it.
    struct TShownView {
        QPoint Origin;
        double Zoom = 1;
        QSize View;
        bool operator==(const TShownView&) const = default;
    };
    TShownView FShownView;
    Qt::MouseButtons FPressed;
    // A pan: the button that drags it, where it began and the scroll position then; the
    // cursor to go back to once neither a pan nor the pan key holds the hand.
    bool FPanning = false;
    Qt::MouseButton FPanButton = Qt::NoButton;
    QPoint FPanStart;
    QPoint FPanScroll;
    bool FPanKey = false;
    QCursor FPanCursor;
    QPoint FLastPointer;
    bool FPointerOver = false;
    // The outline of the mask it was found for, and the dashes' phase.
    const TSelectionMask* FOutlineMask = nullptr;
    std::vector<TOutlineEdge> FOutline;
    QTimer* FAntsTimer = nullptr;
    int FAntsPhase = 0;
};
