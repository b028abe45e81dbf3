// Work kept against a crash: the window writes its unsaved work to a recovery file, and the
// next editor that finds the file of no running editor offers it in one list of every such
// work: "복구" brings back every layer, the visibility, the current layer and the floating
// piece as unsaved work of its file, "삭제" removes the file, "나중에" keeps it; damaged files
// are put aside and told of together, a work that does not fit the memory now is kept. The
// folder and its files are the user's alone.

#include "FileSession.h"

#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "window/RecoveryDialog.h"
#include "window/RecoveryGuard.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Restore = QStringLiteral("복구");
const QString Remove = QStringLiteral("삭제");
const QString Later = QStringLiteral("나중에");
const QString Offer = QStringLiteral("복구할 작업이 있습니다.");
const QString MemoryShort = QStringLiteral(
    "메모리가 부족하여 복구 파일을 지금 불러올 수 없습니다. 나중에 다시 시도합니다.");

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The file's last change set to days ago (the link itself for a link).
void SetAge(const QString& path, double days) {
    const std::int64_t at = QDateTime::currentSecsSinceEpoch() - std::int64_t(days * 86400);
    const timespec times[2] = {{at, 0}, {at, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Local(path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(lstat(Local(path).c_str(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// What a start showed: the list (its title, rows, the buttons of its rows and for all, its
// notes) and the text of every message box, each closed with OK.
struct TStartSeen {
    int Lists = 0;
    QString Title;
    std::vector<QStringList> Rows;
    QStringList RowButtons;
    QStringList AllButtons;
    QString Notes;
    QStringList Messages;
    QStringList Problems;
};

using TChoose = std::function<void(TRecoveryDialog&)>;

void Click(QPushButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

class RecoveryOfferTest : public FileSessionTest {
protected:
    // The recovery folder under this test's own data folder, never the user's.
    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("data"))));
        FileSessionTest::SetUp();
    }
    void TearDown() override {
        FileSessionTest::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }

    static QString InFolder(const QString& name) {
        return TRecoveryGuard::Folder() + QLatin1Char('/') + name;
    }
    static QStringList RecoveryFiles(const QString& pattern = QStringLiteral("*")) {
        return QDir(TRecoveryGuard::Folder())
            .entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    // Work worth keeping: two layers, the lower one hidden and current, a drawing on each,
    // and a piece floating where it was lifted.
    void MakeWork() {
        DrawRectangle({10, 10}, {60, 40}, RGB(200, 30, 60));
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        ClickRow(0);
        DrawRectangle({30, 20}, {90, 70}, RGB(10, 120, 130));
        ClickRow(1);
        ClickBox(1);
        ImportPiece(12, 9, RGB(40, 50, 200));
        const TPoint place = Main->Document.Selection()->Position();
        Main->Document.MoveSelection({place.X + 25, place.Y + 15});
    }

    // The work written as the timer writes it, then left behind as a crash leaves it: a file
    // no running editor holds, named name.
    QString LeaveBehind(const QString& name = QStringLiteral("left-behind.tsr")) {
        if (!Main->Recovery())
            Main->StartRecovery();
        Main->Recovery()->WriteNow();
        EXPECT_TRUE(Main->Recovery()->Wait());
        const QString left = InFolder(name);
        EXPECT_TRUE(QFile::copy(Main->Recovery()->FileName(), left));
        return left;
    }

    // The window starting its recovery as the program starts; choose answers the list (none
    // closes it as Escape does).
    TStartSeen StartChoosing(const TChoose& choose) {
        TStartSeen seen;
        QPointer<QWidget> handled;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == handled)
                return;
            handled = modal;
            if (auto* list = qobject_cast<TRecoveryDialog*>(modal)) {
                ++seen.Lists;
                seen.Title = list->windowTitle();
                seen.Notes = list->Notes();
                for (int i = 0; i < list->Count(); ++i) {
                    seen.Rows.push_back(list->RowTexts(i));
                    for (const auto choice : {TRecoveryChoice::Restore, TRecoveryChoice::Delete,
                                              TRecoveryChoice::Later})
                        seen.RowButtons << list->Button(i, choice)->text();
                }
                for (const auto choice : {TRecoveryChoice::Delete, TRecoveryChoice::Later})
                    seen.AllButtons << list->AllButton(choice)->text();
                const QList<QLabel*> labels = list->findChildren<QLabel*>();
                if (labels.isEmpty() || !labels.front()->text().startsWith(Offer))
                    seen.Problems << QStringLiteral("the list does not say what it offers");
                if (choose)
                    choose(*list);
                else
                    QTest::keyClick(list, Qt::Key_Escape);
                if (list->isVisible()) {
                    seen.Problems << QStringLiteral("the list stayed open");
                    list->reject();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.Messages << box->text();
                box->accept();
            } else {
                seen.Problems
                    << QStringLiteral("a %1 came up").arg(modal->metaObject()->className());
                modal->close();
            }
        });
        timer.start(5);
        Main->StartRecovery();
        timer.stop();
        EXPECT_TRUE(seen.Problems.isEmpty()) << seen.Problems.join("; ").toStdString();
        return seen;
    }
    TStartSeen StartFresh(const TChoose& choose) {
        OpenFreshWindow();
        return StartChoosing(choose);
    }
};

TChoose Press(int row, TRecoveryChoice choice) {
    return [=](TRecoveryDialog& list) { Click(list.Button(row, choice)); };
}

TEST_F(RecoveryOfferTest, RestoresEveryLayerTheVisibilityAndThePieceAsUnsavedWork) {
    MakeWork();
    const TEditorState before = EditorState(*Main);
    const QPoint piecePlace = Main->FloatPart->pos();
    const std::vector<TColor> piecePixels = PixelsOf(Main->FloatPart->Bitmap());
    const QString left = LeaveBehind();
    const QString written =
        QFileInfo(left).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString size = QLocale().formattedDataSize(QFileInfo(left).size());

    const TStartSeen seen = StartFresh(Press(0, TRecoveryChoice::Restore));
    EXPECT_EQ(seen.Lists, 1);
    EXPECT_EQ(seen.Title, QStringLiteral("Tessaro"));
    ASSERT_EQ(seen.Rows.size(), 1u);
    EXPECT_EQ(seen.Rows[0].value(0), QStringLiteral("제목 없음"));
    EXPECT_EQ(seen.Rows[0].value(1), written);
    EXPECT_EQ(seen.Rows[0].value(2), size);
    EXPECT_EQ(seen.RowButtons, (QStringList{Restore, Remove, Later}));
    EXPECT_EQ(seen.AllButtons,
              (QStringList{QStringLiteral("모두 삭제"), QStringLiteral("모두 나중에")}));
    EXPECT_TRUE(seen.Notes.isEmpty());
    EXPECT_TRUE(seen.Messages.isEmpty());

    EXPECT_EQ(EditorState(*Main), before);
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->pos(), piecePlace);
    EXPECT_EQ(PixelsOf(Main->FloatPart->Bitmap()), piecePixels);
    EXPECT_TRUE(Main->HasUnsavedWork());
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("제목 없음* - Tessaro"));
    // The file is now this editor's own: offered to no other.
    EXPECT_EQ(RecoveryFiles(QStringLiteral("*.tsr")),
              QStringList{QFileInfo(Main->Recovery()->FileName()).fileName()});
}

// A picture of a fixed size comes back at that size, not the window's, with its layers
// named as they were, whichever layer is current; the names are no step to undo.
TEST_F(RecoveryOfferTest, RestoredPictureKeepsItsFixedSizeAndTheLayersNames) {
    // Rows top first: the named layer, then the one a fresh window has current.
    for (const int current : {0, 1}) {
        SCOPED_TRACE(current);
        OpenFreshWindow();
        ASSERT_TRUE(Main->Document.Stack().Frame().NewPicture(150, 100));
        DrawRectangle({10, 10}, {60, 40});
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        ClickRow(0);
        Key(Qt::Key_F2);
        QLineEdit* editor = Main->LayerListBox->Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Backspace);
        for (const QChar c : QStringLiteral("하늘 구름")) {
            QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(c), {});
        }
        QTest::keyClick(editor, Qt::Key_Return);
        ClickRow(current);
        const TEditorState before = EditorState(*Main);
        ASSERT_EQ(before.Rows,
                  (QStringList{QStringLiteral("하늘 구름"), QStringLiteral("Layer0")}));
        LeaveBehind();

        // Return restores the newest work.
        const TStartSeen seen =
            StartFresh([](TRecoveryDialog& list) { QTest::keyClick(&list, Qt::Key_Return); });
        EXPECT_EQ(seen.Lists, 1);
        TLayerStack& document = Main->Document.Stack();
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(document.GetLayer(1)->Name(), "하늘 구름");
        EXPECT_TRUE(document.Frame().FixedSize());
        EXPECT_EQ(document.PictureRect(), (TRect{0, 0, 150, 100}));
        ASSERT_GT(Main->LayerList->width(), 150);
        EXPECT_EQ(document.Composite().Picture().BoundsRect(), document.PictureRect());
        EXPECT_FALSE(document.CanUndo());
        EXPECT_TRUE(Main->HasUnsavedWork());
    }
}

