/*
 * An application-wide event filter passes key presses and releases aimed at FWindow's widgets to
 * FHandler; a true result stops the event, false lets it travel on. The filter doesn't consult
 * KeysAreCommands, so a handler that must spare typed text has to ask it itself.
 */
#include "window/WindowKeys.h"

#include "views/TextBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <utility>

TWindowKeys::TWindowKeys(QWidget* window, std::function<bool(const QKeyEvent&)> handler)
    : QObject(window), FWindow(window), FHandler(std::move(handler)) {
    qApp->installEventFilter(this);
}

bool TWindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // The filter also sees keys sent to QWindow objects and to widgets of other windows, such as
    // dialogs; those pass untouched.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != FWindow)
        return false;
    return FHandler(*static_cast<QKeyEvent*>(event));
}

namespace {

bool TakesText(const QWidget* widget) {
    if (widget == nullptr)
        return false;
    // A combo box that is not editable takes no text, so its keys may still be commands.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const TTextBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

bool KeysAreCommands() {
    return QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr && !TakesText(QApplication::focusWidget());
}
