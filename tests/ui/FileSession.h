#pragma once
// What the tests of the File menu's commands share: a folder of their own, keys on the
// window, a drawn rectangle, a picture imported as a floating piece, and the answers to the
// save question.

#include "WidgetDriver.h"
#include "document/LayerStackFile.h"

#include "FileBytes.h"
#include "Pictures.h"
#include "TempFolder.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "platform/Stream.h"
#include "views/ImagePart.h"
// EditorSettings(): the editor's settings as the window reads them, under the test main's own
// folder.
#include "window/EditorSettings.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTest>

// The question asked before work is lost, and its three answers.
inline const QString SaveQuestion = QStringLiteral("변경된 내용을 저장하시겠습니까?");
inline const QString SaveAnswer = QStringLiteral("저장");
inline const QString DiscardAnswer = QStringLiteral("저장 안 함");
inline const QString CancelAnswer = QStringLiteral("취소");

class FileSessionTest : public MainWindowTest {
protected:
    // Every test starts without recent files.
    void SetUp() override {
        EditorSettings().remove(QStringLiteral("RecentFiles"));
        MainWindowTest::SetUp();
    }

    QString Path(const QString& name) const {
        return QString::fromStdString(Dir.Path(name.toStdString()));
    }
    TBytes Bytes(const QString& name) const { return ReadFileBytes(Dir.Path(name.toStdString())); }
    void WriteAll(const QString& name, const TBytes& bytes) {
        ASSERT_TRUE(WriteFileBytes(Dir.Path(name.toStdString()), bytes));
    }

    // A key pressed on the window, with the layer list focused, once it is the application's
    // active window (the shortcuts look at that).
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Main->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
        Main->LayerListBox->setFocus();
        QTest::keyClick(Main->LayerListBox, Qt::Key(key), modifiers);
    }
    void CtrlS() { Key(Qt::Key_S, Qt::ControlModifier); }
    void CtrlShiftS() { Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }
    void F3() { Key(Qt::Key_F3); }

    // Where picture pixel at lies on the view (a small picture is centred in it).
    static QPoint At(QPoint at) { return Main->LayerList->ToScreen({at.x(), at.y()}); }

    // A filled rectangle in colour, drawn with the mouse from and to picture pixels.
    void DrawRectangle(QPoint from, QPoint to, TColor colour = RGB(200, 30, 60)) {
        Main->SetColor(colour);
        QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
        Mouse.Gesture(Main->LayerList, {At(from), At(to)});
    }

    // A picture of width x height imported through "그림 불러오기": it floats at the top-left.
    void ImportPiece(int width, int height, TColor colour) {
        WriteAll("piece.bmp", PictureBytes(*MakePicture(width, height, Solid(colour))));
        TModalDriver user({TModalAnswer::Type(Path("piece.bmp"))});
        ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
        ASSERT_NE(Main->FloatPart, nullptr);
    }

    // The bytes a layer file of the stack as it is now holds.
    static TBytes LayerFileOfNow() {
        TMemoryStream stream;
        SaveToStream(Main->Document.Stack(), stream);
        return stream.Bytes();
    }

    TTempFolder Dir;
};
