#include "controls/TBusyCursor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWindow>

TOverrideCursor::TOverrideCursor(Qt::CursorShape shape) {
    QApplication::setOverrideCursor(shape);
}

TOverrideCursor::~TOverrideCursor() {
    QApplication::restoreOverrideCursor();
}

TBusyCursor::TBusyCursor(QWidget* window, TWork work, const QString& fileName, qint64 bytes) {
    if (bytes >= LargeFileBytes) {
        const QString text =
            work == bwLoad
                ? QCoreApplication::translate("TBusyCursor", "%1 파일을 불러오는 중입니다...")
                : QCoreApplication::translate("TBusyCursor", "%1 파일을 저장하는 중입니다...");
        // No cancel button: the work cannot stop halfway. No range: nothing counts its steps.
        FProgress = std::make_unique<QProgressDialog>(text.arg(QFileInfo(fileName).fileName()),
                                                      QString(), 0, 0, window);
        if (window != nullptr)
            FProgress->setWindowTitle(window->windowTitle());
        FProgress->show();
        // A window appears once the display has mapped it; a short wait lets it be drawn.
        const QDeadlineTimer deadline(200);
        while (!FProgress->windowHandle()->isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    // The new cursor, the window and whatever a closed dialog uncovered are drawn now; user
    // input waits until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TBusyCursor::~TBusyCursor() = default;