// Work of a saved file comes back as that file's unsaved work: the title marks it, and
// "저장하기" writes the file without a dialog, after which no recovery file is left.
TEST_F(RecoveryOfferTest, RestoredWorkBelongsToItsFileUntilSaved) {
    DrawRectangle({10, 10}, {60, 40});
    TModalDriver saving({TModalAnswer::Type(Path("work.ilf"))});
    ASSERT_TRUE(saving.Run([this] { CtrlS(); }));
    DrawRectangle({20, 30}, {70, 80}, RGB(10, 120, 130));
    const TBytes drawn = LayerFileOfNow();
    LeaveBehind();

    const TStartSeen seen = StartFresh(Press(0, TRecoveryChoice::Restore));
    ASSERT_EQ(seen.Rows.size(), 1u);
    EXPECT_EQ(seen.Rows[0].value(0), QStringLiteral("work.ilf"));
    EXPECT_EQ(Main->FileName(), Path("work.ilf"));
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("work.ilf* - Tessaro"));
    EXPECT_EQ(LayerFileOfNow(), drawn);

    CtrlS();
    EXPECT_EQ(Bytes("work.ilf"), drawn);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("work.ilf - Tessaro"));
    EXPECT_TRUE(RecoveryFiles(QStringLiteral("*.tsr")).isEmpty());
}

