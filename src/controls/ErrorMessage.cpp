/*
 * Builds the text of an error box from an exception or a known fault. FaultOf sorts the exception
 * into a fault, Reason turns that into a translated phrase, and Composed joins the headline, the
 * phrase and the raw error text. File errors take a headline with the file's name; the others
 * share a general one. Texts are translated on each call and nothing is kept between calls.
 */
#include "controls/ErrorMessage.h"

#include "platform/Errors.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <cerrno>
#include <new>

namespace {

// words must not be empty: every text contains the empty string.
bool Says(const QString& text, const QString& words) {
    return text.contains(words, Qt::CaseInsensitive);
}

// The reason after the colon; empty when there is none to give.
QString Reason(TFileFault fault) {
    // Without a default label, a compiler that checks enum switches can report a fault added
    // without a reason.
    switch (fault) {
    case TFileFault::Damaged:
        return QCoreApplication::translate("ErrorMessage", "파일이 손상되었습니다");
    case TFileFault::NotLayerFile:
        return QCoreApplication::translate("ErrorMessage", "레이어 파일이 아닙니다");
    case TFileFault::Unsupported:
        return QCoreApplication::translate("ErrorMessage", "지원하지 않는 형식입니다");
    case TFileFault::OutOfMemory:
        return QCoreApplication::translate("ErrorMessage", "메모리가 부족합니다");
    case TFileFault::TooManyLayers:
        return QCoreApplication::translate("ErrorMessage", "레이어가 너무 많습니다");
    case TFileFault::CannotOpen:
        return QCoreApplication::translate("ErrorMessage", "파일을 열 수 없습니다");
    case TFileFault::CannotCreate:
        return QCoreApplication::translate("ErrorMessage", "파일을 만들 수 없습니다");
    case TFileFault::DiskFull:
        return QCoreApplication::translate("ErrorMessage", "디스크가 가득 찼습니다");
    case TFileFault::WriteFailed:
        return QCoreApplication::translate("ErrorMessage", "쓰는 중 오류가 났습니다");
    case TFileFault::Unknown:
        break;
    }
    return {};
}

// what, then ": " and the reason when there is one, then the detail on its own line.
QString Composed(const QString& what, const QString& reason, const QString& detail) {
    // With A, B and C this gives "A: B", a line break and C; with an empty reason just A, a line
    // break and C.
    QString text = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return text;
}

} // namespace

// The first match wins. The disk-full test looks at the text too and comes first, so an
// EFCreateError carrying the ENOSPC words gives DiskFull, not CannotCreate.
TFileFault FaultOf(const std::exception& error) {
    // A file that could not even be created on a full disk carries the system's text.
    if (dynamic_cast<const EDiskFull*>(&error) ||
        Says(QString::fromUtf8(error.what()), QString::fromStdString(SystemErrorText(ENOSPC))))
        return TFileFault::DiskFull;
    if (dynamic_cast<const ETooManyLayers*>(&error))
        return TFileFault::TooManyLayers;
    if (dynamic_cast<const EOutOfMemory*>(&error) || dynamic_cast<const std::bad_alloc*>(&error))
        return TFileFault::OutOfMemory;
    if (dynamic_cast<const EFOpenError*>(&error))
        return TFileFault::CannotOpen;
    if (dynamic_cast<const EFCreateError*>(&error))
        return TFileFault::CannotCreate;
    if (dynamic_cast<const EWriteError*>(&error))
        return TFileFault::WriteFailed;
    // Stays after the tests above, or an error of theirs derived from EPlatformError would be
    // called Damaged.
    if (dynamic_cast<const EPlatformError*>(&error))
        return TFileFault::Damaged;
    return TFileFault::Unknown;
}

QString FileErrorMessage(TFileAction action, const QString& name, TFileFault fault,
                         const QString& detail) {
    const bool save = action == TFileAction::Save;
    // A file being written has no content of its own to be wrong.
    if (save && (fault == TFileFault::Damaged || fault == TFileFault::NotLayerFile ||
                 fault == TFileFault::Unsupported))
        fault = TFileFault::Unknown;
    // Only the headline goes through arg, so a %1 in the detail stays as it is.
    const QString what =
        (save ? QCoreApplication::translate("ErrorMessage", "%1을(를) 저장할 수 없습니다")
              : QCoreApplication::translate("ErrorMessage", "%1을(를) 불러올 수 없습니다"))
            .arg(name);
    return Composed(what, Reason(fault), detail);
}

// FaultOf never returns NotLayerFile or Unsupported; a caller that knows of these passes the fault
// to the other overload.
QString FileErrorMessage(TFileAction action, const QString& name, const std::exception& error) {
    return FileErrorMessage(action, name, FaultOf(error), QString::fromUtf8(error.what()));
}

QString ErrorMessage(const std::exception& error) {
    return Composed(QCoreApplication::translate("ErrorMessage", "작업을 마칠 수 없습니다"),
                    Reason(FaultOf(error)), QString::fromUtf8(error.what()));
}

QString UnknownErrorMessage() {
    return Composed(QCoreApplication::translate("ErrorMessage", "작업을 마칠 수 없습니다"),
                    QCoreApplication::translate("ErrorMessage", "알 수 없는 오류가 발생했습니다"),
                    {});
}
