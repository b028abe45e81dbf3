// The busy cursor and the window naming a very large file: up while a load or save works,
// gone afterwards however the work ended, and never over a message box.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "Pictures.h"
#include "TempFolder.h"
#include "controls/TBusyCursor.h"
#include "views/ImagePart.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The shape of the application's override cursor, or nothing when none is set.
std::optional<Qt::CursorShape> CursorNow() {
    if (const QCursor* cursor = QApplication::overrideCursor())
        return cursor->shape();
    return std::nullopt;
}

// What came up while it watched, and the cursor at that moment: message boxes, progress
// windows and floating pieces.
class TShowWatch : public QObject {
public:
    struct TShown {
        QString Kind;
        QString Text;
        QString Title;
        std::optional<Qt::CursorShape> Cursor;
    };

    TShowWatch() { qApp->installEventFilter(this); }
    ~TShowWatch() override { qApp->removeEventFilter(this); }

    std::vector<TShown> Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            Shown.push_back({"QMessageBox", box->text(), box->windowTitle(), CursorNow()});
        else if (auto* progress = qobject_cast<QProgressDialog*>(watched))
            Shown.push_back(
                {"QProgressDialog", progress->labelText(), progress->windowTitle(), CursorNow()});
        else if (dynamic_cast<TImagePart*>(watched) != nullptr)
            Shown.push_back({"TImagePart", {}, {}, CursorNow()});
        return false;
    }
};

// A layer file of one black layer of side x side pixels, written row by row: the test never
// holds the whole file.
void WriteBlackLayerFile(const std::string& path, int side) {
    std::ofstream file(path, std::ios::binary);
    TBytes head;
    PutU32(head, 1); // the layer count
    head.push_back(1);
    Append(head, BmpHeader(side, side, 24));
    file.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    // Rows of 24-bit pixels padded to 4 bytes.
    const std::vector<char> row((std::size_t(side) * 3 + 3) / 4 * 4, 0);
    for (int y = 0; y < side; ++y)
        file.write(row.data(), std::streamsize(row.size()));
    ASSERT_TRUE(file.good());
}

TEST(BusyCursorTest, WaitCursorWhileItLivesAndAWindowOnlyForAVeryLargeFile) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tessaro"));
    const qint64 large = TBusyCursor::LargeFileBytes;
    struct Case {
        TBusyCursor::TWork work;
        qint64 bytes;
        QString text; // of the window; none when there is no window
    };
    const std::vector<Case> cases = {
        {TBusyCursor::bwLoad, 0, {}},
        {TBusyCursor::bwSave, large - 1, {}},
        {TBusyCursor::bwLoad, large, QStringLiteral("big.ilf 파일을 불러오는 중입니다...")},
        {TBusyCursor::bwSave, 4 * large, QStringLiteral("big.ilf 파일을 저장하는 중입니다...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        {
            const TBusyCursor busy(&window, c.work, QStringLiteral("/tmp/some where/big.ilf"),
                                   c.bytes);
            EXPECT_EQ(CursorNow(), Qt::WaitCursor);
            if (c.text.isEmpty()) {
                EXPECT_EQ(busy.Progress(), nullptr);
            } else {
                ASSERT_NE(busy.Progress(), nullptr);
                EXPECT_TRUE(busy.Progress()->isVisible());
                EXPECT_EQ(busy.Progress()->labelText(), c.text);
                EXPECT_EQ(busy.Progress()->windowTitle(), QStringLiteral("Tessaro"));
                EXPECT_EQ(busy.Progress()->parentWidget(), &window);
            }
        }
        EXPECT_EQ(CursorNow(), std::nullopt);
        EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
    }
}

// An exception takes down the window and the wait cursor, and only that cursor: one set
// before stays.
TEST(BusyCursorTest, WorkThatRaisesRestoresTheCursorBeneath) {
    QWidget window;
    const TOverrideCursor cross(Qt::CrossCursor);
    EXPECT_THROW(
        {
            const TBusyCursor busy(&window, TBusyCursor::bwLoad, QStringLiteral("big.ilf"),
                                   TBusyCursor::LargeFileBytes);
            throw std::runtime_error("read error");
        },
        std::runtime_error);
    EXPECT_EQ(CursorNow(), Qt::CrossCursor);
    EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
}

class BusyTest : public MainWindowTest {
protected:
    QString Path(const std::string& name) const { return QString::fromStdString(Dir.Path(name)); }

    TTempFolder Dir;
};

// Loads show the wait cursor while they change the picture: a layer file when the stack
// repaints with the loaded layers, a picture when its piece comes up.
TEST_F(BusyTest, LoadsShowTheWaitCursorWhileTheyWork) {
    {
        TModalDriver user({TModalAnswer::Type(Path("first.ilf"))});
        ASSERT_TRUE(user.Run([this] { Main->M_SaveClick(Main->M_Save); }));
    }
    ASSERT_TRUE(WriteFileBytes(Dir.Path("small.bmp"), PictureBytes(*MakeProbe(3, 2))));

    // Shared with the hook, which stays valid should the test end before it is taken out.
    const auto repaints = std::make_shared<std::vector<std::optional<Qt::CursorShape>>>();
    TLayerStack& document = Main->Document.Stack();
    const auto show = document.Composite().OnShow;
    document.Composite().OnShow = [repaints, show](const TRect& area) {
        repaints->push_back(CursorNow());
        show(area);
    };
    TShowWatch watch;
    {
        TModalDriver user({TModalAnswer::Type(Path("first.ilf"))});
        ASSERT_TRUE(user.Run([this] { Main->M_LoadClick(Main->M_Load); }));
    }
    ASSERT_FALSE(repaints->empty());
    for (const std::optional<Qt::CursorShape>& cursor : *repaints)
        EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(CursorNow(), std::nullopt);

    {
        TModalDriver user({TModalAnswer::Type(Path("small.bmp"))});
        ASSERT_TRUE(user.Run([this] { Main->M_LoadImageClick(Main->M_LoadImage); }));
    }
    ASSERT_EQ(watch.Shown.size(), 1u);
    EXPECT_EQ(watch.Shown[0].Kind, "TImagePart");
    EXPECT_EQ(watch.Shown[0].Cursor, Qt::WaitCursor);
    EXPECT_EQ(CursorNow(), std::nullopt);
    document.Composite().OnShow = show;
}