// Each answer that does not restore, for one work and for all: the file goes or stays, and
// the window is left as it started.
TEST_F(RecoveryOfferTest, DeclineRemovesTheFileAndLaterKeepsIt) {
    const struct {
        const char* Case;
        TChoose Choose;
        bool Kept;
    } cases[] = {
        {"삭제", Press(0, TRecoveryChoice::Delete), false},
        {"나중에", Press(0, TRecoveryChoice::Later), true},
        {"모두 삭제", [](TRecoveryDialog& list) { Click(list.AllButton(TRecoveryChoice::Delete)); },
         false},
        {"모두 나중에",
         [](TRecoveryDialog& list) { Click(list.AllButton(TRecoveryChoice::Later)); }, true},
        {"Escape", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        OpenFreshWindow();
        DrawRectangle({10, 10}, {60, 40});
        const QString left = LeaveBehind();

        EXPECT_EQ(StartFresh(c.Choose).Lists, 1);
        EXPECT_EQ(QFile::exists(left), c.Kept);
        EXPECT_EQ(Main->Document.Stack().Count(), 1);
        EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), clKeyColor));
        EXPECT_FALSE(Main->HasUnsavedWork());
        QFile::remove(left);
    }
}

// Each running editor holds its own file: another one starting meanwhile is not offered it.
TEST_F(RecoveryOfferTest, FileOfARunningEditorIsNotOffered) {
    DrawRectangle({10, 10}, {60, 40});
    const QString left = LeaveBehind();
    QLockFile running(left.chopped(4) + QStringLiteral(".lock"));
    ASSERT_TRUE(running.tryLock(0));

    const TStartSeen seen = StartFresh(nullptr);
    EXPECT_EQ(seen.Lists, 0);
    EXPECT_TRUE(seen.Messages.isEmpty());
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_FALSE(Main->HasUnsavedWork());
}

