// A save that would lose soft content asks first: partial alpha, layer opacity or blend
// modes into the layer file, partial alpha into BMP or JPEG. "저장" writes the file as the
// format can, "다른 형식으로 저장" opens Save As instead and leaves the file alone, "취소"
// leaves it alone. Formats that keep it all (OpenRaster, PNG) ask nothing.

#include "FileSession.h"

#include "PixelAssert.h"
#include "document/LayerStack.h"

#include <QFileInfo>
#include <QImage>
#include <array>

namespace {

constexpr TColor Rust = RGB(200, 100, 50);
const QString SaveAsAnswer = QStringLiteral("다른 형식으로 저장");

class SoftSaveQuestionTest : public FileSessionTest {
protected:
    static TLayerStack& Stack() { return Main->Document.Stack(); }

    // One premultiplied pixel (blue, green, red, alpha) written straight into layer 0.
    static void PutSoft(int x, int y, const std::array<std::uint8_t, 4>& word) {
        TTileSurface& surface = Stack().GetLayer(0)->Surface();
        std::copy(word.begin(), word.end(), surface.Write(x, y).Data);
        surface.Changed({x, y, x + 1, y + 1});
    }

    // Layer 0 of the layer file name as a stack of the canvas's size reads it.
    TColor SavedPixel(const QString& name, int x, int y) const {
        TLayerStack stack;
        stack.Frame().Resize(Main->LayerList->width(), Main->LayerList->height());
        EXPECT_TRUE(LoadFromFile(stack, Dir.Path(name.toStdString())));
        return stack.Count() < 1 ? clInvalid : stack.GetLayer(0)->Pixel(x, y);
    }
};

// Alpha 204 (0.8) over rust-like colours whose un-premultiplied values are exact, and alpha 102
// (0.4), below the layer file's threshold.
constexpr std::array<std::uint8_t, 4> Strong{40, 100, 200, 204};
constexpr std::array<std::uint8_t, 4> Faint{20, 40, 80, 102};

} // namespace

TEST_F(SoftSaveQuestionTest, EachLossyFormatAsksAndEachAnswerDoesWhatItSays) {
    struct Format {
        const char* file;
        std::function<void()> soften;
        QString lost;
        const char* other; // what Save As writes instead, asking nothing
    };
    const Format formats[] = {
        {"out.ilf",
         [] {
             PutSoft(1, 1, Strong);
             PutSoft(2, 1, Faint);
             ASSERT_TRUE(Stack().SetLayerProperties(0, "", 128, TBlendMode::Multiply));
         },
         "부분 투명도, 레이어 불투명도, 혼합 모드", "other.ora"},
        {"out.bmp", [] { PutSoft(1, 1, Strong); }, "부분 투명도", "other.png"},
        {"out.jpg", [] { PutSoft(1, 1, Faint); }, "부분 투명도", "other.png"},
    };
    for (const Format& f : formats) {
        for (const QString& answer : {SaveAnswer, SaveAsAnswer, CancelAnswer}) {
            SCOPED_TRACE(std::string(f.file) + ", " + answer.toStdString());
            ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
            FillArea(Stack().GetLayer(0)->GetCanvas(), {0, 0, 40, 30}, Rust);
            {
                TModalDriver plain({TModalAnswer::Type(Path(f.file))});
                ASSERT_TRUE(plain.Run([this] { CtrlShiftS(); })) << "nothing asked of hard pixels";
            }
            const TBytes before = Bytes(f.file);
            ASSERT_FALSE(before.empty());
            ASSERT_NO_FATAL_FAILURE(f.soften());

            std::vector<TModalAnswer> answers{TModalAnswer::Press(answer)};
            if (answer == SaveAsAnswer)
                answers.push_back(TModalAnswer::Type(Path(f.other)));
            TModalDriver user(answers);
            EXPECT_TRUE(user.Run([this] { CtrlS(); }));
            ASSERT_FALSE(user.Seen().empty());
            EXPECT_EQ(user.Seen()[0].Kind, "QMessageBox");
            EXPECT_EQ(user.Seen()[0].Text,
                      "이 형식은 " + f.lost + " 을(를) 저장할 수 없습니다. 계속할까요?");
            QStringList buttons = user.Seen()[0].Buttons;
            buttons.sort();
            QStringList wanted{SaveAnswer, SaveAsAnswer, CancelAnswer};
            wanted.sort();
            EXPECT_EQ(buttons, wanted);

            EXPECT_EQ(Bytes(f.file) == before, answer != SaveAnswer);
            EXPECT_EQ(QFileInfo::exists(Path(f.other)), answer == SaveAsAnswer);
            if (answer == SaveAnswer && QString(f.file).endsWith(".ilf")) {
                // Alpha from 128 up is kept opaque, its colour un-premultiplied; below, the key
                // colour.
                EXPECT_EQ(SavedPixel(f.file, 1, 1), RGB(250, 125, 50));
                EXPECT_EQ(SavedPixel(f.file, 2, 1), clKeyColor);
                EXPECT_EQ(SavedPixel(f.file, 3, 1), Rust);
            }
            for (const QString& name :
                 {QString(f.file), f.file + QStringLiteral("~"), QString(f.other)})
                QFile::remove(Path(name));
        }
    }
}

// Several layers with partial alpha into BMP take one question, the flattening named below.
TEST_F(SoftSaveQuestionTest, TheFlatteningIsNamedBelowTheSoftLoss) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    PutSoft(1, 1, Strong);
    TModalDriver user({TModalAnswer::Type(Path("out.bmp")), TModalAnswer::Press(CancelAnswer)});
    EXPECT_TRUE(user.Run([this] { CtrlShiftS(); }));
    EXPECT_EQ(user.Messages(), (QStringList{"이 형식은 부분 투명도 을(를) 저장할 수 없습니다. "
                                            "계속할까요?\n레이어가 합쳐져 저장됩니다"}));
    EXPECT_FALSE(QFileInfo::exists(Path("out.bmp")));
}

// A layer that covers the soft pixels wholly leaves the flattened picture nothing to lose.
TEST_F(SoftSaveQuestionTest, SoftPixelsCoveredByAnOpaqueLayerAskNothing) {
    PutSoft(1, 1, Strong);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    FillArea(Stack().GetLayer(1)->GetCanvas(), {0, 0, 10, 10}, Rust);
    TModalDriver user({TModalAnswer::Type(Path("out.bmp")), TModalAnswer::Press("계속")});
    EXPECT_TRUE(user.Run([this] { CtrlShiftS(); }));
    EXPECT_EQ(user.Messages(), (QStringList{"레이어가 합쳐져 저장됩니다"}));
    EXPECT_TRUE(QFileInfo::exists(Path("out.bmp")));
}

// A flattened picture is the layers as they show: white multiplied over rust leaves rust.
TEST_F(SoftSaveQuestionTest, AFlattenedPictureKeepsTheLayersLook) {
    FillArea(Stack().GetLayer(0)->GetCanvas(), {0, 0, 10, 10}, Rust);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    FillArea(Stack().GetLayer(1)->GetCanvas(), {0, 0, 10, 10}, clWhite);
    ASSERT_TRUE(Stack().SetLayerProperties(1, "", 255, TBlendMode::Multiply));
    TModalDriver user({TModalAnswer::Type(Path("out.bmp")), TModalAnswer::Press("계속")});
    EXPECT_TRUE(user.Run([this] { CtrlShiftS(); }));
    const QImage saved(Path("out.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixel(5, 5), qRgb(200, 100, 50));
}
