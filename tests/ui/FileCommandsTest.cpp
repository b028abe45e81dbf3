// The File menu through its real dialogs: settings, remembered names, messages, picture
// import and loads that fail.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "pictures/PictureFile.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

namespace {

// Drives the four load and save commands of the main window while a TModalDriver supplies the
// answers, one for each file dialog, question or message box, in the order they open. Afterwards
// the tests compare what the driver saw with the expected texts, and the editor with a
// TEditorState taken before the command. Files are made and looked up in the fixture's temporary
// folder. The constants below are pieces of expected messages: a test puts a file's name or full
// path in front of CannotLoad or LoadFailed.
const QString CannotLoad = QStringLiteral(" 파일을 불러올 수 없습니다.");
// What a load that raised says after the file's name, before its reason.
const QString LoadFailed = QStringLiteral("을(를) 불러올 수 없습니다: ");
// The question F3 asks first over unsaved work, and the answer that lets the work go.
const QString SaveQuestion = QStringLiteral("변경된 내용을 저장하시겠습니까?");
const TModalAnswer DontSave = TModalAnswer::Press(QStringLiteral("저장 안 함"));

// Answers for a run of commands: each name typed into the next file dialog.
std::vector<TModalAnswer> Typed(std::initializer_list<QString> names) {
    std::vector<TModalAnswer> answers;
    for (const QString& name : names)
        answers.push_back(TModalAnswer::Type(name));
    return answers;
}

// Adds a folder and short helpers to the main window fixture. gtest builds a new fixture object
// for each test, so files written by one test are not found through another test's Dir.
class FileCommandsTest : public MainWindowTest {
protected:
    // Gives the full path of a name inside Dir. Tests type this into the dialogs, so the result
    // does not depend on the folder a dialog currently shows.
    QString Path(const QString& name) const {
        return QString::fromStdString(Dir.Path(name.toStdString()));
    }

    // Must stay void, because ASSERT_TRUE returns from the function it stands in. A failed write
    // is recorded as a fatal failure, but only this helper is left, not the test that called it.
    void WriteAll(const QString& name, const TBytes& bytes) {
        ASSERT_TRUE(WriteFileBytes(Dir.Path(name.toStdString()), bytes));
    }

    QStringList Files() const {
        QStringList names;
        for (const std::string& name : Dir.Names())
            names << QString::fromStdString(name);
        return names;
    }

    // Clicking SpeedButton3 first makes the gesture draw a rectangle whatever tool was chosen
    // before; that tool stays selected afterwards.
    void DrawRectangle(QPoint from, QPoint to) {
        QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
        Mouse.Gesture(Main->LayerList, {from, to});
    }

    // The stack and the layer panel, which a failed command must leave alone.
    TEditorState State() const { return EditorState(*Main); }

