// What the window keeps in the settings file for the next start: its size, position and
// maximised state, and the folder each file dialog was last confirmed in. The settings are
// the test run's own (main.cpp).

#include "FileSession.h"

#include <QDir>

namespace {

class WindowPlacementTest : public FileSessionTest {
protected:
    // A new window as the next start opens it, with what the last one kept.
    void Restart() {
        Main.reset();
        Main = std::make_unique<TMain>();
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get(), 60000));
    }

    void Close() {
        TModalDriver user({});
        ASSERT_TRUE(user.Run([&] { Main->close(); }));
        ASSERT_TRUE(user.Seen().empty());
        ASSERT_FALSE(Main->isVisible());
    }
};

TEST_F(WindowPlacementTest, TheNextWindowOpensWhereTheLastOneClosed) {
    const QSize first = Main->size();
    Restart();
    EXPECT_EQ(Main->size(), first) << "nothing kept: the layout's size";

    const QRect moved(QPoint(40, 50), first + QSize(130, 90));
    Main->setGeometry(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->geometry() == moved; }, 60000));
    ASSERT_NO_FATAL_FAILURE(Close());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Main->geometry(), moved);
    EXPECT_FALSE(Main->isMaximized());

    Main->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->isMaximized(); }, 60000));
    ASSERT_NO_FATAL_FAILURE(Close());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(Main->isMaximized());
    // Back from maximised, the window has the size and place it had before.
    EXPECT_EQ(Main->normalGeometry(), moved);
}

// The open and the save dialog each start in the folder a file was last confirmed in, at the
// next start too; a kept folder that is gone is not asked for.
TEST_F(WindowPlacementTest, EachFileDialogStartsInItsLastFolder) {
    ASSERT_TRUE(QDir().mkpath(Path("pictures")));
    ASSERT_TRUE(QDir().mkpath(Path("layers")));
    WriteAll("pictures/piece.bmp", PictureBytes(*MakePicture(20, 10, Solid(RGB(10, 120, 130)))));
    {
        TModalDriver user({TModalAnswer::Type(Path("pictures/piece.bmp"))});
        ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    }
    ASSERT_NE(Main->FloatPart, nullptr);
    {
        TModalDriver user({TModalAnswer::Type(Path("layers/a.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
    }
    ASSERT_EQ(Main->FileName(), QFileInfo(Path("layers/a.ilf")).absoluteFilePath());
    ASSERT_NO_FATAL_FAILURE(Close());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Main->OpenDlg->directory().absolutePath(),
              QFileInfo(Path("pictures")).absoluteFilePath());
    EXPECT_EQ(Main->SaveDlg->directory().absolutePath(),
              QFileInfo(Path("layers")).absoluteFilePath());

    ASSERT_TRUE(QDir(Path("pictures")).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_NE(Main->OpenDlg->directory().absolutePath(),
              QFileInfo(Path("pictures")).absoluteFilePath());
    EXPECT_EQ(Main->SaveDlg->directory().absolutePath(),
              QFileInfo(Path("layers")).absoluteFilePath());
}

} // namespace