TEST_F(RecoveryOfferTest, DamagedFileIsToldOfAndPutAside) {
    QDir().mkpath(TRecoveryGuard::Folder());
    const QString damaged = InFolder(QStringLiteral("damaged.tsr"));
    ASSERT_TRUE(WriteFileBytes(damaged.toStdString(), {'T', 'S', 'R', 'V', 9, 0, 0, 0}));

    TStartSeen seen = StartFresh(nullptr);
    EXPECT_EQ(seen.Lists, 0);
    ASSERT_EQ(seen.Messages.size(), 1);
    EXPECT_EQ(seen.Messages[0], QStringLiteral("복구 파일이 손상되어 불러오지 않았습니다.\n") +
                                    damaged + QStringLiteral(".damaged"));
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(damaged + QStringLiteral(".damaged")));
    EXPECT_EQ(Main->Document.Stack().Count(), 1);

    // Not offered again at the next start.
    seen = StartFresh(nullptr);
    EXPECT_EQ(seen.Lists, 0);
    EXPECT_TRUE(seen.Messages.isEmpty());
}

// Ten thousand files that are no work cost no question: one list offers the three works,
// newest first, with one note for the damaged files, and each answer is carried out. A
// link, a FIFO and a folder among them are neither read nor renamed.
TEST_F(RecoveryOfferTest, OneListOffersEveryWorkAndGarbageCostsNoQuestion) {
    DrawRectangle({10, 10}, {60, 40});
    const QString oldest = LeaveBehind(QStringLiteral("c.tsr"));
    DrawRectangle({20, 20}, {50, 50}, RGB(10, 120, 130));
    const QString middle = LeaveBehind(QStringLiteral("b.tsr"));
    TModalDriver saving({TModalAnswer::Type(Path("work.ilf"))});
    ASSERT_TRUE(saving.Run([this] { CtrlS(); }));
    DrawRectangle({30, 30}, {40, 40}, RGB(40, 50, 200));
    const TEditorState newestState = EditorState(*Main);
    const QString newest = LeaveBehind(QStringLiteral("a.tsr"));
    SetAge(oldest, 3);
    SetAge(middle, 2);
    SetAge(newest, 1);

    constexpr int Damaged = 9997;
    for (int i = 0; i < Damaged; ++i)
        ASSERT_TRUE(WriteFileBytes(Local(InFolder(QStringLiteral("g%1.tsr").arg(i))),
                                   {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}));
    // A link to a sound work elsewhere, a FIFO and a folder.
    const QString elsewhere = Path(QStringLiteral("elsewhere.tsr"));
    ASSERT_TRUE(QFile::copy(newest, elsewhere));
    const TBytes elsewhereBytes = ReadFileBytes(Local(elsewhere));
    ASSERT_EQ(
        symlink(Local(elsewhere).c_str(), Local(InFolder(QStringLiteral("link.tsr"))).c_str()), 0);
    ASSERT_EQ(mkfifo(Local(InFolder(QStringLiteral("fifo.tsr"))).c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("folder.tsr"))));

    const TStartSeen seen = StartFresh([](TRecoveryDialog& list) {
        Click(list.Button(1, TRecoveryChoice::Delete));
        Click(list.Button(2, TRecoveryChoice::Later));
        Click(list.Button(0, TRecoveryChoice::Restore));
    });
    EXPECT_EQ(seen.Lists, 1);
    EXPECT_TRUE(seen.Messages.isEmpty()) << seen.Messages.size();
    ASSERT_EQ(seen.Rows.size(), 3u);
    EXPECT_EQ(seen.Rows[0].value(0), QStringLiteral("work.ilf"));
    EXPECT_EQ(seen.Rows[1].value(0), QStringLiteral("제목 없음"));
    EXPECT_EQ(seen.Rows[2].value(0), QStringLiteral("제목 없음"));
    EXPECT_TRUE(seen.Notes.contains(QStringLiteral("복구 파일 %1개가 손상되어").arg(Damaged)))
        << seen.Notes.toStdString();

    EXPECT_EQ(EditorState(*Main), newestState);
    EXPECT_EQ(Main->FileName(), Path("work.ilf"));
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_FALSE(QFile::exists(middle));
    EXPECT_TRUE(QFile::exists(oldest));
    EXPECT_EQ(RecoveryFiles(QStringLiteral("*.damaged")).size(), Damaged);
    EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("link.tsr"))).isSymLink());
    EXPECT_EQ(ReadFileBytes(Local(elsewhere)), elsewhereBytes);
    EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("fifo.tsr"))).exists());
    EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("folder.tsr"))).isDir());

    // The work kept for later is offered at the next start, alone and without a note.
    const TStartSeen next = StartFresh(Press(0, TRecoveryChoice::Later));
    ASSERT_EQ(next.Rows.size(), 1u);
    EXPECT_TRUE(next.Notes.isEmpty());
    EXPECT_TRUE(QFile::exists(oldest));
}

