// Files from outside the window: the file the command line names, as main() opens it, and
// files dropped from a file manager, each opened as the File menu would with its messages.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "controls/TSpeedButton.h"
#include "pictures/LayeredFile.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>

namespace {

const QString CannotLoad = QStringLiteral(" 파일을 불러올 수 없습니다.");
const QString Program = QStringLiteral("tessaro");

class CommandLineTest : public MainWindowTest {
protected:
    QString Path(const QString& name) const {
        return QString::fromStdString(Dir.Path(name.toStdString()));
    }

    // A layer file of two layers, the lower one hidden, and the state it loads into.
    TEditorState SaveDrawing(const QString& name) {
        Main->SetColor(RGB(40, 80, 120));
        QTest::mouseClick(Main->SpeedButton3, Qt::LeftButton);
        Mouse.Gesture(Main->LayerList, {{5, 5}, {30, 20}});
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        Main->Document.Stack().GetLayer(0)->SetVisible(0);
        Main->UpdateLayerList();
        const TEditorState saved = EditorState(*Main);
        SaveLayered(Path(name), Main->Document.Stack());
        return saved;
    }

    // The layers, their visibility and the list's rows are the saved ones; a fresh window
    // may have another current row.
    testing::AssertionResult HasLayersOf(const TEditorState& saved) const {
        const TEditorState now = EditorState(*Main);
        if (now.Pixels == saved.Pixels && now.Visible == saved.Visible && now.Rows == saved.Rows &&
            now.Checked == saved.Checked)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the layers are not the saved ones";
    }

    // The picture opened as a document of its own: one layer holding it, at its size, the
    // file current and nothing floating.
    testing::AssertionResult IsPictureDocument(const QString& fileName,
                                               const TBitmap& picture) const {
        if (Main->FloatPart != nullptr)
            return testing::AssertionFailure() << "a piece floats";
        if (Main->Document.Stack().Count() != 1 || !Main->Document.Stack().Frame().FixedSize() ||
            Main->Document.Stack().PictureRect() != picture.BoundsRect())
            return testing::AssertionFailure() << "not one layer of the picture's size";
        if (Main->FileName() != QFileInfo(fileName).absoluteFilePath())
            return testing::AssertionFailure() << "not the current file";
        return PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), picture);
    }

    TTempFolder Dir;
};

struct OpenCase {
    const char* name;
    QStringList arguments;        // after the program's name
    QStringList messages;         // the message boxes it shows, in order
    std::function<void()> expect; // what it leaves
};

// main() hands the program's arguments to OpenCommandLine once the window is shown.
TEST_F(CommandLineTest, FirstArgumentIsOpenedAsTheFileMenuWould) {
    const TEditorState saved = SaveDrawing("drawing.ilf");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/formats/rgba_pillow.png"), Path("picture.png")));
    ASSERT_TRUE(WriteFileBytes(Dir.Path("bad.ilf"), {1, 0}));
    const std::string text = "this is no picture at all";
    ASSERT_TRUE(WriteFileBytes(Dir.Path("text.bmp"), TBytes(text.begin(), text.end())));
    TBitmap picture;
    picture.LoadFromFile(TEST_DATA_DIR "/formats/rgba_pillow.expected.bmp");

    const auto untouched = [] {
        EXPECT_EQ(Main->FloatPart, nullptr);
        EXPECT_EQ(Main->Document.Stack().Count(), 1);
        EXPECT_FALSE(Main->Document.Stack().Modified());
    };
    const std::vector<OpenCase> cases = {
        {"no argument", {}, {}, untouched},
        {"a picture",
         {Path("picture.png")},
         {},
         [&] { EXPECT_TRUE(IsPictureDocument(Path("picture.png"), picture)); }},
        {"a layer file",
         {Path("drawing.ilf")},
         {},
         [&] {
             EXPECT_EQ(Main->FloatPart, nullptr);
             EXPECT_TRUE(HasLayersOf(saved));
         }},
        {"only the first of two",
         {Path("drawing.ilf"), Path("picture.png")},
         {},
         [&] {
             EXPECT_EQ(Main->FloatPart, nullptr);
             EXPECT_TRUE(HasLayersOf(saved));
         }},
        {"a missing picture", {Path("gone.png")}, {"gone.png" + CannotLoad}, untouched},
        {"a missing layer file", {Path("gone.ilf")}, {Path("gone.ilf") + CannotLoad}, untouched},
        {"a damaged layer file",
         {Path("bad.ilf")},
         {Path("bad.ilf") + "을(를) 불러올 수 없습니다: 파일이 손상되었습니다\nStream read error"},
         untouched},
        {"a file that is no BMP",
         {Path("text.bmp")},
         {"text.bmp을(를) 불러올 수 없습니다: 지원하지 않는 형식입니다\nBitmap image is not valid"},
         untouched},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        std::vector<TModalAnswer> answers(std::size_t(c.messages.size()), TModalAnswer::Close());
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] { Main->OpenCommandLine(QStringList{Program} + c.arguments); }));
        EXPECT_EQ(user.Messages(), c.messages);
        c.expect();
        EXPECT_TRUE(Main->isVisible());
    }
}

// What a file manager sends: the file's URL, dragged in and dropped. A drag that carries
// no local file is refused.
class DropTest : public CommandLineTest {
protected:
    // Sends the drag's enter event and, when accepted, its drop; whether it was accepted.
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = Main->LayerList->mapTo(Main.get(), QPoint(50, 50));
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Main.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        return true;
    }
};

TEST_F(DropTest, DroppedFileIsOpenedAsTheFileMenuWould) {
    const TEditorState saved = SaveDrawing("drawing.ilf");
    EXPECT_TRUE(Main->acceptDrops());
    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] {
            EXPECT_TRUE(Drop({QUrl::fromLocalFile(Path("drawing.ilf"))}));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return Main->Document.Stack().Count() == 2; }, 60000));
        }));
    }
    EXPECT_TRUE(HasLayersOf(saved));
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] {
            EXPECT_TRUE(Drop({QUrl(QStringLiteral("https://example.org/a.png")),
                              QUrl::fromLocalFile(TEST_DATA_DIR "/formats/rgb_pillow.tiff")}));
            ASSERT_TRUE(QTest::qWaitFor([] { return Main->Document.Stack().Count() == 1; }, 60000));
        }));
    }
    TBitmap picture;
    picture.LoadFromFile(TEST_DATA_DIR "/formats/rgb_pillow.expected.bmp");
    EXPECT_TRUE(IsPictureDocument(TEST_DATA_DIR "/formats/rgb_pillow.tiff", picture));
}

TEST_F(DropTest, DroppedFileThatCannotBeReadGetsTheMessage) {
    TModalDriver user({TModalAnswer::Close()});
    EXPECT_TRUE(user.Run([&] { EXPECT_TRUE(Drop({QUrl::fromLocalFile(Path("gone.webp"))})); }));
    EXPECT_EQ(user.Messages(), QStringList{"gone.webp" + CannotLoad});
    EXPECT_EQ(Main->FloatPart, nullptr);
}

TEST_F(DropTest, DragWithoutALocalFileIsRefused) {
    const TEditorState before = EditorState(*Main);
    EXPECT_FALSE(Drop({}));
    EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/a.png"))}));
    QApplication::processEvents();
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_TRUE(EditorState(*Main) == before);
}

} // namespace
