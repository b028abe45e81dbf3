/*
 * Shows a short message over its sibling widgets and hides it when a single-shot timer runs out.
 */
#include "window/NoteLabel.h"

#include <QTimer>

namespace {

// How long a note stays up.
constexpr int NoteShownMs = 5000;

} // namespace

TNoteLabel::TNoteLabel(QWidget* parent) : QLabel(parent), FTimer(new QTimer(this)) {
    setWordWrap(true);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setMargin(2);
    hide();
    FTimer->setSingleShot(true);
    FTimer->setInterval(NoteShownMs);
    connect(FTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TNoteLabel::Show(const QString& text) {
    setText(text);
    show();
    raise();
    // Starting a running timer restarts it, so a new note gets its full time.
    FTimer->start();
}
