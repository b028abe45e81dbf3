/*
 * Gives each test a fresh, exposed main window and acts on it with synthetic mouse events and an
 * automatic answer to a message box. The buttons held down live in one file-wide mask: a press
 * adds to it, a release takes from it, and the events sent between carry it. A drag is a press,
 * its moves and a release in that order.
 */
#include "MainWindowSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {
Qt::MouseButtons Held;

void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, Held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

void MainWindowTest::SetUp() {
    ResetMainUnitState();
    Held = Qt::NoButton;
    Main = std::make_unique<TMain>();
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
}

void MainWindowTest::TearDown() {
    Main.reset();
}

void MainWindowTest::Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
    Held |= button;
    Send(widget, QEvent::MouseButtonPress, at, button);
}

void MainWindowTest::Move(QWidget* widget, QPoint to) {
    Send(widget, QEvent::MouseMove, to, Qt::NoButton);
}

void MainWindowTest::Release(QWidget* widget, QPoint at, Qt::MouseButton button) {
    Held &= ~Qt::MouseButtons(button);
    Send(widget, QEvent::MouseButtonRelease, at, button);
}

void MainWindowTest::Drag(QWidget* widget, QPoint from, std::initializer_list<QPoint> path) {
    Press(widget, from);
    QPoint last = from;
    for (QPoint p : path) {
        Move(widget, p);
        last = p;
    }
    Release(widget, last);
}

QString MainWindowTest::TextOfModalBox(const std::function<void()>& action) {
    QString text;
    // Queued before action runs, because a modal box blocks action in its own event loop, where
    // this timer fires.
    QTimer::singleShot(0, [&text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    action();
    return text;
}