    TTempFolder Dir;
};

// The four commands share two dialogs, and the cases alternate between them. The third case
// therefore opens OpenDlg after M_Load has set it up, and the fourth opens SaveDlg after M_Save,
// so a title, filter or suffix left over from the earlier command would fail the comparison.
TEST_F(FileCommandsTest, EachCommandStoresItsSettingsAndCancelChangesNothing) {
    struct Case {
        QAction* action;
        QFileDialog* dialog;
        QString title;
        QStringList filters;
        QString suffix;
    };
    const QString ilf = QStringLiteral("Image layer file(*.ilf)");
    const QString ora = QStringLiteral("OpenRaster(*.ora)");
    const QString bmp = QStringLiteral("Bitmap image (*.bmp)");
    // Built from the reader's own suffix list, so a newly readable format needs no change here.
    // Suffixes bmp and png, for example, would give "*.bmp *.png".
    QStringList pictures;
    for (const QString& suffix : ReadablePictureSuffixes())
        pictures << "*." + suffix;
    const QString all = "All pictures (" + pictures.join(' ') + ")";
    // F3 opens the layered files and every picture that can be read.
    const QString documents = "모든 그림 (*.ilf *.ora " + pictures.join(' ') + ")";
    const std::vector<Case> cases = {
        {Main->M_Load,
         Main->OpenDlg,
         QStringLiteral("레이어 파일 불러오기"),
         {ilf, ora, documents},
         "ilf"},
        {Main->M_Save, Main->SaveDlg, QStringLiteral("레이어 파일 저장하기"), {ilf, ora}, "ilf"},
        {Main->M_LoadImage, Main->OpenDlg, QStringLiteral("그림 불러오기"), {all, bmp}, "bmp"},
        {Main->M_SaveImage,
         Main->SaveDlg,
         QStringLiteral("그림 저장하기"),
         {bmp, QStringLiteral("PNG image (*.png)"), QStringLiteral("JPEG image (*.jpg *.jpeg)"),
          QStringLiteral("WebP image (*.webp)")},
         "bmp"},
    };
    // Leaves unsaved work, which is what makes M_Load ask its question, and gives State something
    // to lose.
    DrawRectangle({5, 5}, {20, 20});
    const TEditorState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A load over the drawing asks first, then shows its dialog.
        std::vector<TModalAnswer> answers{TModalAnswer::Dismiss()};
        // Answers are used up in order, so the one for the question has to stand in front of the
        // one for the dialog.
        if (c.action == Main->M_Load)
            answers.insert(answers.begin(), DontSave);
        TModalDriver user(answers);
        ASSERT_TRUE(user.Run([&] { c.action->trigger(); }));
        // M_Load must open two windows and the other commands one. This also guarantees that
        // back() below has an element, and that it is the file dialog and not the question.
        ASSERT_EQ(user.Seen().size(), answers.size());
        const TSeenModal& seen = user.Seen().back();
        EXPECT_EQ(seen.Window.data(), c.dialog);
        EXPECT_EQ(seen.Title, c.title);
        EXPECT_EQ(seen.Filters, c.filters);
        EXPECT_EQ(seen.Suffix, c.suffix);
        EXPECT_EQ(Main->FloatPart, nullptr);
        // For M_Load this is more than a check of cancelling: the user has already agreed to drop
        // the work, yet it must survive until a file is really loaded.
        EXPECT_TRUE(State() == before);
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(FileCommandsTest, NameTypedWithoutExtensionGetsTheDefaultOne) {
    DrawRectangle({5, 5}, {20, 20});
    // One driver serves both commands: Ctrl+S takes the first name and the picture export the
    // second.
    TModalDriver user(Typed({Path("drawing"), Path("screen")}));
    ASSERT_TRUE(user.Run([&] {
        WindowKey(Qt::Key_S, Qt::ControlModifier);
        Main->M_SaveImage->trigger();
    }));
    const int w = Main->LayerList->width();
    const int h = Main->LayerList->height();
    // One layer is stored: 4 + 1 bytes, 54 bytes of bitmap headers, then 24-bit rows padded to a
    // multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) / 4 * 4 gives 16.
    EXPECT_EQ(QFileInfo(Path("drawing.ilf")).size(), 4 + 1 + 54 + (w * 3 + 3) / 4 * 4 * h);
    // The exported picture has 4 bytes for each pixel, so its rows need no padding.
    EXPECT_EQ(QFileInfo(Path("screen.bmp")).size(), 54 + 4 * w * h);
    // Comparing the whole folder also shows that no file was written under the bare names
    // "drawing" and "screen".
    EXPECT_EQ(Files(), (QStringList{"drawing.ilf", "screen.bmp"}));
}

// A dialog offers the name last confirmed in it, also to the other command that uses it; a
// save dialog with its own extension.
TEST_F(FileCommandsTest, LastConfirmedNameIsOfferedByEitherCommandOfTheDialog) {
    WriteAll("b.bmp", PictureBytes(*MakePicture(2, 2, Solid(clWhite))));
    {
        // The first name is confirmed and so remembered; the second dialog is dismissed, as only
        // what it offers matters.
        TModalDriver user({TModalAnswer::Type(Path("a.ilf")), TModalAnswer::Dismiss()});
        ASSERT_TRUE(user.Run([&] {
            WindowKey(Qt::Key_S, Qt::ControlModifier);
            Main->M_SaveImage->trigger();
        }));
        ASSERT_EQ(user.Seen().size(), 2u);
        // The name a.ilf was confirmed by the other command, so the export swaps the extension for
        // its own.
        EXPECT_EQ(user.Seen()[1].Offered, "a.bmp");
        EXPECT_EQ(user.Seen()[1].Folder, QDir(QString::fromStdString(Dir.Root())).absolutePath());
    }
    {
        // The imported piece floats: F3 asks first.
        TModalDriver user({TModalAnswer::Type(Path("b.bmp")), DontSave, TModalAnswer::Dismiss()});
        ASSERT_TRUE(user.Run([&] {
            Main->M_LoadImage->trigger();
            WindowKey(Qt::Key_F3);
        }));
        ASSERT_EQ(user.Seen().size(), 3u);
        // Unlike the save dialog above, the open dialog keeps the extension: F3 offers b.bmp
        // although its own default is ilf.
        EXPECT_EQ(user.Seen()[2].Offered, "b.bmp");
        ASSERT_EQ(user.Seen()[2].Filters.size(), 3);
        EXPECT_EQ(user.Seen()[2].Filters.mid(0, 2),
                  (QStringList{"Image layer file(*.ilf)", "OpenRaster(*.ora)"}));
        // Only the start is compared, since the rest of this filter depends on which picture
        // formats can be read.
        EXPECT_TRUE(user.Seen()[2].Filters[2].startsWith("모든 그림 (*.ilf *.ora *.bmp"));
    }
}

TEST_F(FileCommandsTest, LoadingReplacesTheLayersAndRebuildsTheList) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({5, 5}, {20, 20});
    // Hides the bottom layer so that the file has a visibility flag to bring back. The change is
    // made on the stack directly, so the list has to be refreshed before State is taken, because
    // State covers both.
    Main->Document.Stack().GetLayer(0)->SetVisible(0);
    Main->UpdateLayerList();
    const TEditorState saved = State();
    {
        TModalDriver user(Typed({Path("r.ilf")}));
        ASSERT_TRUE(user.Run([&] { WindowKey(Qt::Key_S, Qt::ControlModifier); }));
    }
    // Changes pixels, layer count and visibility after saving, so the load has to restore all
    // three: the stack goes from 2 layers to 3 and must return to 2.
    DrawRectangle({10, 10}, {40, 30});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    Main->Document.Stack().GetLayer(0)->SetVisible(1);
    Main->UpdateLayerList();
    // Without a difference here, the equality at the end would hold even if the load did nothing.
    ASSERT_FALSE(State() == saved);
    {
        TModalDriver user({DontSave, TModalAnswer::Type(Path("r.ilf"))});
        EXPECT_TRUE(user.Run([&] { WindowKey(Qt::Key_F3); }));
        EXPECT_EQ(user.Messages(), QStringList{SaveQuestion});
    }
    EXPECT_EQ(Main->Document.Stack().Count(), 2);
    EXPECT_TRUE(State() == saved);
}

TEST_F(FileCommandsTest, MissingLayerFileIsReportedWithItsFullPath) {
    DrawRectangle({5, 5}, {20, 20});
    const TEditorState before = State();
    TModalDriver user({DontSave, TModalAnswer::Type(Path("none.ilf")), TModalAnswer::Close()});
    EXPECT_TRUE(user.Run([&] { WindowKey(Qt::Key_F3); }));
    // F3 reports the full path, whereas the picture import further down names the file without its
    // folder.
    EXPECT_EQ(user.Messages(), (QStringList{SaveQuestion, Path("none.ilf") + CannotLoad}));
    EXPECT_TRUE(State() == before);
}

// A damaged file is named in the error box with the reason, over the reader's own text; a
// picture is no layer file, not a damaged one. The stack, the current index and the list
// stay as they were.
TEST_F(FileCommandsTest, DamagedLayerFileGoesToTheErrorBoxAndChangesNothing) {
    const TBytes picture = PictureBytes(*MakePicture(3, 2, Solid(clBlack)));
    // Spoils the second letter of the "BM" signature and leaves the rest of the picture intact.
    TBytes noBm = picture;
    noBm[1] = 'X';
    const TBytes png = ReadFileBytes(TEST_DATA_DIR "/formats/rgba_pillow.png");
    // An empty result would mean the test data was not found, and the PNG case would then test an
    // empty file.
    ASSERT_FALSE(png.empty());
    const QString damaged = Path("bad.ilf") + LoadFailed + "파일이 손상되었습니다\n";
    struct Case {
        const char* name;
        TBytes bytes;
        QString text;
    };
    // Two cases announce 2 layers but hold one record. With an intact first picture the reader
    // runs out of data at the second record; with the spoiled signature it stops at the first
    // picture, so the missing record is never reached and the reason differs.
    const std::vector<Case> cases = {
        {"count cut short", {1, 0}, damaged + "Stream read error"},
        {"second record missing", LayerFileBytes(2, {LayerRecord(1, picture)}),
         damaged + "Stream read error"},
        {"picture without BM", LayerFileBytes(2, {LayerRecord(1, noBm)}),
         damaged + "Bitmap image is not valid"},
        // Both start with bytes that, read as a layer count, pass the layer limit.
        {"a PNG picture", png,
         Path("bad.ilf") + LoadFailed +
             "레이어 파일이 아닙니다\nPicture has more than 4096 layers"},
        {"a BMP picture", picture,
         Path("bad.ilf") + LoadFailed +
             "레이어 파일이 아닙니다\nPicture has more than 4096 layers"},
    };
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({5, 5}, {20, 20});
    const TEditorState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll("bad.ilf", c.bytes);
        // The failed load keeps the drawing unsaved, so the question comes again in every round,
        // followed by the dialog and the error box.
        TModalDriver user({DontSave, TModalAnswer::Type(Path("bad.ilf")), TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { WindowKey(Qt::Key_F3); }));
        EXPECT_EQ(user.Messages(), (QStringList{SaveQuestion, c.text}));
        EXPECT_TRUE(State() == before);
    }
}

