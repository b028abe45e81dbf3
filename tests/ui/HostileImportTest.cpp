// Pictures whose headers declare far more than they hold, imported through the menu: one
// whose pixel rows are cut short costs no more than a canvas-sized picture, and a complete
// one the memory budget cannot hold is refused before it is decoded.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "PeakMemory.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "platform/SystemMemory.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t Budget = 64 * MiB;
// What an import touches besides its pictures: the file dialog, the allocator's own.
constexpr std::uint64_t Slack = 48 * MiB;

class HostileImportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetMemoryBudget(Budget);
    }
    void TearDown() override {
        SetMemoryBudget(0);
        MainWindowTest::TearDown();
    }
    QString Path(const char* name) const { return QString::fromStdString(Dir.Path(name)); }

    // The menu command as a click delivers it: through the event loop, so that what it
    // raises reaches the application's error box.
    void Import() {
        QMetaObject::invokeMethod(Main->M_LoadImage, &QAction::trigger, Qt::QueuedConnection);
    }

    TTempFolder Dir;
};

} // namespace

// A picture whose pixel rows are cut short keeps what falls inside the canvas, its missing
// rows black, at the test's budget and at the machine's own; a complete picture the budget
// cannot hold is refused.
TEST_F(HostileImportTest, EndsInItsMessageOrPieceWithinItsMemory) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
        // The memory budget; 0 for the machine's own.
        std::uint64_t Budget;
        // The message, or none when the picture floats as a black piece of Size (an empty
        // Size: the canvas's).
        QString Message;
        QSize Size;
    };
    TBytes complete = BmpHeader(2600, 2600, 24);
    complete.resize(complete.size() + std::size_t(7800) * 2600);
    const TCase cases[] = {
        {"16384 x 16384 without pixels, as bitfields", DeclaredBmp(16384, 16384), Budget, {}, {}},
        {"16384 x 16384 without pixels, 24-bit", BmpHeader(16384, 16384, 24), Budget, {}, {}},
        {"16384 x 16384 without pixels, at the machine's budget",
         DeclaredBmp(16384, 16384),
         0,
         {},
         {}},
        {"16384 x 16384 without pixels, 24-bit, at the machine's budget",
         BmpHeader(16384, 16384, 24),
         0,
         {},
         {}},
        {"1000 x 1000 without pixels", DeclaredBmp(1000, 1000), Budget, {}, {}},
        {"200 x 100 without pixels", DeclaredBmp(200, 100), Budget, {}, {200, 100}},
        {"2600 x 2600, complete, beyond the budget",
         complete,
         Budget,
         "hostile.bmp을(를) 불러올 수 없습니다: 메모리가 부족합니다\nOut of memory",
         {}},
    };
    // A piece floats first: a refused import keeps it.
    ASSERT_TRUE(WriteFileBytes(Dir.Path("piece.bmp"), PictureBytes(*MakeProbe(3, 2))));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetMemoryBudget(Budget);
        {
            TModalDriver user({TModalAnswer::Type(Path("piece.bmp"))});
            ASSERT_TRUE(user.Run([this] { Import(); }));
        }
        ASSERT_TRUE(WriteFileBytes(Dir.Path("hostile.bmp"), c.Bytes));
        SetMemoryBudget(c.Budget);
        std::vector<TModalAnswer> answers = {TModalAnswer::Type(Path("hostile.bmp"))};
        if (!c.Message.isEmpty())
            answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        const QSize size = c.Size.isEmpty() ? Main->LayerList->size() : c.Size;
        const TPeakMemory peak;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(user.Run([this] { Import(); }));
        const qint64 ms = clock.elapsed();
        // What the picture itself costs at most: as read, without the key colour, floating.
        const std::uint64_t allowed =
            c.Message.isEmpty() ? std::uint64_t(size.width()) * size.height() * 10 : 0;
        EXPECT_LE(peak.Growth(), allowed + Slack) << "MiB: " << peak.Growth() / MiB;
        // The figures for the record (--gtest_output=xml).
        testing::Test::RecordProperty(c.Name, std::to_string(peak.Growth() / MiB) + " MiB, " +
                                                  std::to_string(ms) + " ms");
        ASSERT_NE(Main->FloatPart, nullptr);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(user.Messages().isEmpty());
            EXPECT_EQ(Main->FloatPart->size(), size);
            EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), clBlack));
        } else {
            EXPECT_EQ(user.Messages(), QStringList{c.Message});
            EXPECT_TRUE(PixelsAre(Main->FloatPart->Bitmap(), *MakeProbe(3, 2)));
        }
    }
}