// A sound work that does not fit the memory now is kept, not put aside as damaged, and the
// message says so; with the memory back it is offered again and restores. The same when the
// memory runs short between the list and the restore.
TEST_F(RecoveryOfferTest, WorkThatDoesNotFitTheMemoryIsKeptForLater) {
    DrawRectangle({10, 10}, {60, 40});
    const TEditorState drawn = EditorState(*Main);
    const QString left = LeaveBehind();
    const QString shortText = MemoryShort + QStringLiteral("\n제목 없음 (") + left + ")";

    OpenFreshWindow();
    // Less than the one tile the rectangle is drawn on.
    const std::uint64_t tooLittle = 16 * 1024;
    {
        const TMemoryBudget budget(tooLittle);
        const TStartSeen seen = StartChoosing(nullptr);
        EXPECT_EQ(seen.Lists, 0);
        EXPECT_EQ(seen.Messages, QStringList{shortText});
    }
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_TRUE(RecoveryFiles(QStringLiteral("*.damaged")).isEmpty());
    EXPECT_FALSE(Main->HasUnsavedWork());

    std::optional<TMemoryBudget> shortly;
    TStartSeen seen = StartFresh([&](TRecoveryDialog& list) {
        shortly.emplace(tooLittle);
        Click(list.Button(0, TRecoveryChoice::Restore));
    });
    shortly.reset();
    EXPECT_EQ(seen.Lists, 1);
    EXPECT_EQ(seen.Messages, QStringList{shortText});
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_TRUE(RecoveryFiles(QStringLiteral("*.damaged")).isEmpty());
    EXPECT_FALSE(Main->HasUnsavedWork());

    seen = StartFresh(Press(0, TRecoveryChoice::Restore));
    EXPECT_TRUE(seen.Messages.isEmpty());
    EXPECT_EQ(EditorState(*Main), drawn);
    EXPECT_TRUE(Main->HasUnsavedWork());
}