// Key-colour pixels of the picture become black, all others keep their colour; the piece
// floats at the top-left, unscaled. A second import replaces the floating piece's pixels
// without pasting them.
TEST_F(FileCommandsTest, ImportedPictureFloatsAtTheTopLeftWithoutKeyColour) {
    // The letter r stands for a colour close to black, which must come through unchanged and not
    // be mistaken for a replaced key pixel.
    const TLegend legend{{'k', clKeyColor},    {'r', RGB(2, 0, 0)},  {'p', RGB(9, 8, 7)},
                         {'#', clBlack},       {'1', RGB(0, 0, 50)}, {'2', RGB(0, 0, 100)},
                         {'3', RGB(0, 0, 150)}};
    WriteAll("first.bmp", PictureBytes(*PictureFromText({"krp", //
                                                         "ppp"},
                                                        legend)));
    WriteAll("second.bmp", PictureBytes(*PictureFromText({"k123"}, legend)));
    const TEditorState before = State();
    {
        TModalDriver user(Typed({Path("first.bmp")}));
        ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    }
    ASSERT_NE(Main->FloatPart, nullptr);
    EXPECT_EQ(Main->FloatPart->pos(), QPoint(0, 0));
    EXPECT_EQ(Main->FloatPart->size(), QSize(3, 2));
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *PictureFromText({"#rp", //
                                                                       "ppp"},
                                                                      legend)));
    {
        TModalDriver user(Typed({Path("second.bmp")}));
        ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    }
    ASSERT_NE(Main->FloatPart, nullptr);
    // The piece takes the new picture's size, from 3 x 2 to 4 x 1, so the second picture is not
    // fitted into the first one's frame.
    EXPECT_EQ(Main->FloatPart->size(), QSize(4, 1));
    EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *PictureFromText({"#123"}, legend)));
    // The first piece would show up in the stack here if the second import had pasted it.
    EXPECT_TRUE(State() == before);
}

