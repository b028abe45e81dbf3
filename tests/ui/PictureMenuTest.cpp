// The picture as a whole through the real window: "새 그림..." (Ctrl+N) after the save
// question, the "그림" menu's size mode, sizes, crop, flips and turns, each undone with
// Ctrl+Z, and "그림 내보내기..." (Ctrl+Shift+E) writing the whole picture.

#include "FileSession.h"

#include "PixelAssert.h"
#include "platform/SystemMemory.h"
#include "window/PictureSizeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <set>

namespace {

constexpr TColor Red = RGB(220, 20, 30);
constexpr TColor Green = RGB(20, 200, 40);
constexpr TColor Blue = RGB(30, 40, 210);

// One pixel of one layer.
struct TMark {
    int Layer;
    int X;
    int Y;
    TColor Colour;
};

class PictureMenuTest : public FileSessionTest {
protected:
    TLayerStack& Document() { return Main->Document.Stack(); }
    QSize PictureSize() { return {Document().PictureWidth(), Document().PictureHeight()}; }

    // A fixed picture of 40 x 30 with two layers: layer 0 red at (0, 0) and blue at (1, 0),
    // layer 1 green at the bottom-right corner; everything else transparent.
    void Arrange() {
        ASSERT_TRUE(Document().Frame().NewPicture(40, 30));
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        ASSERT_EQ(Main->Document.Stack().Count(), 2);
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {0, 0, 1, 1}, Red);
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {1, 0, 2, 1}, Blue);
        FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {39, 29, 40, 30}, Green);
    }

    // Clicks action's item in the "그림" menu, opened as a popup.
    void ClickMenuItem(QAction* action) {
        QMenu* menu = Main->M_Picture;
        menu->popup(Main->mapToGlobal(QPoint(300, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
        ASSERT_TRUE(action->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    }

    // Whether the item is enabled as the opened menu shows it.
    bool EnabledInMenu(QAction* action) {
        QMenu* menu = Main->M_Picture;
        menu->popup(Main->mapToGlobal(QPoint(300, 30)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
        const bool enabled = action->isEnabled();
        menu->hide();
        return enabled;
    }

    static void ExpectMarks(const std::vector<TMark>& marks) {
        for (const TMark& m : marks)
            EXPECT_EQ(Main->Document.Stack().GetLayer(m.Layer)->Pixel(m.X, m.Y), m.Colour)
                << "layer " << m.Layer << " at " << m.X << ", " << m.Y;
    }

    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
};

TEST_F(PictureMenuTest, MenusAndKeys) {
    const QList<QAction*> menus = Main->MainMenu->actions();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus[3]->menu(), Main->M_Picture);
    EXPECT_EQ(menus[4]->menu(), Main->M_View);
    EXPECT_EQ(Main->M_Picture->title(), "그림");
    QStringList items;
    for (const QAction* action : Main->M_Picture->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
              (QStringList{"창 크기에 맞춤", "-", "캔버스 크기...", "그림 크기...",
                           "선택 영역으로 자르기", "-", "좌우 뒤집기", "상하 뒤집기",
                           "시계 방향으로 90° 회전", "시계 반대 방향으로 90° 회전", "180° 회전"}));
    EXPECT_TRUE(Main->M_FitToWindow->isCheckable());
    EXPECT_EQ(Main->M_NewPicture->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(Main->M_ExportPicture->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // No key of the window's serves two commands.
    std::set<const QAction*> actions;
    for (const QAction* action : Main->actions())
        actions.insert(action);
    for (const QMenu* menu :
         {Main->M_File, Main->M_Edit, Main->M_Layer, Main->M_Picture, Main->M_View})
        for (const QAction* action : menu->actions())
            actions.insert(action);
    std::set<QString> keys;
    for (const QAction* action : actions)
        for (const QKeySequence& key : action->shortcuts())
            EXPECT_TRUE(keys.insert(key.toString()).second) << key.toString().toStdString();
}

// Ctrl+N on untouched work asks nothing; the dialog starts at the picture's size and takes
// the typed one. The picture then has one empty layer of that size, fixed, no file and no
// history; the title is "Tessaro" again.
TEST_F(PictureMenuTest, CtrlNMakesAnEmptyPictureOfTheTypedSize) {
    DrawRectangle({5, 5}, {40, 30});
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    {
        TModalDriver user({TModalAnswer::Type(Path("a.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    ASSERT_EQ(Main->windowTitle(), "a.ilf - Tessaro");
    const QSize before = PictureSize();

    // Confirmed as it opened: the picture's size.
    TModalDriver same({TModalAnswer::Fill({})});
    ASSERT_TRUE(same.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(same.Seen().at(0).Title, "새 그림");
    EXPECT_EQ(PictureSize(), before);
    EXPECT_EQ(Main->FileName(), "");
    EXPECT_EQ(Main->windowTitle(), "Tessaro");

    TModalDriver typed({TModalAnswer::Fill({"300", "200"})});
    ASSERT_TRUE(typed.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(PictureSize(), QSize(300, 200));
    ASSERT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(Main->LayerListBox->Count(), 1);
    EXPECT_TRUE(Document().Frame().FixedSize());
    EXPECT_FALSE(Main->M_FitToWindow->isChecked());
    EXPECT_FALSE(Main->M_Undo->isEnabled());
    EXPECT_EQ(PixelsOf(*Main->Document.Stack().GetLayer(0)->ToBitmap()),
              std::vector<TColor>(300 * 200, clKeyColor));
    EXPECT_EQ(Main->windowTitle(), "Tessaro");

    // Saving the new picture asks for a name.
    TModalDriver save({TModalAnswer::Dismiss()});
    ASSERT_TRUE(save.Run([&] { CtrlS(); }));
    ASSERT_EQ(save.Seen().size(), 1u);
    EXPECT_EQ(save.Seen()[0].Kind, "QFileDialog");
}

// Unsaved work, a floating piece among it, is asked about first: "취소" keeps everything
// and shows no size dialog; "저장 안 함" goes on to the dialog and lets the work go.
TEST_F(PictureMenuTest, CtrlNAsksAboutUnsavedWorkFirst) {
    DrawRectangle({5, 5}, {40, 30});
    ImportPiece(8, 6, Blue);
    const TEditorState drawn = EditorState(*Main);

    TModalDriver cancel({TModalAnswer::Press(CancelAnswer)});
    ASSERT_TRUE(cancel.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(cancel.Messages(), QStringList{SaveQuestion});
    EXPECT_EQ(EditorState(*Main), drawn);
    EXPECT_NE(Main->FloatPart, nullptr);

    TModalDriver discard({TModalAnswer::Press(DiscardAnswer), TModalAnswer::Fill({"20", "10"})});
    ASSERT_TRUE(discard.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(PictureSize(), QSize(20, 10));
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_FALSE(Main->HasUnsavedWork());

    // The dialog cancelled after the question: nothing changes.
    DrawRectangle({2, 2}, {8, 8});
    const TEditorState redrawn = EditorState(*Main);
    TModalDriver late({TModalAnswer::Press(DiscardAnswer), TModalAnswer::Dismiss()});
    ASSERT_TRUE(late.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(EditorState(*Main), redrawn);
    EXPECT_EQ(PictureSize(), QSize(20, 10));
}

struct TOperationCase {
    const char* Name;
    QAction* TMain::*Item;
    std::vector<TModalAnswer> Answers;
    QSize Size;
    std::vector<TMark> Marks;
};

// Each operation from its menu item: the layers' new size and where the marked pixels went;
// Ctrl+Z brings back the layers, their size and the list, Ctrl+Y the result.
TEST_F(PictureMenuTest, EachOperationIsOneUndoStep) {
    constexpr TColor None = clKeyColor;
    const TOperationCase cases[] = {
        {"좌우 뒤집기",
         &TMain::M_FlipHorizontal,
         {},
         {40, 30},
         {{0, 39, 0, Red}, {0, 38, 0, Blue}, {0, 0, 0, None}, {1, 0, 29, Green}}},
        {"상하 뒤집기",
         &TMain::M_FlipVertical,
         {},
         {40, 30},
         {{0, 0, 29, Red}, {0, 1, 29, Blue}, {0, 0, 0, None}, {1, 39, 0, Green}}},
        {"시계 방향으로 90° 회전",
         &TMain::M_RotateClockwise,
         {},
         {30, 40},
         {{0, 29, 0, Red}, {0, 29, 1, Blue}, {0, 0, 0, None}, {1, 0, 39, Green}}},
        {"시계 반대 방향으로 90° 회전",
         &TMain::M_RotateCounterClockwise,
         {},
         {30, 40},
         {{0, 0, 39, Red}, {0, 0, 38, Blue}, {0, 0, 0, None}, {1, 29, 0, Green}}},
        {"180° 회전",
         &TMain::M_RotateHalf,
         {},
         {40, 30},
         {{0, 39, 29, Red}, {0, 38, 29, Blue}, {0, 0, 0, None}, {1, 0, 0, Green}}},
        // The centre anchor: the old picture 5 pixels in from every side.
        {"캔버스 크기",
         &TMain::M_CanvasSize,
         {TModalAnswer::Fill({"50", "40"})},
         {50, 40},
         {{0, 5, 5, Red}, {0, 6, 5, Blue}, {0, 0, 0, None}, {1, 44, 34, Green}, {1, 49, 39, None}}},
        {"캔버스 크기 (자르기)",
         &TMain::M_CanvasSize,
         {TModalAnswer::Fill({"38", "30"})},
         {38, 30},
         {{0, 0, 0, Blue}, {0, 1, 0, None}, {1, 37, 29, None}}},
        {"그림 크기",
         &TMain::M_PictureSize,
         {TModalAnswer::Fill({"80", "60"})},
         {80, 60},
         {{0, 0, 0, Red},
          {0, 1, 1, Red},
          {0, 2, 0, Blue},
          {0, 3, 1, Blue},
          {0, 4, 0, None},
          {1, 78, 58, Green},
          {1, 77, 58, None}}},
    };
    for (const TOperationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange());
        const TEditorState before = EditorState(*Main);
        TModalDriver user(c.Answers);
        ASSERT_TRUE(user.Run([&] { ClickMenuItem(Main.get()->*c.Item); }));
        EXPECT_EQ(PictureSize(), c.Size);
        ASSERT_EQ(Main->Document.Stack().Count(), 2);
        EXPECT_EQ(Main->Document.Stack().GetLayer(1)->Width(), c.Size.width());
        ExpectMarks(c.Marks);
        const TEditorState after = EditorState(*Main);

        ASSERT_NO_FATAL_FAILURE(Undo());
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(PictureSize(), QSize(40, 30));
        ASSERT_NO_FATAL_FAILURE(Redo());
        EXPECT_EQ(EditorState(*Main), after);
    }
}

// Answers the size dialog once it has come up: act plays the user on its controls, then
// Return confirms it.
void AnswerSizeDialog(const std::function<void(TPictureSizeDialog&)>& act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = dynamic_cast<TPictureSizeDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    poll->start(10);
}

// "그림 크기..." in percent with the ratio locked and smooth resampling: three times the
// size, transparency where the nearest pixel is transparent, the colours blended only where
// two opaque colours meet, never with the transparent pixels; one step of the history.
TEST_F(PictureMenuTest, SmoothScalingInPercentKeepsOpaqueAndTransparentApart) {
    ASSERT_TRUE(Document().Frame().NewPicture(40, 30));
    FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {0, 0, 20, 10}, Red);
    FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {20, 0, 40, 10}, Blue);
    AnswerSizeDialog([](TPictureSizeDialog& dialog) {
        QTest::keyClick(dialog.UnitBox(), Qt::Key_Down);
        QTest::keyClick(dialog.ResampleBox(), Qt::Key_Down);
        auto* width = dialog.findChildren<QSpinBox*>().at(0);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("300"));
    });
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main->M_PictureSize));
    ASSERT_EQ(PictureSize(), QSize(120, 90));
    EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int x, int y) {
        if (y >= 30)
            return clKeyColor;
        if (x == 59)
            return RGB(157, 27, 90);
        if (x == 60)
            return RGB(93, 33, 150);
        return x < 59 ? Red : Blue;
    }));
    Undo();
    EXPECT_EQ(PictureSize(), QSize(40, 30));
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(19, 9), Red);
}

// "창 크기에 맞춤" is checked while the picture follows the window. An operation fixes the
// size and takes the check away; Ctrl+Z brings back the following picture and the check.
// Unchecking fixes the size as it is, checking lets it follow again.
TEST_F(PictureMenuTest, FitToWindowFollowsTheSizeModeAlsoAfterUndo) {
    EXPECT_TRUE(Main->M_FitToWindow->isChecked());
    EXPECT_FALSE(Document().Frame().FixedSize());
    ClickMenuItem(Main->M_FlipVertical);
    EXPECT_TRUE(Document().Frame().FixedSize());
    EXPECT_FALSE(Main->M_FitToWindow->isChecked());
    ASSERT_NO_FATAL_FAILURE(Undo());
    EXPECT_FALSE(Document().Frame().FixedSize());
    EXPECT_TRUE(Main->M_FitToWindow->isChecked());
    ASSERT_NO_FATAL_FAILURE(Redo());
    EXPECT_FALSE(Main->M_FitToWindow->isChecked());

    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main->M_FitToWindow));
    EXPECT_FALSE(Document().Frame().FixedSize());
    EXPECT_TRUE(Main->M_FitToWindow->isChecked());
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main->M_FitToWindow));
    EXPECT_TRUE(Document().Frame().FixedSize());
    const QSize fixed = PictureSize();
    const int canvasWidth = Main->LayerList->width();
    Main->resize(Main->size() + QSize(60, 40));
    ASSERT_TRUE(
        QTest::qWaitFor([canvasWidth] { return Main->LayerList->width() > canvasWidth; }, 60000));
    EXPECT_EQ(PictureSize(), fixed);
    EXPECT_FALSE(Main->M_FitToWindow->isChecked());
}

// The crop takes the floating piece's rectangle; the piece is dropped where it floats first,
// so the cropped picture shows what the canvas showed. Without a piece the item is disabled.
TEST_F(PictureMenuTest, CropToTheFloatingPiece) {
    ASSERT_TRUE(Document().Frame().NewPicture(40, 30));
    Main->Document.Stack().GetLayer(0)->GetCanvas().Draw(0, 0, *MakeProbe(40, 30));
    EXPECT_FALSE(EnabledInMenu(Main->M_CropToSelection));

    // A cut selection: the hole is filled again by the drop.
    QTest::mouseClick(Main->AutoCutCheckBox, Qt::LeftButton);
    const TEditorState before = EditorState(*Main);
    Mouse.Gesture(Main->LayerList, {At({10, 5}), At({30, 20})});
    ASSERT_NE(Main->FloatPart, nullptr);
    const TRect piece = Main->FloatPart->Piece().BoundsRect();
    ASSERT_FALSE(piece.IsEmpty());
    EXPECT_TRUE(EnabledInMenu(Main->M_CropToSelection));
    ClickMenuItem(Main->M_CropToSelection);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_EQ(PictureSize(), QSize(piece.Width(), piece.Height()));
    EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(),
                          [&piece](int x, int y) { return Probe(piece.Left + x, piece.Top + y); }));
    ASSERT_NO_FATAL_FAILURE(Undo());
    EXPECT_EQ(PictureSize(), QSize(40, 30));
    EXPECT_EQ(EditorState(*Main), before);

    // An imported picture floats at the top-left: the crop keeps it.
    ImportPiece(12, 9, Green);
    ClickMenuItem(Main->M_CropToSelection);
    EXPECT_EQ(PictureSize(), QSize(12, 9));
    EXPECT_TRUE(
        PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int, int) { return Green; }));
}

