// What the error boxes say for every error a command can meet: the Korean line naming the
// file and the reason, the error's own text kept whole below it.

#include "controls/ErrorMessage.h"
#include "document/RecoveryFile.h"
#include "pictures/OpenRasterFile.h"
#include "platform/Errors.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace {

// One row of the table: an error met under an action, with the fault and the complete box text
// expected for it. The fault stands apart from the text because a row may carry a fault that its
// text does not mention.
struct MessageCase {
    const char* name;
    TFileAction action;
    // A factory rather than an exception, so that rows of unrelated exception classes fit in one
    // vector; the exception is made when MessageFor calls it.
    std::function<std::exception_ptr()> error;
    TFileFault fault;
    QString text;
};

// E is named by the row and Args are deduced. The arguments are taken and captured by value, so
// the temporaries written in the table are still there when the factory runs later; without
// arguments E is default-made.
template <typename E, typename... Args> std::function<std::exception_ptr()> Raised(Args... args) {
    return [=] { return std::make_exception_ptr(E(args...)); };
}

// Each error of the table as the command that met it would catch it.
QString MessageFor(const MessageCase& c, TFileFault* fault) {
    // Throwing and catching by reference keeps the error's dynamic class, which a copy into
    // std::exception would lose. The factory must give a non-null pointer to something derived
    // from std::exception: another type would pass this handler, and rethrow_exception never
    // returns, so no return follows the block.
    try {
        std::rethrow_exception(c.error());
    } catch (const std::exception& error) {
        *fault = FaultOf(error);
        // The path has to match the one in the load and save prefixes of the table, since the
        // texts are compared whole.
        return FileErrorMessage(c.action, QStringLiteral("/그림/a.ilf"), error);
    }
}

