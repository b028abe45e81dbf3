// A layer file whose layer count is below zero is damage: F3 refuses it with the error box,
// the picture as it was, where it once loaded silently as a stack without layers. After a
// load that leaves no layer current the top layer is, so the tools draw at once.

#include "FileSession.h"

#include "PixelAssert.h"
#include "controls/TCheckListBox.h"

#include <limits>

namespace {

constexpr TColor Teal = RGB(10, 120, 130);

class DamagedCountTest : public FileSessionTest {};

TEST_F(DamagedCountTest, NegativeCountIsRefusedAndThePictureIsUnchanged) {
    DrawRectangle({5, 5}, {40, 30});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({20, 20}, {60, 50}, Teal);
    {
        TModalDriver user({TModalAnswer::Type(Path("saved.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    const TEditorState before = EditorState(*Main);
    const QString Damaged =
        Path("bad.ilf") +
        "을(를) 불러올 수 없습니다: 파일이 손상되었습니다\nLayer file is not valid";
    for (const std::int32_t count : {-1, -7, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(count);
        WriteAll("bad.ilf", LayerFileBytes(count));
        // Nothing unsaved: no question, the dialog, then the error box.
        TModalDriver user({TModalAnswer::Type(Path("bad.ilf")), TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { F3(); }));
        EXPECT_EQ(user.Messages(), QStringList{Damaged});
        EXPECT_TRUE(EditorState(*Main) == before);
        EXPECT_EQ(Main->FileName(), Path("saved.ilf"));
        EXPECT_EQ(Main->windowTitle(), "saved.ilf - Tessaro");
    }
    // Over unsaved strokes, after "저장 안 함", the strokes stay all the same.
    DrawRectangle({70, 70}, {90, 90});
    const TEditorState drawn = EditorState(*Main);
    TModalDriver user({TModalAnswer::Press(DiscardAnswer), TModalAnswer::Type(Path("bad.ilf")),
                       TModalAnswer::Close()});
    EXPECT_TRUE(user.Run([&] { F3(); }));
    EXPECT_EQ(user.Messages(), (QStringList{SaveQuestion, Damaged}));
    EXPECT_TRUE(EditorState(*Main) == drawn);
    EXPECT_TRUE(Main->HasUnsavedWork());
}

// The top of three layers current, a file of one layer loaded: that layer is current, in the
// list too, and a stroke lands on it.
TEST_F(DamagedCountTest, AfterALoadTheTopLayerIsCurrentWhenNoneIs) {
    WriteAll(
        "one.ilf",
        LayerFileBytes(1, {LayerRecord(1, PictureBytes(*MakePicture(3, 2, Solid(clKeyColor))))}));
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    QApplication::processEvents();
    const QRect top = Main->LayerListBox->visualItemRect(Main->LayerListBox->item(0));
    QTest::mouseClick(Main->LayerListBox->viewport(), Qt::LeftButton, {}, top.center());
    ASSERT_EQ(Main->Document.Stack().ItemIndex(), 2);
    {
        TModalDriver user(
            {TModalAnswer::Press(DiscardAnswer), TModalAnswer::Type(Path("one.ilf"))});
        ASSERT_TRUE(user.Run([&] { F3(); }));
    }
    ASSERT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 0);
    EXPECT_EQ(Main->LayerListBox->ItemIndex(), 0);
    DrawRectangle({5, 5}, {40, 30}, Teal);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(10, 10), Teal);
}

// A file of zero layers loads as zero layers; "Add" then adds one as it always did.
TEST_F(DamagedCountTest, ZeroLayersLoadAsZeroAndAddWorks) {
    WriteAll("none.ilf", LayerFileBytes(0));
    {
        TModalDriver user({TModalAnswer::Type(Path("none.ilf"))});
        ASSERT_TRUE(user.Run([&] { F3(); }));
        EXPECT_TRUE(user.Messages().isEmpty());
    }
    EXPECT_EQ(Main->Document.Stack().Count(), 0);
    EXPECT_EQ(Main->LayerListBox->Count(), 0);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    EXPECT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(Main->LayerListBox->Count(), 1);
    DrawRectangle({5, 5}, {40, 30}, Teal);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(10, 10), Teal);
}

} // namespace