// While a gesture is under way no command of the menu does anything, and none opens a
// dialog.
TEST_F(PictureMenuTest, NothingHappensDuringAGesture) {
    ASSERT_NO_FATAL_FAILURE(Arrange());
    QTest::mouseClick(Main->PenBtn, Qt::LeftButton);
    Mouse.Press(Main->LayerList, {20, 20});
    ASSERT_TRUE(Main->Drawing);
    const TEditorState during = EditorState(*Main);
    for (QAction* action : {Main->M_NewPicture, Main->M_ExportPicture, Main->M_FitToWindow,
                            Main->M_CanvasSize, Main->M_PictureSize, Main->M_CropToSelection,
                            Main->M_FlipHorizontal, Main->M_FlipVertical, Main->M_RotateClockwise,
                            Main->M_RotateCounterClockwise, Main->M_RotateHalf}) {
        SCOPED_TRACE(action->text().toStdString());
        TModalDriver nobody({}, std::chrono::milliseconds(200));
        EXPECT_TRUE(nobody.Run([&] { action->trigger(); }));
        EXPECT_EQ(EditorState(*Main), during);
        EXPECT_EQ(PictureSize(), QSize(40, 30));
        EXPECT_TRUE(Document().Frame().FixedSize());
        EXPECT_FALSE(Main->M_FitToWindow->isChecked());
    }
    Mouse.Release(Main->LayerList, {20, 20});
}

