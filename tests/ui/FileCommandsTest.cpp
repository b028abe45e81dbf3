// The File menu through its real dialogs: settings, remembered names, messages, picture
// import and loads that fail.

#include "MainWindowSupport.h"

#include "ImagePart.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "platform/Stream.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using TBytes = std::vector<std::uint8_t>;

const QString CannotLoad = QStringLiteral(" 파일을 불러올 수 없습니다.");

// What a file dialog showed when it came up.
struct TSeenDialog {
    QFileDialog* Dialog;
    QString Title;
    QStringList Filters;
    QString Suffix;
    QString Offered; // the name in the file name box
    QString Folder;
};

// Plays the user while a command runs: answers each file dialog with the next name (typed
// into the file name box, then Return; an empty name cancels) and closes each message box,
// noting what they showed.
class TUser {
public:
    explicit TUser(QStringList typed) : FTyped(std::move(typed)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Act(); });
        FTimer.start(10);
    }

    std::vector<TSeenDialog> Dialogs;
    QStringList Messages;

private:
    void Act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            Dialogs.push_back({dialog, dialog->windowTitle(), dialog->nameFilters(),
                               dialog->defaultSuffix(), edit->text(),
                               dialog->directory().absolutePath()});
            const QString name = FTyped.isEmpty() ? QString() : FTyped.takeFirst();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Messages << box->text();
            box->accept();
        }
    }

    QStringList FTyped;
    QTimer FTimer;
};

TBytes PictureBytes(int width, int height, const std::function<TColor(int, int)>& colour) {
    TBitmap picture;
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.PutPixel(x, y, colour(x, y));
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(bitmap.GetPixel(x, y));
    return pixels;
}

class FileCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    void WriteAll(const QString& name, const TBytes& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }

    // A key pressed on the active window, where the File menu's shortcuts live. The window
    // counts as active for Qt while a dialog it carries still has the focus, so the wait is
    // for the application's own active window: the shortcuts look at that.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }));
        QTest::keyClick(Main.get(), Qt::Key(key), modifiers);
    }

    void DrawRectangle(QPoint from, QPoint to) {
        QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
        Drag(LayerList, from, {to});
    }

    // The stack and the layer panel, which a failed command must leave alone.
    struct TState {
        int ItemIndex;
        std::vector<bool> Visible;
        std::vector<std::vector<TColor>> Pixels;
        QStringList Rows;
        std::vector<bool> Checked;
        int Row;
        friend bool operator==(const TState&, const TState&) = default;
    };

    TState State() const {
        TState state{LayerList->ItemIndex(), {}, {}, {}, {}, Main->LayerListBox->ItemIndex()};
        for (int i = 0; i < LayerList->Count(); ++i) {
            state.Visible.push_back(LayerList->GetLayer(i)->Visible());
            state.Pixels.push_back(PixelsOf(LayerList->GetLayer(i)->Bitmap()));
        }
        for (int r = 0; r < Main->LayerListBox->Count(); ++r) {
            state.Rows << Main->LayerListBox->Text(r);
            state.Checked.push_back(Main->LayerListBox->Checked(r));
        }
        return state;
    }

    QTemporaryDir Dir;
};

TEST_F(FileCommandsTest, EachCommandStoresItsSettingsAndCancelChangesNothing) {
    struct Case {
        QAction* action;
        QFileDialog* dialog;
        QString title;
        QString filter;
        QString suffix;
    };
    const QString ilf = QStringLiteral("Image layer file(*.ilf)");
    const QString bmp = QStringLiteral("Bitmap image (*.bmp)");
    const std::vector<Case> cases = {
        {Main->M_Load, Main->OpenDlg, QStringLiteral("레이어 파일 불러오기"), ilf, "ilf"},
        {Main->M_Save, Main->SaveDlg, QStringLiteral("레이어 파일 저장하기"), ilf, "ilf"},
        {Main->M_LoadImage, Main->OpenDlg, QStringLiteral("그림 불러오기"), bmp, "bmp"},
        {Main->M_SaveImage, Main->SaveDlg, QStringLiteral("그림 저장하기"), bmp, "bmp"},
    };
    DrawRectangle({5, 5}, {20, 20});
    const TState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        TUser user({});
        c.action->trigger();
        ASSERT_EQ(user.Dialogs.size(), 1u);
        const TSeenDialog& seen = user.Dialogs[0];
        EXPECT_EQ(seen.Dialog, c.dialog);
        EXPECT_EQ(seen.Title, c.title);
        EXPECT_EQ(seen.Filters, QStringList{c.filter});
        EXPECT_EQ(seen.Suffix, c.suffix);
        EXPECT_TRUE(user.Messages.isEmpty());
        EXPECT_EQ(FloatPart, nullptr);
        EXPECT_TRUE(State() == before);
    }
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

