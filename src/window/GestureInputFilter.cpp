/*
 * Swallows key and mouse button events of the watched objects while the busy callback answers
 * true; other events, such as mouse moves, pass on.
 */
#include "window/GestureInputFilter.h"

#include <QEvent>
#include <utility>

// busy is called for each filtered event without a check, so it must not be empty.
TGestureInputFilter::TGestureInputFilter(std::function<bool()> busy, QObject* parent)
    : QObject(parent), FBusy(std::move(busy)) {}

void TGestureInputFilter::Watch(QObject* target) {
    target->installEventFilter(this);
}

bool TGestureInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (FBusy()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