// Larger canvases tried one after another, each undone before the next, as a user looking
// for the right one does: undo and redo stay offered as long as there is something to undo
// and redo, and the last one is undone back to the picture.
TEST_F(PictureMenuTest, CanvasSizesTriedAndUndoneInTurnKeepUndoAndRedo) {
    ASSERT_NO_FATAL_FAILURE(Arrange());
    // The layer added is the step to undo below the canvas sizes.
    const TEditorState arranged = EditorState(*Main);
    for (const char* width : {"60", "80", "100", "120"}) {
        SCOPED_TRACE(width);
        TModalDriver user({TModalAnswer::Fill({width, "50"})});
        ASSERT_TRUE(user.Run([&] { ClickMenuItem(Main->M_CanvasSize); }));
        EXPECT_EQ(PictureSize(), QSize(QString(width).toInt(), 50));
        EXPECT_TRUE(Main->M_Undo->isEnabled());
        EXPECT_FALSE(Main->M_Redo->isEnabled());
        Undo();
        EXPECT_EQ(PictureSize(), QSize(40, 30));
        EXPECT_EQ(EditorState(*Main), arranged);
        EXPECT_TRUE(Main->M_Undo->isEnabled());
        EXPECT_TRUE(Main->M_Redo->isEnabled());
    }
    Redo();
    EXPECT_EQ(PictureSize(), QSize(120, 50));
    Undo();
    Undo();
    EXPECT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_FALSE(Main->M_Undo->isEnabled());
    EXPECT_TRUE(Main->M_Redo->isEnabled());
}