// Damaged files kept aside longer than 30 days go at start; younger ones, links (however
// old) and folders stay.
TEST_F(RecoveryOfferTest, OldDamagedFilesAreRemoved) {
    QDir().mkpath(TRecoveryGuard::Folder());
    const QString old = InFolder(QStringLiteral("old.tsr.damaged"));
    const QString young = InFolder(QStringLiteral("young.tsr.damaged"));
    const QString link = InFolder(QStringLiteral("link.tsr.damaged"));
    const QString folder = InFolder(QStringLiteral("folder.tsr.damaged"));
    const QString target = Path(QStringLiteral("target"));
    for (const QString& file : {old, young, target})
        ASSERT_TRUE(WriteFileBytes(Local(file), {1, 2, 3}));
    ASSERT_EQ(symlink(Local(target).c_str(), Local(link).c_str()), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    SetAge(old, 31);
    SetAge(young, 29);
    SetAge(target, 40);
    SetAge(link, 40);
    SetAge(folder, 40);

    EXPECT_EQ(StartFresh(nullptr).Lists, 0);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Whatever the umask, the folder is 0700, tightened when it was made looser, and the
// editor's file and lock are 0600, as are the files an older editor left readable.
TEST_F(RecoveryOfferTest, FolderAndFilesAreTheUsersAlone) {
    DrawRectangle({10, 10}, {60, 40});
    const QString left = LeaveBehind();
    const QString aside = InFolder(QStringLiteral("aside.tsr.damaged"));
    ASSERT_TRUE(WriteFileBytes(Local(aside), {1, 2, 3}));
    for (const QString& file : {left, aside})
        ASSERT_EQ(chmod(Local(file).c_str(), 0644), 0);
    EXPECT_EQ(StartFresh(Press(0, TRecoveryChoice::Later)).Lists, 1);
    EXPECT_EQ(ModeOf(left), 0600u);
    EXPECT_EQ(ModeOf(aside), 0600u);

    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "a folder of 0777" : "no folder");
        OpenFreshWindow();
        QDir(TRecoveryGuard::Folder()).removeRecursively();
        const mode_t mask = umask(0);
        if (existed) {
            ASSERT_TRUE(QDir().mkpath(TRecoveryGuard::Folder()));
            ASSERT_EQ(chmod(Local(TRecoveryGuard::Folder()).c_str(), 0777), 0);
        }
        Main->StartRecovery();
        DrawRectangle({10, 10}, {60, 40});
        Main->Recovery()->WriteNow();
        const bool written = Main->Recovery()->Wait();
        umask(mask);
        ASSERT_TRUE(written);
        const QString own = Main->Recovery()->FileName();
        EXPECT_EQ(ModeOf(TRecoveryGuard::Folder()), 0700u);
        EXPECT_EQ(ModeOf(own), 0600u);
        EXPECT_EQ(ModeOf(own.chopped(4) + QStringLiteral(".lock")), 0600u);
    }
}

// A recovery folder that is a link is not used: the start says so, offers nothing of what the
// link leads to and writes nothing there.
TEST_F(RecoveryOfferTest, LinkedFolderIsNotFollowed) {
    DrawRectangle({10, 10}, {60, 40});
    const QString left = LeaveBehind();
    OpenFreshWindow();
    const QString elsewhere = Path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().rename(TRecoveryGuard::Folder(), elsewhere));
    ASSERT_EQ(symlink(Local(elsewhere).c_str(), Local(TRecoveryGuard::Folder()).c_str()), 0);
    const QStringList before = QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const TStartSeen seen = StartChoosing(nullptr);
    EXPECT_EQ(seen.Lists, 0);
    ASSERT_EQ(seen.Messages.size(), 1);
    EXPECT_TRUE(seen.Messages[0].contains(QStringLiteral("심볼릭 링크")));
    EXPECT_TRUE(seen.Messages[0].contains(TRecoveryGuard::Folder()));
    DrawRectangle({10, 10}, {60, 40});
    Main->Recovery()->WriteNow();
    EXPECT_FALSE(Main->Recovery()->Wait());
    Main.reset();
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFileInfo(left).isFile());
}

