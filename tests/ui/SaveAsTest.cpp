// Saving as every desktop program does: the current file that "저장하기" (Ctrl+S) writes
// without a dialog, "다른 이름으로 저장..." (Ctrl+Shift+S) that always asks, the question
// before an existing file is replaced, dialogs that start at the current file, the title
// with the file's name and the mark of unsaved work, and the recent files.

#include "FileSession.h"

#include "platform/FileReplace.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr TColor Teal = RGB(10, 120, 130);

class SaveAsTest : public FileSessionTest {
protected:
    QString Root() const { return QDir(QString::fromStdString(Dir.Root())).absolutePath(); }

    // Saves through a dialog that comes up for the command.
    void SaveThroughDialog(const std::function<void()>& command, const QString& name) {
        TModalDriver user({TModalAnswer::Type(Path(name))});
        ASSERT_TRUE(user.Run(command));
        ASSERT_EQ(user.Seen().size(), 1u);
    }

    // The recent files submenu's item texts.
    QStringList RecentItems() const {
        QStringList texts;
        for (const QAction* action : Main->M_Recent->actions())
            texts << action->text();
        return texts;
    }
};

// The design's four File items keep their places and order; the new ones come below.
TEST_F(SaveAsTest, NewFileItemsComeBelowTheDesignsFour) {
    QStringList texts;
    for (const QAction* action : Main->M_File->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"불러오기", "저장하기", "-", "그림 불러오기", "화면 저장", "-",
                                  "다른 이름으로 저장...", "최근 파일", "-", "새 그림...",
                                  "그림 내보내기...", "-", "끝내기"}));
    EXPECT_EQ(Main->M_Quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(Main->M_Save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(Main->M_SaveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(Main->M_File->actions()[7]->menu(), Main->M_Recent);
}

// After a save through the dialog, Ctrl+S writes the same file again without one, keeping
// the one before as the backup; the same after a load.
TEST_F(SaveAsTest, CtrlSWritesTheCurrentFileWithoutADialog) {
    DrawRectangle({5, 5}, {40, 30});
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog([this] { CtrlS(); }, "a.ilf"));
    EXPECT_EQ(Main->FileName(), Path("a.ilf"));
    const TBytes first = Bytes("a.ilf");
    DrawRectangle({50, 50}, {90, 70});
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_TRUE(user.Seen().empty());
    }
    EXPECT_EQ(Bytes("a.ilf"), LayerFileOfNow());
    EXPECT_EQ(Bytes("a.ilf~"), first);
    EXPECT_FALSE(Main->HasUnsavedWork());

    // A loaded file becomes the current one.
    ASSERT_TRUE(QFile::copy(Path("a.ilf"), Path("b.ilf")));
    {
        TModalDriver user({TModalAnswer::Type(Path("b.ilf"))});
        ASSERT_TRUE(user.Run([&] { F3(); }));
    }
    EXPECT_EQ(Main->FileName(), Path("b.ilf"));
    DrawRectangle({100, 10}, {120, 20});
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_TRUE(user.Seen().empty());
    }
    EXPECT_EQ(Bytes("b.ilf"), LayerFileOfNow());
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"a.ilf", "a.ilf~", "b.ilf", "b.ilf~"}));
}