TEST_F(FileCommandsTest, NameTypedWithoutExtensionGetsTheDefaultOne) {
    DrawRectangle({5, 5}, {20, 20});
    {
        TUser user({Path("drawing")});
        Key(Qt::Key_S, Qt::ControlModifier);
    }
    {
        TUser user({Path("screen")});
        Main->M_SaveImage->trigger();
    }
    const int w = LayerList->width();
    const int h = LayerList->height();
    EXPECT_EQ(QFileInfo(Path("drawing.ilf")).size(), 4 + 1 + 54 + (w * 3 + 3) / 4 * 4 * h);
    EXPECT_EQ(QFileInfo(Path("screen.bmp")).size(), 54 + 4 * w * h);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), (QStringList{"drawing.ilf", "screen.bmp"}));
}

// A dialog offers the name last confirmed in it, also to the other command that uses it.
TEST_F(FileCommandsTest, LastConfirmedNameIsOfferedByEitherCommandOfTheDialog) {
    WriteAll("b.bmp", PictureBytes(2, 2, [](int, int) { return clWhite; }));
    {
        TUser user({Path("a.ilf"), QString()});
        Key(Qt::Key_S, Qt::ControlModifier);
        Main->M_SaveImage->trigger();
        ASSERT_EQ(user.Dialogs.size(), 2u);
        EXPECT_EQ(user.Dialogs[1].Offered, "a.ilf");
        EXPECT_EQ(user.Dialogs[1].Folder, QDir(Dir.path()).absolutePath());
    }
    {
        TUser user({Path("b.bmp"), QString()});
        Main->M_LoadImage->trigger();
        Key(Qt::Key_F3);
        ASSERT_EQ(user.Dialogs.size(), 2u);
        EXPECT_EQ(user.Dialogs[1].Offered, "b.bmp");
        EXPECT_EQ(user.Dialogs[1].Filters, QStringList{"Image layer file(*.ilf)"});
    }
}

TEST_F(FileCommandsTest, LoadingReplacesTheLayersAndRebuildsTheList) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({5, 5}, {20, 20});
    LayerList->GetLayer(0)->SetVisible(0);
    Main->UpdateLayerList();
    const TState saved = State();
    {
        TUser user({Path("r.ilf")});
        Key(Qt::Key_S, Qt::ControlModifier);
    }
    DrawRectangle({10, 10}, {40, 30});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    LayerList->GetLayer(0)->SetVisible(1);
    Main->UpdateLayerList();
    ASSERT_FALSE(State() == saved);
    {
        TUser user({Path("r.ilf")});
        Key(Qt::Key_F3);
        EXPECT_TRUE(user.Messages.isEmpty());
    }
    EXPECT_EQ(LayerList->Count(), 2);
    EXPECT_TRUE(State() == saved);
}

TEST_F(FileCommandsTest, MissingLayerFileIsReportedWithItsFullPath) {
    DrawRectangle({5, 5}, {20, 20});
    const TState before = State();
    TUser user({Path("none.ilf")});
    Key(Qt::Key_F3);
    EXPECT_EQ(user.Messages, QStringList{Path("none.ilf") + CannotLoad});
    EXPECT_TRUE(State() == before);
}

// A damaged file reaches the error box with its own text; the stack, the current index and
// the list stay as they were.
TEST_F(FileCommandsTest, DamagedLayerFileGoesToTheErrorBoxAndChangesNothing) {
    const TBytes picture = PictureBytes(3, 2, [](int, int) { return clBlack; });
    TBytes oneRecord{2, 0, 0, 0, 1};
    oneRecord.insert(oneRecord.end(), picture.begin(), picture.end());
    TBytes noBm = oneRecord;
    noBm[5] = 'X';
    struct Case {
        const char* name;
        TBytes bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"count cut short", {1, 0}, "Stream read error"},
        {"second record missing", oneRecord, "Stream read error"},
        {"picture without BM", noBm, "Bitmap image is not valid"},
    };
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({5, 5}, {20, 20});
    const TState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll("bad.ilf", c.bytes);
        TUser user({Path("bad.ilf")});
        Key(Qt::Key_F3);
        EXPECT_EQ(user.Messages, QStringList{c.text});
        EXPECT_TRUE(State() == before);
    }
}

