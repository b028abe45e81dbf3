// Pictures whose headers declare far more than they hold, imported through the menu: one
// the memory budget cannot hold is refused before it is decoded, and one it can hold costs
// what its pixels need.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "ImagePart.h"
#include "PeakMemory.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "platform/SystemMemory.h"

#include <QAction>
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

TEST_F(HostileImportTest, EndsInItsMessageOrPieceWithinItsMemory) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
        // The message, or none when the picture floats as a black piece of Size.
        QString Message;
        QSize Size;
        std::uint64_t Allowed;
    };
    const TCase cases[] = {
        {"16384 x 16384 without pixels, as bitfields",
         DeclaredBmp(16384, 16384),
         "Out of memory",
         {},
         0},
        {"16384 x 16384 without pixels, 24-bit",
         BmpHeader(16384, 16384, 24),
         "Out of memory",
         {},
         0},
        {"1000 x 1000 without pixels", DeclaredBmp(1000, 1000), {}, {1000, 1000}, 10 * 1000 * 1000},
    };
    // A piece floats first: a refused import keeps it.
    ASSERT_TRUE(WriteFileBytes(Dir.Path("piece.bmp"), PictureBytes(*MakeProbe(3, 2))));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TModalDriver user({TModalAnswer::Type(Path("piece.bmp"))});
            ASSERT_TRUE(user.Run([this] { Import(); }));
        }
        ASSERT_TRUE(WriteFileBytes(Dir.Path("hostile.bmp"), c.Bytes));
        std::vector<TModalAnswer> answers = {TModalAnswer::Type(Path("hostile.bmp"))};
        if (!c.Message.isEmpty())
            answers.push_back(TModalAnswer::Close());
        TModalDriver user(answers);
        const TPeakMemory peak;
        ASSERT_TRUE(user.Run([this] { Import(); }));
        EXPECT_LE(peak.Growth(), c.Allowed + Slack) << "MiB: " << peak.Growth() / MiB;
        // The figure for the record (--gtest_output=xml).
        testing::Test::RecordProperty(c.Name, std::to_string(peak.Growth() / MiB) + " MiB");
        ASSERT_NE(FloatPart, nullptr);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(user.Messages().isEmpty());
            EXPECT_EQ(FloatPart->size(), c.Size);
            EXPECT_TRUE(PixelsAre(FloatPart->Bitmap(), clBlack));
        } else {
            EXPECT_EQ(user.Messages(), QStringList{c.Message});
            EXPECT_TRUE(PixelsAre(FloatPart->Bitmap(), *MakeProbe(3, 2)));
        }
    }
}