// After the message the command ends: no empty piece, and a floating piece keeps its pixels.
// An empty picture file is read as an empty picture and empties the piece, without a message.
TEST_F(FileCommandsTest, FailedImportKeepsTheFloatingPiece) {
    WriteAll("piece.bmp", PictureBytes(*MakeProbe(2, 2)));
    WriteAll("empty.bmp", {});
    const std::string text = "this is no picture at all";
    WriteAll("text.bmp", TBytes(text.begin(), text.end()));
    const TBytes picture = PictureBytes(*MakeProbe(2, 2));
    // The first 20 bytes keep the signature but end inside the 54 bytes of headers. The file is
    // thus recognised as a bitmap and reported as damaged, while text.bmp is reported as an
    // unsupported format.
    WriteAll("short.bmp", TBytes(picture.begin(), picture.begin() + 20));
    {
        TModalDriver user({TModalAnswer::Type(Path("gone.bmp")), TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
        EXPECT_EQ(user.Messages(), QStringList{"gone.bmp" + CannotLoad});
        EXPECT_EQ(Main->FloatPart, nullptr);
    }
    {
        TModalDriver user(Typed({Path("piece.bmp")}));
        ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    }
    ASSERT_NE(Main->FloatPart, nullptr);
    // Kept to check later that failed imports leave this very object in place, not a new piece
    // with equal pixels.
    TImagePart* const piece = Main->FloatPart;
    ASSERT_TRUE(PixelsAre(piece->Bitmap(), *MakeProbe(2, 2)));

    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // import has to give its message without waiting.
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.bmp")).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString file;
        QString message;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing", "gone.bmp", "gone.bmp" + CannotLoad, ""},
        {"a FIFO without a writer", "fifo.bmp", "fifo.bmp" + CannotLoad, ""},
        {"not a picture", "text.bmp",
         "text.bmp" + LoadFailed + "지원하지 않는 형식입니다\nBitmap image is not valid", ""},
        {"a BMP cut short", "short.bmp",
         "short.bmp" + LoadFailed + "파일이 손상되었습니다\nStream read error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TModalAnswer> answers = Typed({Path(c.file)});
        if (!c.message.isEmpty())
            answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        std::string error;
        EXPECT_TRUE(user.Run([&] {
            // Catches inside the callback, so an exception leaving trigger() ends up in error
            // instead of passing through the driver. All cases expect error to stay empty:
            // failures must arrive as message boxes.
            try {
                Main->M_LoadImage->trigger();
            } catch (const std::exception& e) {
                error = e.what();
            }
        }));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(user.Messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(Main->FloatPart, piece);
        EXPECT_TRUE(PixelsAre(piece->Bitmap(), *MakeProbe(2, 2)));
    }

    TModalDriver user(Typed({Path("empty.bmp")}));
    ASSERT_TRUE(user.Run([&] { Main->M_LoadImage->trigger(); }));
    EXPECT_EQ(user.Messages(), QStringList{});
    ASSERT_EQ(Main->FloatPart, piece);
    EXPECT_EQ(piece->size(), QSize(0, 0));
    EXPECT_EQ(piece->Bitmap().Width(), 0);
}

TEST_F(FileCommandsTest, LoadPictureFileRefusesNoTargetAndNoFile) {
    WriteAll("p.bmp", PictureBytes(*MakePicture(1, 1, Solid(clWhite))));
    // The folder carries a picture's extension, so the name alone gives no ground for refusing it.
    ASSERT_TRUE(QDir().mkdir(Path("folder.bmp")));
    TBitmap target;
    EXPECT_FALSE(LoadPictureFile(nullptr, Path("p.bmp")));
    EXPECT_FALSE(LoadPictureFile(&target, Path("folder.bmp")));
    EXPECT_FALSE(LoadPictureFile(&target, Path("missing.bmp")));
    // Checked before the successful load, because the same bitmap is used again: the refused calls
    // must have left it empty.
    EXPECT_EQ(target.Width(), 0);
    EXPECT_TRUE(LoadPictureFile(&target, Path("p.bmp")));
    EXPECT_EQ(target.PixelFormat(), pf32bit);
    EXPECT_TRUE(PixelsAre(target, *PictureFromText({"w"}, {{'w', clWhite}})));
}

} // namespace
