/*
 * Lays out the placed controls again after each Place and each resize of the container, which an
 * event filter reports.
 */
#include "controls/TAnchors.h"

#include <QEvent>

TAnchors::TAnchors(QWidget* container)
    : QObject(container), FContainer(container), FDesignSize(container->size()) {
    container->installEventFilter(this);
}

void TAnchors::Place(QWidget* control, const QRect& bounds, unsigned anchors) {
    FEntries.push_back({control, bounds, anchors});
    Realign();
}

bool TAnchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FContainer && event->type() == QEvent::Resize)
        Realign();
    // The base returns false, so the container still handles its own resize.
    return QObject::eventFilter(watched, event);
}

namespace {

// One axis: position and length for a container grown by delta.
std::pair<int, int> Anchor(int pos, int length, int delta, bool nearSide, bool farSide) {
    // A length of 80 with a delta of -100 becomes 0, not -20.
    if (nearSide && farSide)
        return {pos, std::max(0, length + delta)};
    if (farSide)
        return {pos + delta, length};
    return {pos, length};
}

} // namespace

void TAnchors::Realign() {
    // Measured from the design size, not the last size, so a control squeezed to 0 regains its
    // full length when the container grows back.
    const int dx = FContainer->width() - FDesignSize.width();
    const int dy = FContainer->height() - FDesignSize.height();
    for (const TEntry& e : FEntries) {
        const auto [x, w] =
            Anchor(e.Bounds.x(), e.Bounds.width(), dx, e.Anchors & akLeft, e.Anchors & akRight);
        const auto [y, h] =
            Anchor(e.Bounds.y(), e.Bounds.height(), dy, e.Anchors & akTop, e.Anchors & akBottom);
        e.Control->setGeometry(x, y, w, h);
    }
}