TEST(ErrorMessageTest, EveryErrorClassGivesItsReasonOverItsOwnText) {
    const QString load = QStringLiteral("/그림/a.ilf을(를) 불러올 수 없습니다");
    const QString save = QStringLiteral("/그림/a.ilf을(를) 저장할 수 없습니다");
    // Built by the same call that feeds the row for ENOSPC, so the expectation follows the
    // system's own wording instead of fixing it here.
    const QString noSpace = QString::fromStdString(SystemErrorText(ENOSPC));
    // The class alone does not settle the fault: EFCreateError with "Is a directory" expects
    // CannotCreate, and with the ENOSPC text DiskFull. Nor does the fault alone settle the text:
    // EInvalidGraphic expects Damaged both times, yet only the load row has a reason after the
    // colon.
    const std::vector<MessageCase> cases = {
        {"a picture the BMP reader refuses", TFileAction::Load, Raised<EInvalidGraphic>(),
         TFileFault::Damaged, load + ": 파일이 손상되었습니다\nBitmap image is not valid"},
        {"a stream cut short", TFileAction::Load, Raised<EReadError>(), TFileFault::Damaged,
         load + ": 파일이 손상되었습니다\nStream read error"},
        {"a layer count below zero", TFileAction::Load, Raised<EInvalidLayerFile>(),
         TFileFault::Damaged, load + ": 파일이 손상되었습니다\nLayer file is not valid"},
        {"a damaged OpenRaster file", TFileAction::Load,
         Raised<EInvalidOpenRaster>(std::string("stack.xml is not valid")), TFileFault::Damaged,
         load + ": 파일이 손상되었습니다\nOpenRaster 파일이 올바르지 않습니다: stack.xml is not "
                "valid"},
        {"a damaged recovery file", TFileAction::Load, Raised<EInvalidRecoveryFile>(),
         TFileFault::Damaged, load + ": 파일이 손상되었습니다\nRecovery file is not valid"},
        {"no memory for the layers", TFileAction::Load, Raised<EOutOfMemory>(),
         TFileFault::OutOfMemory, load + ": 메모리가 부족합니다\nOut of memory"},
        {"no memory at all", TFileAction::Load, Raised<std::bad_alloc>(), TFileFault::OutOfMemory,
         load + ": 메모리가 부족합니다\nstd::bad_alloc"},
        {"the layer limit", TFileAction::Load, Raised<ETooManyLayers>(), TFileFault::TooManyLayers,
         load + ": 레이어가 너무 많습니다\nPicture has more than 4096 layers"},
        {"a file that cannot be opened", TFileAction::Load,
         Raised<EFOpenError>(std::string("/그림/a.ilf"), std::string("Permission denied")),
         TFileFault::CannotOpen,
         load + ": 파일을 열 수 없습니다\nCannot open file \"/그림/a.ilf\". Permission denied"},
        {"an error of no platform class", TFileAction::Load,
         Raised<std::runtime_error>(std::string("Something failed")), TFileFault::Unknown,
         load + "\nSomething failed"},
        {"a file that cannot be created", TFileAction::Save,
         Raised<EFCreateError>(std::string("/그림/a.ilf"), std::string("Is a directory")),
         TFileFault::CannotCreate,
         save + ": 파일을 만들 수 없습니다\nCannot create file \"/그림/a.ilf\". Is a directory"},
        {"no space to create it", TFileAction::Save,
         Raised<EFCreateError>(std::string("/그림/a.ilf"), SystemErrorText(ENOSPC)),
         TFileFault::DiskFull,
         save + ": 디스크가 가득 찼습니다\nCannot create file \"/그림/a.ilf\". " + noSpace},
        {"no space to write it", TFileAction::Save, Raised<EWriteError>(), TFileFault::WriteFailed,
         save + ": 쓰는 중 오류가 났습니다\nStream write error"},
        {"a full disk while writing", TFileAction::Save,
         Raised<EDiskFull>(std::string("/그림/a.ilf")), TFileFault::DiskFull,
         save + ": 디스크가 가득 찼습니다\nCannot write file \"/그림/a.ilf\". Disk full"},
        {"no memory for the file's bytes", TFileAction::Save, Raised<EOutOfMemory>(),
         TFileFault::OutOfMemory, save + ": 메모리가 부족합니다\nOut of memory"},
        // A file being written has no content of its own that could be damaged.
        {"a content error while saving", TFileAction::Save, Raised<EInvalidGraphic>(),
         TFileFault::Damaged, save + "\nBitmap image is not valid"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFileFault fault = TFileFault::Unknown;
        // Compared as std::string so that a mismatch prints readable text. This call also fills
        // fault, so it has to come before the check of the fault.
        EXPECT_EQ(MessageFor(c, &fault).toStdString(), c.text.toStdString());
        EXPECT_EQ(fault, c.fault);
    }
}

// The reasons the window finds by looking at the file itself; a save has none of them.
TEST(ErrorMessageTest, AFileOfAnotherKindIsNotCalledDamaged) {
    // These calls hand over the fault and the text directly, with no exception to derive them
    // from.
    const QString detail = QStringLiteral("Bitmap image is not valid");
    EXPECT_EQ(FileErrorMessage(TFileAction::Load, "/그림/b.png", TFileFault::NotLayerFile, detail)
                  .toStdString(),
              "/그림/b.png을(를) 불러올 수 없습니다: 레이어 파일이 아닙니다\n"
              "Bitmap image is not valid");
    EXPECT_EQ(
        FileErrorMessage(TFileAction::Load, "b.xyz", TFileFault::Unsupported, detail).toStdString(),
        "b.xyz을(를) 불러올 수 없습니다: 지원하지 않는 형식입니다\n"
        "Bitmap image is not valid");
    // The fault that gave a reason for a load just above gives none for a save: colon and reason
    // both go, and the detail stays on the second line.
    EXPECT_EQ(
        FileErrorMessage(TFileAction::Save, "b.bmp", TFileFault::Unsupported, detail).toStdString(),
        "b.bmp을(를) 저장할 수 없습니다\nBitmap image is not valid");
    // With no reason and an empty detail, neither the colon nor the line break is left dangling.
    EXPECT_EQ(FileErrorMessage(TFileAction::Load, "b.bmp", TFileFault::Unknown, {}).toStdString(),
              "b.bmp을(를) 불러올 수 없습니다");
}

// Without a file the first line is a fixed sentence, and the reason and the error's own text join
// it as they do in the file messages.
TEST(ErrorMessageTest, ACommandWithoutAFileSaysTheReasonOverTheText) {
    EXPECT_EQ(ErrorMessage(EOutOfMemory()).toStdString(),
              "작업을 마칠 수 없습니다: 메모리가 부족합니다\nOut of memory");
    // The second line is what() of the standard class, which each standard library words for
    // itself; this literal holds where it returns the class name.
    EXPECT_EQ(ErrorMessage(std::bad_alloc()).toStdString(),
              "작업을 마칠 수 없습니다: 메모리가 부족합니다\nstd::bad_alloc");
    EXPECT_EQ(ErrorMessage(std::runtime_error("Something failed")).toStdString(),
              "작업을 마칠 수 없습니다\nSomething failed");
    // There is no error object to quote here, so the message is one line, and it says that the
    // error is unknown, where the runtime_error above merely goes without a reason.
    EXPECT_EQ(UnknownErrorMessage().toStdString(),
              "작업을 마칠 수 없습니다: 알 수 없는 오류가 발생했습니다");
}

} // namespace