// Ctrl+Shift+S always asks, starting in the current file's folder with its name; the name
// confirmed becomes the current file.
TEST_F(SaveAsTest, SaveAsAlwaysAsksStartingAtTheCurrentFile) {
    DrawRectangle({5, 5}, {40, 30});
    {
        TModalDriver user({TModalAnswer::Type(Path("a.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Window.data(), Main->SaveDlg);
        EXPECT_EQ(user.Seen()[0].Title, "다른 이름으로 저장");
        // The layered formats first, then the pictures by extension.
        EXPECT_EQ(
            user.Seen()[0].Filters,
            (QStringList{"Image layer file(*.ilf)", "OpenRaster(*.ora)", "Bitmap image (*.bmp)",
                         "PNG image (*.png)", "JPEG image (*.jpg *.jpeg)", "WebP image (*.webp)",
                         "TIFF image (*.tif *.tiff)"}));
        EXPECT_EQ(user.Seen()[0].Suffix, "ilf");
    }
    EXPECT_EQ(Main->FileName(), Path("a.ilf"));
    DrawRectangle({50, 50}, {90, 70});
    {
        TModalDriver user({TModalAnswer::Type(Path("c"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Offered, "a.ilf");
        EXPECT_EQ(user.Seen()[0].Folder, Root());
    }
    EXPECT_EQ(Main->FileName(), Path("c.ilf"));
    EXPECT_EQ(Main->windowTitle(), "c.ilf - Tessaro");
    EXPECT_EQ(Bytes("c.ilf"), LayerFileOfNow());
    EXPECT_NE(Bytes("a.ilf"), Bytes("c.ilf")) << "a.ilf keeps the first rectangle alone";
}

// The bug: after a load, Ctrl+S asked for a name in the program's folder with none offered.
// Now every dialog starts at the current file: the layer file dialogs with its name, the
// picture dialog with its name made a picture's.
TEST_F(SaveAsTest, DialogsStartInTheFolderOfTheCurrentFileWithItsName) {
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog([this] { CtrlS(); }, "start.ilf"));
    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    {
        TModalDriver user({TModalAnswer::Type(Path("start.ilf"))});
        ASSERT_TRUE(user.Run([&] { F3(); }));
    }
    struct Case {
        const char* name;
        std::function<void()> command;
        QString offered;
    };
    const std::vector<Case> cases = {
        {"save as", [this] { CtrlShiftS(); }, "start.ilf"},
        {"load", [this] { F3(); }, "start.ilf"},
        {"screen", [this] { Main->M_SaveImage->trigger(); }, "start.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModalDriver user({TModalAnswer::Dismiss()});
        ASSERT_TRUE(user.Run(c.command));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Offered, c.offered);
        EXPECT_EQ(user.Seen()[0].Folder, Root());
    }
}

// Both save dialogs ask, in Korean, before an existing file is replaced. "아니요" keeps
// the dialog open and the file as it was; "예" replaces it.
TEST_F(SaveAsTest, ReplacingAnExistingFileIsAskedAndMayBeRefused) {
    const TBytes old{1, 2, 3, 4};
    struct Case {
        const char* name;
        QString file;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"layer file, Ctrl+S", "taken.ilf", [this] { CtrlS(); }},
        {"layer file, Ctrl+Shift+S", "taken.ilf", [this] { CtrlShiftS(); }},
        {"screen", "taken.png", [this] { Main->M_SaveImage->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        DrawRectangle({5, 5}, {40, 30});
        WriteAll(c.file, old);
        {
            TModalDriver user({TModalAnswer::Type(Path(c.file)), TModalAnswer::Press("아니요(&N)"),
                               TModalAnswer::Dismiss()});
            EXPECT_TRUE(user.Run(c.command));
            ASSERT_EQ(user.Seen().size(), 3u);
            const TSeenModal& question = user.Seen()[1];
            EXPECT_EQ(question.Kind, "QMessageBox");
            EXPECT_EQ(question.Text,
                      c.file + QStringLiteral("이(가) 이미 존재합니다.\n바꾸시겠습니까?"));
            EXPECT_EQ(question.Buttons, (QStringList{"예(&Y)", "아니요(&N)"}));
            EXPECT_EQ(user.Seen()[2].Window.data(), Main->SaveDlg) << "the same dialog, again";
        }
        EXPECT_EQ(Bytes(c.file), old);
        EXPECT_EQ(Main->FileName(), QString());
        EXPECT_TRUE(Main->HasUnsavedWork());
        {
            TModalDriver user({TModalAnswer::Type(Path(c.file)), TModalAnswer::Press("예(&Y)")});
            EXPECT_TRUE(user.Run(c.command));
            EXPECT_EQ(user.Seen().size(), 2u);
        }
        EXPECT_NE(Bytes(c.file), old);
        QFile::remove(Path(c.file));
        QFile::remove(Path(c.file) + "~");
    }
}

// A save that fails names the file it was writing and says why, in Korean over the
// platform's text; the file on disk, the current file and the mark of unsaved work stay.
TEST_F(SaveAsTest, AFailedSaveIsToldWithItsFileAndChangesNothing) {
    DrawRectangle({5, 5}, {40, 30});
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog([this] { CtrlS(); }, "a.ilf"));
    DrawRectangle({50, 50}, {90, 70});
    const TBytes saved = Bytes("a.ilf");
    const auto created = [this](const char* name, int error) {
        return "Cannot create file \"" + Path(name) + "\". " +
               QString::fromUtf8(std::strerror(error));
    };
    const struct {
        const char* name;
        std::function<void()> command;
        std::vector<TModalAnswer> answers;
        TReplaceStep step;
        int error;
        QString message;
    } cases[] = {
        {"Ctrl+S on a full disk",
         [this] { CtrlS(); },
         {},
         TReplaceStep::CreateTemporary,
         ENOSPC,
         Path("a.ilf") + "을(를) 저장할 수 없습니다: 디스크가 가득 찼습니다\n" +
             created("a.ilf", ENOSPC)},
        {"Ctrl+S where the write fails",
         [this] { CtrlS(); },
         {},
         TReplaceStep::Write,
         EIO,
         Path("a.ilf") + "을(를) 저장할 수 없습니다: 쓰는 중 오류가 났습니다\nStream write error"},
        {"Ctrl+Shift+S to a name that cannot be made",
         [this] { CtrlShiftS(); },
         {TModalAnswer::Type(Path("b.ilf"))},
         TReplaceStep::CreateTemporary,
         EACCES,
         Path("b.ilf") + "을(를) 저장할 수 없습니다: 파일을 만들 수 없습니다\n" +
             created("b.ilf", EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TReplaceFault fault(c.step, c.error);
        std::vector<TModalAnswer> answers = c.answers;
        answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] { EXPECT_NO_THROW(c.command()); }));
        EXPECT_EQ(user.Messages(), QStringList{c.message});
        ASSERT_FALSE(user.Seen().empty());
        EXPECT_EQ(user.Seen().back().Title, "Tessaro");
        EXPECT_EQ(Bytes("a.ilf"), saved);
        EXPECT_EQ(Dir.Names(), std::vector<std::string>{"a.ilf"});
        EXPECT_EQ(Main->FileName(), Path("a.ilf"));
        EXPECT_EQ(Main->windowTitle(), "a.ilf* - Tessaro");
    }
}

// The title names the current file and marks unsaved work, a floating piece included.
TEST_F(SaveAsTest, TitleShowsTheFileAndMarksUnsavedWork) {
    EXPECT_EQ(Main->windowTitle(), "Tessaro");
    DrawRectangle({5, 5}, {40, 30});
    EXPECT_EQ(Main->windowTitle(), "제목 없음* - Tessaro");
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog([this] { CtrlS(); }, "이름.ilf"));
    EXPECT_EQ(Main->windowTitle(), "이름.ilf - Tessaro");
    DrawRectangle({50, 50}, {90, 70});
    EXPECT_EQ(Main->windowTitle(), "이름.ilf* - Tessaro");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Main->windowTitle(), "이름.ilf - Tessaro");
    ASSERT_NO_FATAL_FAILURE(ImportPiece(10, 10, Teal));
    EXPECT_EQ(Main->windowTitle(), "이름.ilf* - Tessaro");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->windowTitle(), "이름.ilf - Tessaro");
    ASSERT_NO_FATAL_FAILURE(ImportPiece(10, 10, Teal));
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] { CtrlS(); }));
    }
    EXPECT_EQ(Main->windowTitle(), "이름.ilf - Tessaro");
    // The window system shows the same title.
    EXPECT_EQ(Main->windowHandle()->title(), "이름.ilf - Tessaro");
}