// A picture past the memory budget is told in the error box; the picture stays as it was.
TEST_F(PictureMenuTest, APictureTooLargeForMemoryChangesNothing) {
    const QString NoMemory =
        QStringLiteral("작업을 마칠 수 없습니다: 메모리가 부족합니다\nOut of memory");
    ASSERT_NO_FATAL_FAILURE(Arrange());
    const TEditorState before = EditorState(*Main);
    SetMemoryBudget(std::uint64_t(1) << 20);
    const auto restore = qScopeGuard([] { SetMemoryBudget(0); });
    for (QAction* TMain::*item : {&TMain::M_PictureSize, &TMain::M_CanvasSize}) {
        TModalDriver user({TModalAnswer::Fill({"4000", "4000"}), TModalAnswer::Close()});
        ASSERT_TRUE(user.Run([&] { ClickMenuItem(Main.get()->*item); }));
        EXPECT_EQ(user.Messages(), QStringList{NoMemory});
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(PictureSize(), QSize(40, 30));
    }
    TModalDriver user({TModalAnswer::Press(DiscardAnswer), TModalAnswer::Fill({"4000", "4000"}),
                       TModalAnswer::Close()});
    ASSERT_TRUE(user.Run([&] { Key(Qt::Key_N, Qt::ControlModifier); }));
    EXPECT_EQ(user.Messages(), (QStringList{SaveQuestion, NoMemory}));
    EXPECT_EQ(EditorState(*Main), before);
}

