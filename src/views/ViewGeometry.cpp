/*
 * Keeps a view size, picture size, zoom and scroll position, and converts between view points and
 * picture pixels from them. Origin is the link: it turns scroll or centring into the picture's
 * corner, and ToPicture, ToView and ZoomAt all count from it. Changes to either size, the scroll
 * or the zoom end in Clamp, so the scroll stays within ScrollRange.
 */
#include "views/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Zoomed lengths are rounded up, so the last picture pixel always has its place.
int Scaled(int length, double zoom) {
    // 3 pixels at zoom 0.5 are 1.5 long and take 2 screen pixels.
    return int(std::ceil(double(length) * zoom));
}

} // namespace

void TViewGeometry::SetView(QSize view) {
    FView = view;
    Clamp();
}

void TViewGeometry::SetPicture(QSize picture) {
    FPicture = picture;
    Clamp();
}

// No Clamp is needed, since the scroll range does not depend on centring.
void TViewGeometry::SetCentred(bool centred) {
    FCentred = centred;
}

void TViewGeometry::SetScroll(QPoint scroll) {
    FScroll = scroll;
    Clamp();
}

void TViewGeometry::Clamp() {
    const QSize range = ScrollRange();
    FScroll.setX(std::clamp(FScroll.x(), 0, range.width()));
    FScroll.setY(std::clamp(FScroll.y(), 0, range.height()));
}

QSize TViewGeometry::ScreenSize() const {
    return {Scaled(FPicture.width(), FZoom), Scaled(FPicture.height(), FZoom)};
}

QSize TViewGeometry::ScrollRange() const {
    const QSize screen = ScreenSize();
    return {std::max(0, screen.width() - FView.width()),
            std::max(0, screen.height() - FView.height())};
}

QPoint TViewGeometry::Origin() const {
    const QSize screen = ScreenSize();
    // Each axis decides for itself: a length of 40 in a view of 100 starts at 30 when centred,
    // while the other axis may be scrolled.
    const auto axis = [&](int screenLength, int viewLength, int scroll) {
        if (screenLength <= viewLength)
            return FCentred ? (viewLength - screenLength) / 2 : 0;
        return -scroll;
    };
    return {axis(screen.width(), FView.width(), FScroll.x()),
            axis(screen.height(), FView.height(), FScroll.y())};
}

TPoint TViewGeometry::ToPicture(QPoint view) const {
    const QPoint origin = Origin();
    // Floor, not truncation, so that points left of or above the picture get negative pixels: one
    // screen pixel left of the origin at zoom 2 is pixel -1, not 0.
    return {int(std::floor(double(view.x() - origin.x()) / FZoom)),
            int(std::floor(double(view.y() - origin.y()) / FZoom))};
}

QRect TViewGeometry::ToView(const TRect& picture) const {
    const QPoint origin = Origin();
    const int left = origin.x() + int(std::floor(double(picture.Left) * FZoom));
    const int top = origin.y() + int(std::floor(double(picture.Top) * FZoom));
    const int right = origin.x() + Scaled(picture.Right, FZoom);
    const int bottom = origin.y() + Scaled(picture.Bottom, FZoom);
    // QRect's corner points are inclusive, whereas Right and Bottom lie one past the last pixel.
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

TRect TViewGeometry::Shown() const {
    const TPoint first = ToPicture({0, 0});
    const TPoint last = ToPicture({FView.width() - 1, FView.height() - 1});
    return IntersectRect({first.X, first.Y, last.X + 1, last.Y + 1},
                         {0, 0, FPicture.width(), FPicture.height()});
}

void TViewGeometry::ZoomAt(double zoom, QPoint anchor) {
    // Must be read before FZoom changes, as it depends on the old zoom.
    const QPoint origin = Origin();
    // The picture point under the anchor, in fractions of a pixel, stays under it.
    const double pictureX = double(anchor.x() - origin.x()) / FZoom;
    const double pictureY = double(anchor.y() - origin.y()) / FZoom;
    FZoom = zoom;
    // With the origin at 0 and the anchor at 100, going from zoom 1 to 2 puts the point at 200, so
    // the scroll becomes 100.
    FScroll = {int(std::lround(pictureX * zoom)) - anchor.x(),
               int(std::lround(pictureY * zoom)) - anchor.y()};
    Clamp();
}

double TViewGeometry::StepIn(double zoom) {
    for (const double step : ZoomSteps)
        if (step > zoom)
            return step;
    return ZoomSteps.back();
}

double TViewGeometry::StepOut(double zoom) {
    for (auto step = ZoomSteps.rbegin(); step != ZoomSteps.rend(); ++step)
        if (*step < zoom)
            return *step;
    return ZoomSteps.front();
}

double TViewGeometry::FitZoom(QSize picture, QSize view) {
    if (picture.isEmpty())
        return 1;
    const auto fits = [&](double zoom) {
        return Scaled(picture.width(), zoom) <= view.width() &&
               Scaled(picture.height(), zoom) <= view.height();
    };
    if (fits(1)) {
        // A 100 by 100 picture in a 350 by 250 view gets 2, since 3 would need 300 in height. The
        // loop is sure to return, because 1 is itself a step.
        for (auto step = ZoomSteps.rbegin(); step != ZoomSteps.rend(); ++step)
            if (fits(*step))
                return *step;
    }
    double zoom =
        std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
    // The quotient may round up past the view by a fraction, which the zoomed size's
    // rounding up turns into a pixel.
    while (zoom > ZoomSteps.front() && !fits(zoom))
        zoom = std::nextafter(zoom, 0.0);
    // A picture too large even for the smallest step gets that step and has to be scrolled.
    return std::clamp(zoom, ZoomSteps.front(), 1.0);
}
