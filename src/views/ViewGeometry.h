#pragma once
// TViewGeometry: where the picture lies in a view at a zoom. Screen points map to picture
// pixels and back; the scroll position is kept within the picture; a picture smaller than
// the view is centred where centring is on. Pure arithmetic, so the view's widget stays a
// thin layer over it.

#include "platform/Types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

class TViewGeometry {
public:
    // The zoom steps, as factors; 1 is the design's one-to-one view.
    static constexpr std::array<double, 16> ZoomSteps{
        0.015625, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

    double Zoom() const { return FZoom; }
    QSize View() const { return FView; }
    QSize Picture() const { return FPicture; }
    // The screen position of the view's left and top edges in the zoomed picture.
    QPoint Scroll() const { return FScroll; }

    void SetView(QSize view);
    void SetPicture(QSize picture);
    // Whether a picture smaller than the view is centred (otherwise it keeps to the top-left
    // corner, as the one-to-one view of a picture that follows the window does).
    void SetCentred(bool centred);
    void SetScroll(QPoint scroll);
    // Zooms to zoom keeping the picture point under anchor (view coordinates) where it is.
    void ZoomAt(double zoom, QPoint anchor);

    // The zoomed picture's size on the screen.
    QSize ScreenSize() const;
    // How far the view can scroll in each direction (0 where the picture fits).
    QSize ScrollRange() const;
    // Where the picture's top-left corner lies in the view.
    QPoint Origin() const;
    // The picture pixel under a view point (it may lie outside the picture).
    TPoint ToPicture(QPoint view) const;
    // The view rectangle a rectangle of picture pixels covers.
    QRect ToView(const TRect& picture) const;
    // The picture pixels the view shows at least in part, within the picture.
    TRect Shown() const;

    // The next step above or below zoom; zoom itself at either end.
    static double StepIn(double zoom);
    static double StepOut(double zoom);
    // The largest zoom at which the whole picture fits the view: from 100 % up the largest
    // step, so that picture pixels stay squares of whole screen pixels; below it any zoom,
    // between the steps too, but never below the smallest step. 100 % when the picture has no
    // size.
    static double FitZoom(QSize picture, QSize view);

private:
    void Clamp();

    double FZoom = 1;
    QSize FView;
    QSize FPicture;
    QPoint FScroll;
    bool FCentred = false;
};
