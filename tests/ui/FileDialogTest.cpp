// The file dialogs describe files without reading them: a FIFO without a writer, the
// kernel's log in /proc or a device would block a read for good.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "TempFolder.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Asks provider for the icon and the type of path on a thread of its own, as the dialog's
// file lister does; whether both came back in time. A lookup stuck opening a FIFO is let go
// by opening the FIFO's other end; one stuck reading a kernel file holds the test until its
// timeout.
testing::AssertionResult DescribedPromptly(const QAbstractFileIconProvider& provider,
                                           const std::string& path, QString* type = nullptr) {
    const QFileInfo info(QString::fromStdString(path));
    std::future<QString> lookup = std::async(std::launch::async, [&provider, info] {
        provider.icon(info);
        return provider.type(info);
    });
    if (lookup.wait_for(60s) == std::future_status::ready) {
        const QString described = lookup.get();
        if (type != nullptr)
            *type = described;
        return testing::AssertionSuccess();
    }
    while (lookup.wait_for(100ms) != std::future_status::ready)
        if (const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            close(fd);
    return testing::AssertionFailure() << path << " was opened to be described";
}

class FileDialogTest : public MainWindowTest {
protected:
    std::vector<QFileDialog*> Dialogs() const { return {Main->OpenDlg, Main->SaveDlg}; }
};

} // namespace

TEST_F(FileDialogTest, AFifoIsDescribedWithoutOpeningIt) {
    TTempFolder dir;
    for (const char* name : {"pipe", "pipe.bmp"}) {
        ASSERT_EQ(mkfifo(dir.Path(name).c_str(), 0600), 0);
        for (QFileDialog* dialog : Dialogs())
            EXPECT_TRUE(DescribedPromptly(*dialog->iconProvider(), dir.Path(name)));
    }
}

// A PNG signature under a name without an extension: only a read of the file tells it.
TEST_F(FileDialogTest, ARegularFileIsTypedByItsNameAlone) {
    TTempFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("sniffed"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,
                                                     0, 0, 13, 'I', 'H', 'D', 'R'}));
    for (QFileDialog* dialog : Dialogs()) {
        QString type;
        ASSERT_TRUE(DescribedPromptly(*dialog->iconProvider(), dir.Path("sniffed"), &type));
        EXPECT_NE(type, QMimeDatabase().mimeTypeForName("image/png").comment());
        EXPECT_FALSE(type.isEmpty());
    }
}

TEST_F(FileDialogTest, SpecialFilesAreDescribedPromptly) {
    for (const char* path : {"/proc/kmsg", "/proc/version", "/dev/null", "/dev/zero"})
        for (QFileDialog* dialog : Dialogs())
            EXPECT_TRUE(DescribedPromptly(*dialog->iconProvider(), path));
}