// A lock left by an editor that ended after its work was saved goes at the next start; one
// of a running editor stays.
TEST_F(RecoveryOfferTest, LocksOfEditorsThatEndedAreRemoved) {
    QDir().mkpath(TRecoveryGuard::Folder());
    const QString ended = TRecoveryGuard::Folder() + QStringLiteral("/ended.lock");
    const QByteArray dead = "2147483646\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n";
    ASSERT_TRUE(WriteFileBytes(ended.toStdString(), TBytes(dead.begin(), dead.end())));
    QLockFile running(TRecoveryGuard::Folder() + QStringLiteral("/running.lock"));
    ASSERT_TRUE(running.tryLock(0));

    EXPECT_EQ(StartFresh(nullptr).Lists, 0);
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_TRUE(QFile::exists(TRecoveryGuard::Folder() + QStringLiteral("/running.lock")));
}

// The own file is written only while there is work to lose, and goes with it: after
// undoing back to the start, and when the window closes without saving.
TEST_F(RecoveryOfferTest, NoWorkLeavesNoFile) {
    Main->StartRecovery();
    const QString own = Main->Recovery()->FileName();
    DrawRectangle({10, 10}, {60, 40});
    Main->Recovery()->WriteNow();
    ASSERT_TRUE(Main->Recovery()->Wait());
    EXPECT_TRUE(QFile::exists(own));
    Main->M_UndoClick(Main->M_Undo);
    EXPECT_FALSE(QFile::exists(own));

    Main->M_RedoClick(Main->M_Redo);
    Main->Recovery()->WriteNow();
    ASSERT_TRUE(Main->Recovery()->Wait());
    EXPECT_TRUE(QFile::exists(own));
    // Closed with "저장 안 함", as the program ends after its window closed.
    TModalDriver user({TModalAnswer::Press(DiscardAnswer)});
    ASSERT_TRUE(user.Run([this] { Main->close(); }));
    EXPECT_FALSE(Main->isVisible());
    Main.reset();
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << RecoveryFiles().join(' ').toStdString();
}

// The timer writes work the file does not hold yet, and leaves work it holds alone: a file
// taken away comes back only after a change, here of the current layer alone.
TEST_F(RecoveryOfferTest, TimerWritesOnlyWorkTheFileDoesNotHold) {
    qputenv("TESSARO_RECOVERY_INTERVAL_MS", "20");
    Main->StartRecovery();
    qunsetenv("TESSARO_RECOVERY_INTERVAL_MS");
    const QString own = Main->Recovery()->FileName();
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(own));

    DrawRectangle({10, 10}, {60, 40});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(own); }, 60000));
    ASSERT_TRUE(Main->Recovery()->Wait());
    ASSERT_TRUE(QFile::remove(own));
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(own));

    ASSERT_EQ(Main->Document.Stack().ItemIndex(), 0);
    ClickRow(0);
    ASSERT_EQ(Main->Document.Stack().ItemIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(own); }, 60000));
}

// After a first write, a small drawing is appended to the file, which keeps its bytes before;
// the file left behind then restores the work as it is after the drawing.
TEST_F(RecoveryOfferTest, WriteAfterASmallDrawingAppendsItsTiles) {
    DrawRectangle({10, 10}, {200, 150}, RGB(200, 30, 60));
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({30, 20}, {180, 140}, RGB(10, 120, 130));
    Main->StartRecovery();
    Main->Recovery()->WriteNow();
    ASSERT_TRUE(Main->Recovery()->Wait());
    const TBytes first = ReadFileBytes(Local(Main->Recovery()->FileName()));

    DrawRectangle({40, 40}, {45, 45}, RGB(40, 50, 200));
    const TEditorState drawn = EditorState(*Main);
    const QString left = LeaveBehind();
    const TBytes second = ReadFileBytes(Local(left));
    ASSERT_GT(second.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    // The tiles of one layer the drawing touches, at most four, and the document's small parts.
    EXPECT_LT(second.size() - first.size(), 4 * (64 * 64 * 4 + 5) + 1024);

    const TStartSeen seen = StartFresh(Press(0, TRecoveryChoice::Restore));
    EXPECT_TRUE(seen.Messages.isEmpty());
    EXPECT_EQ(EditorState(*Main), drawn);
}

} // namespace