struct TExportCase {
    const char* File;
    QSize Size;
};

// Ctrl+Shift+E writes the visible layers over white at the picture's size, smaller or larger
// than the canvas alike; hidden layers and the floating piece stay out.
TEST_F(PictureMenuTest, ExportWritesTheWholePicture) {
    const TExportCase cases[] = {{"small.png", {40, 30}}, {"large.bmp", {700, 500}}};
    for (const TExportCase& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        const int w = c.Size.width();
        const int h = c.Size.height();
        ASSERT_TRUE(Document().Frame().NewPicture(w, h));
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {0, 0, 2, 2}, Red);
        FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {w - 2, h - 2, w, h}, Green);
        FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {1, 1, 2, 2}, Blue);
        FillArea(Main->Document.Stack().GetLayer(2)->GetCanvas(), {0, 0, w, h}, Blue);
        Main->Document.Stack().GetLayer(2)->SetVisible(false);
        ImportPiece(3, 3, Blue);

        TModalDriver user({TModalAnswer::Type(Path(c.File))});
        ASSERT_TRUE(user.Run([&] { Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }));
        EXPECT_EQ(user.Seen().at(0).Title, "그림 내보내기");
        const QImage written(Path(c.File));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), c.Size);
        const auto at = [&written](int x, int y) {
            const QRgb pixel = written.pixel(x, y);
            return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
        };
        EXPECT_EQ(at(0, 0), Red);
        EXPECT_EQ(at(1, 1), Blue);
        EXPECT_EQ(at(2, 0), clWhite);
        EXPECT_EQ(at(w - 1, h - 1), Green);
        EXPECT_EQ(at(w - 3, h - 1), clWhite);
        EXPECT_NE(Main->FloatPart, nullptr);
    }

    // A name no writer knows is told so and writes nothing.
    TModalDriver user({TModalAnswer::Type(Path("whole.xyz")), TModalAnswer::Close()});
    ASSERT_TRUE(user.Run([&] { Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }));
    EXPECT_EQ(user.Messages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("whole.xyz")));
}

} // namespace