// Key-colour pixels of the picture become black, all others keep their colour; the piece
// floats at the top-left, unscaled. A second import replaces the floating piece's pixels
// without pasting them.
TEST_F(FileCommandsTest, ImportedPictureFloatsAtTheTopLeftWithoutKeyColour) {
    const auto first = [](int x, int y) {
        return x == 0 && y == 0 ? clKeyColor : x == 1 && y == 0 ? RGB(2, 0, 0) : RGB(9, 8, 7);
    };
    WriteAll("first.bmp", PictureBytes(3, 2, first));
    WriteAll("second.bmp", PictureBytes(4, 1, [](int x, int) { return RGB(0, 0, x * 50); }));
    const TState before = State();
    {
        TUser user({Path("first.bmp")});
        Main->M_LoadImage->trigger();
    }
    ASSERT_NE(FloatPart, nullptr);
    EXPECT_EQ(FloatPart->pos(), QPoint(0, 0));
    EXPECT_EQ(FloatPart->size(), QSize(3, 2));
    EXPECT_EQ(PixelsOf(FloatPart->Bitmap()),
              (std::vector<TColor>{clBlack, RGB(2, 0, 0), RGB(9, 8, 7), RGB(9, 8, 7), RGB(9, 8, 7),
                                   RGB(9, 8, 7)}));
    {
        TUser user({Path("second.bmp")});
        Main->M_LoadImage->trigger();
    }
    ASSERT_NE(FloatPart, nullptr);
    EXPECT_EQ(FloatPart->size(), QSize(4, 1));
    EXPECT_EQ(PixelsOf(FloatPart->Bitmap()),
              (std::vector<TColor>{clBlack, RGB(0, 0, 50), RGB(0, 0, 100), RGB(0, 0, 150)}));
    EXPECT_TRUE(State() == before);
}

// After the message the command ends: no empty piece, and a floating piece keeps its pixels.
TEST_F(FileCommandsTest, FailedImportKeepsTheFloatingPiece) {
    WriteAll("piece.bmp", PictureBytes(2, 2, [](int x, int y) { return RGB(x, y, 5); }));
    WriteAll("empty.bmp", {});
    const std::string text = "this is no picture at all";
    WriteAll("text.bmp", TBytes(text.begin(), text.end()));
    {
        TUser user({Path("gone.bmp")});
        Main->M_LoadImage->trigger();
        EXPECT_EQ(user.Messages, QStringList{"gone.bmp" + CannotLoad});
        EXPECT_EQ(FloatPart, nullptr);
    }
    {
        TUser user({Path("piece.bmp")});
        Main->M_LoadImage->trigger();
    }
    ASSERT_NE(FloatPart, nullptr);
    TImagePart* const piece = FloatPart;
    const std::vector<TColor> pixels = PixelsOf(piece->Bitmap());

    struct Case {
        const char* name;
        QString file;
        QString message;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing", "gone.bmp", "gone.bmp" + CannotLoad, ""},
        {"no pixels", "empty.bmp", "empty.bmp" + CannotLoad, ""},
        {"not a picture", "text.bmp", "", "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUser user({Path(c.file)});
        std::string error;
        try {
            Main->M_LoadImage->trigger();
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(user.Messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(FloatPart, piece);
        EXPECT_EQ(PixelsOf(piece->Bitmap()), pixels);
    }
}

TEST_F(FileCommandsTest, LoadPictureFileRefusesNoTargetAndNoFile) {
    WriteAll("p.bmp", PictureBytes(1, 1, [](int, int) { return clWhite; }));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.bmp"));
    TBitmap target;
    EXPECT_FALSE(LoadPictureFile(nullptr, Path("p.bmp")));
    EXPECT_FALSE(LoadPictureFile(&target, Path("folder.bmp")));
    EXPECT_FALSE(LoadPictureFile(&target, Path("missing.bmp")));
    EXPECT_EQ(target.Width(), 0);
    EXPECT_TRUE(LoadPictureFile(&target, Path("p.bmp")));
    EXPECT_EQ(target.PixelFormat(), pf32bit);
    EXPECT_EQ(PixelsOf(target), std::vector<TColor>{clWhite});
}

} // namespace