// The last eight files opened or saved, newest first, kept for the next start; an item opens
// its file, and one that is gone is reported and leaves the list.
TEST_F(SaveAsTest, RecentFilesListTheLastEightOpenedOrSaved) {
    EXPECT_FALSE(Main->M_Recent->isEnabled());
    EXPECT_TRUE(RecentItems().isEmpty());
    // The settings are the test's own, never the user's.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_FALSE(EditorSettings().fileName().startsWith(home))
        << EditorSettings().fileName().toStdString();

    for (int i = 0; i < 9; ++i) {
        DrawRectangle({5 + i, 5}, {40, 30});
        ASSERT_NO_FATAL_FAILURE(
            SaveThroughDialog([this] { CtrlShiftS(); }, QStringLiteral("f%1.ilf").arg(i)));
    }
    ASSERT_NO_FATAL_FAILURE(ImportPiece(10, 10, Teal));
    const QStringList expected{Path("piece.bmp"), Path("f8.ilf"), Path("f7.ilf"), Path("f6.ilf"),
                               Path("f5.ilf"),    Path("f4.ilf"), Path("f3.ilf"), Path("f2.ilf")};
    EXPECT_EQ(Main->RecentFiles(), expected);
    EXPECT_EQ(RecentItems(), (QStringList{"&1 piece.bmp", "&2 f8.ilf", "&3 f7.ilf", "&4 f6.ilf",
                                          "&5 f5.ilf", "&6 f4.ilf", "&7 f3.ilf", "&8 f2.ilf"}));
    EXPECT_TRUE(Main->M_Recent->isEnabled());

    // The next start lists them as well.
    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    EXPECT_EQ(Main->RecentFiles(), expected);
    EXPECT_EQ(RecentItems().size(), 8);

    // An item opens its file, which moves to the top.
    Main->M_Recent->actions()[4]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Main->FileName() == Path("f5.ilf"); }, 60000));
    EXPECT_EQ(Main->RecentFiles().first(), Path("f5.ilf"));
    EXPECT_EQ(Main->windowTitle(), "f5.ilf - Tessaro");

    // A layer file over unsaved work asks first.
    DrawRectangle({60, 60}, {70, 70});
    {
        TModalDriver user({TModalAnswer::Press(CancelAnswer)});
        EXPECT_TRUE(user.Run([&] { Main->M_Recent->actions()[2]->trigger(); }));
    }
    EXPECT_EQ(Main->FileName(), Path("f5.ilf"));

    // A file that is gone.
    ASSERT_TRUE(QFile::remove(Path("f2.ilf")));
    {
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { Main->M_Recent->actions().last()->trigger(); }));
        EXPECT_EQ(user.Messages(), QStringList{Path("f2.ilf") + " 파일을 불러올 수 없습니다."});
    }
    EXPECT_FALSE(Main->RecentFiles().contains(Path("f2.ilf")));
    EXPECT_EQ(RecentItems().size(), 7);
    EXPECT_EQ(Main->FileName(), Path("f5.ilf"));
}

} // namespace