// A failed command leaves no busy cursor behind, and its message box has the arrow: a
// missing file is reported while the command still holds the wait cursor, a save that
// fails has given it back before its message reaches the user. No error escapes them.
TEST_F(BusyTest, FailedCommandsLeaveNoBusyCursorAndTheirMessagesShowTheArrow) {
    struct Case {
        const char* name;
        std::function<void()> action;
        QString file;
        QStringList message; // its first line, and the start of the platform's text below
        // The pointer over the box: the arrow put over the wait cursor, or no override at all
        // once the command has given the wait cursor back.
        std::optional<Qt::CursorShape> cursor;
    };
    const QString noFolder = QStringLiteral("을(를) 저장할 수 없습니다: 파일을 만들 수 없습니다");
    const QString cannotCreate = QStringLiteral("Cannot create file");
    const std::vector<Case> cases = {
        {"layer file load",
         [this] { Main->M_LoadClick(Main->M_Load); },
         Path("none.ilf"),
         {Path("none.ilf") + " 파일을 불러올 수 없습니다."},
         Qt::ArrowCursor},
        {"picture import",
         [this] { Main->M_LoadImageClick(Main->M_LoadImage); },
         Path("none.bmp"),
         {"none.bmp 파일을 불러올 수 없습니다."},
         Qt::ArrowCursor},
        {"layer file save",
         [this] { Main->M_SaveClick(Main->M_Save); },
         Path("missing/out.ilf"),
         {Path("missing/out.ilf") + noFolder, cannotCreate},
         std::nullopt},
        {"screen export",
         [this] { Main->M_SaveImageClick(Main->M_SaveImage); },
         Path("missing/out.bmp"),
         {"out.bmp" + noFolder, cannotCreate},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShowWatch watch;
        TModalDriver user({TModalAnswer::Type(c.file), TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { EXPECT_NO_THROW(c.action()); }));
        ASSERT_EQ(watch.Shown.size(), 1u);
        EXPECT_EQ(watch.Shown[0].Kind, "QMessageBox");
        const QStringList lines = watch.Shown[0].Text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), c.message.size());
        EXPECT_EQ(lines[0], c.message[0]);
        if (c.message.size() > 1) {
            EXPECT_TRUE(lines[1].startsWith(c.message[1])) << lines[1].toStdString();
        }
        EXPECT_EQ(watch.Shown[0].Cursor, c.cursor);
        EXPECT_EQ(CursorNow(), std::nullopt);
    }
}

// A layer file past the threshold is named in a window over the editor while it loads, and
// again while the stack it gave is saved; both windows go with the work.
TEST_F(BusyTest, AVeryLargeLayerFileIsNamedWhileItLoadsAndSaves) {
    // The smallest square whose pixels reach the threshold.
    int side = 1;
    while (qint64(side) * side * 3 < TBusyCursor::LargeFileBytes)
        ++side;
    ASSERT_NO_FATAL_FAILURE(WriteBlackLayerFile(Dir.Path("big.ilf"), side));

    TShowWatch watch;
    {
        TModalDriver user({TModalAnswer::Type(Path("big.ilf"))});
        ASSERT_TRUE(user.Run([this] { Main->M_LoadClick(Main->M_Load); }));
    }
    EXPECT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(Main->Document.Stack().PictureRect().Width(), side);
    EXPECT_EQ(Main->Document.Stack().PictureRect().Height(), side);
    {
        // "다른 이름으로 저장": "저장하기" would write big.ilf itself, the current file.
        TModalDriver user({TModalAnswer::Type(Path("copy.ilf"))});
        ASSERT_TRUE(user.Run([this] { Main->M_SaveAsClick(Main->M_SaveAs); }));
    }
    ASSERT_EQ(watch.Shown.size(), 2u);
    const QString texts[] = {QStringLiteral("big.ilf 파일을 불러오는 중입니다..."),
                             QStringLiteral("copy.ilf 파일을 저장하는 중입니다...")};
    // The window's title as each began, before the file it names became the current one.
    const QString titles[] = {QStringLiteral("Tessaro"), QStringLiteral("big.ilf - Tessaro")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(watch.Shown[i].Kind, "QProgressDialog");
        EXPECT_EQ(watch.Shown[i].Text, texts[i]);
        EXPECT_EQ(watch.Shown[i].Title, titles[i]);
        EXPECT_EQ(watch.Shown[i].Cursor, Qt::WaitCursor);
    }
    EXPECT_TRUE(Main->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_EQ(CursorNow(), std::nullopt);
    EXPECT_EQ(QFileInfo(Path("copy.ilf")).size(), QFileInfo(Path("big.ilf")).size());
}

} // namespace
