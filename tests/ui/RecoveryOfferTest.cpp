// Work kept against a crash: the window writes its unsaved work to a recovery file, and the
// next editor that finds the file of no running editor offers it: "복구" brings back every
// layer, the visibility, the current layer and the floating piece as unsaved work of its
// file, "삭제" removes the file, "나중에" keeps it; a damaged file is put aside with a message.

#include "FileSession.h"

#include "PixelAssert.h"
#include "window/RecoveryGuard.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QSysInfo>

namespace {

const QString Restore = QStringLiteral("복구");
const QString Remove = QStringLiteral("삭제");
const QString Later = QStringLiteral("나중에");
const QString Offer = QStringLiteral("복구할 작업이 있습니다.");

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

    static QStringList RecoveryFiles(const QString& pattern = QStringLiteral("*")) {
        return QDir(TRecoveryGuard::Folder()).entryList({pattern}, QDir::Files, QDir::Name);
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
        FloatPart->MoveTo(FloatPart->x() + 25, FloatPart->y() + 15);
    }

    // The work written as the timer writes it, then left behind as a crash leaves it: a file
    // no running editor holds.
    QString LeaveBehind() {
        Main->StartRecovery();
        Main->Recovery()->WriteNow();
        EXPECT_TRUE(Main->Recovery()->Wait());
        const QString left = TRecoveryGuard::Folder() + QStringLiteral("/left-behind.tsr");
        EXPECT_TRUE(QFile::copy(Main->Recovery()->FileName(), left));
        return left;
    }

    // A fresh window starting as the program starts, answering the offer with answers.
    testing::AssertionResult StartAnswering(std::vector<TModalAnswer> answers) {
        OpenFreshWindow();
        TModalDriver user(std::move(answers));
        testing::AssertionResult result = user.Run([this] { Main->StartRecovery(); });
        Seen = user.Seen();
        return result;
    }

    std::vector<TSeenModal> Seen;
};

TEST_F(RecoveryOfferTest, RestoresEveryLayerTheVisibilityAndThePieceAsUnsavedWork) {
    MakeWork();
    const TEditorState before = EditorState(*Main);
    const QPoint piecePlace = FloatPart->pos();
    const std::vector<TColor> piecePixels = PixelsOf(FloatPart->Bitmap());
    LeaveBehind();

    ASSERT_TRUE(StartAnswering({TModalAnswer::Press(Restore)}));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_TRUE(Seen[0].Text.startsWith(Offer)) << Seen[0].Text.toStdString();
    EXPECT_TRUE(Seen[0].Text.contains(QStringLiteral("제목 없음")));
    QStringList buttons = Seen[0].Buttons;
    buttons.sort();
    QStringList wanted{Restore, Remove, Later};
    wanted.sort();
    EXPECT_EQ(buttons, wanted);

    EXPECT_EQ(EditorState(*Main), before);
    ASSERT_NE(FloatPart, nullptr);
    EXPECT_EQ(FloatPart->pos(), piecePlace);
    EXPECT_EQ(PixelsOf(FloatPart->Bitmap()), piecePixels);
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
        ASSERT_TRUE(LayerList->Document().NewPicture(150, 100));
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

        ASSERT_TRUE(StartAnswering({TModalAnswer::Press(Restore)}));
        TLayerStack& document = LayerList->Document();
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(document.GetLayer(1)->Name(), "하늘 구름");
        EXPECT_TRUE(document.FixedSize());
        EXPECT_EQ(document.PictureRect(), (TRect{0, 0, 150, 100}));
        ASSERT_GT(LayerList->width(), 150);
        EXPECT_EQ(document.Picture().BoundsRect(), document.PictureRect());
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

    ASSERT_TRUE(StartAnswering({TModalAnswer::Press(Restore)}));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_TRUE(Seen[0].Text.contains(QStringLiteral("work.ilf")));
    EXPECT_EQ(Main->FileName(), Path("work.ilf"));
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("work.ilf* - Tessaro"));
    EXPECT_EQ(LayerFileOfNow(), drawn);

    CtrlS();
    EXPECT_EQ(Bytes("work.ilf"), drawn);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("work.ilf - Tessaro"));
    EXPECT_TRUE(RecoveryFiles(QStringLiteral("*.tsr")).isEmpty());
}

TEST_F(RecoveryOfferTest, DeclineRemovesTheFileAndLaterKeepsIt) {
    const struct {
        QString Answer;
        bool Kept;
    } cases[] = {{Remove, false}, {Later, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer.toStdString());
        OpenFreshWindow();
        DrawRectangle({10, 10}, {60, 40});
        const QString left = LeaveBehind();

        ASSERT_TRUE(StartAnswering({TModalAnswer::Press(c.Answer)}));
        EXPECT_EQ(QFile::exists(left), c.Kept);
        EXPECT_EQ(LayerList->Count(), 1);
        EXPECT_TRUE(PixelsAre(LayerList->GetLayer(0)->Bitmap(), clKeyColor));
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

    ASSERT_TRUE(StartAnswering({}));
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_FALSE(Main->HasUnsavedWork());
}

TEST_F(RecoveryOfferTest, DamagedFileIsToldOfAndPutAside) {
    QDir().mkpath(TRecoveryGuard::Folder());
    const QString damaged = TRecoveryGuard::Folder() + QStringLiteral("/damaged.tsr");
    ASSERT_TRUE(WriteFileBytes(damaged.toStdString(), {'T', 'S', 'R', 'V', 9, 0, 0, 0}));

    ASSERT_TRUE(StartAnswering({TModalAnswer::Close()}));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_TRUE(Seen[0].Text.contains(QStringLiteral("손상")));
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_TRUE(QFile::exists(damaged + QStringLiteral(".damaged")));
    EXPECT_EQ(LayerList->Count(), 1);

    // Not offered again at the next start.
    ASSERT_TRUE(StartAnswering({}));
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

    ASSERT_TRUE(StartAnswering({}));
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

    ASSERT_EQ(LayerList->ItemIndex(), 0);
    ClickRow(0);
    ASSERT_EQ(LayerList->ItemIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(own); }, 60000));
}

} // namespace
