// The palette strip below the client area: its swatches clicked and edited, the recent
// colours and their restart, the GIMP palette files of its menu, "," and ".", the colour
// dialog's hex text, and its place in the smallest window.

#include "WidgetDriver.h"

#include "FileBytes.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "controls/TColorPanel.h"
#include "controls/TPaletteStrip.h"
#include "controls/TSpeedButton.h"
#include "platform/FileReplace.h"
#include "platform/PaletteFile.h"
#include "tools/ToolEngine.h"
#include "window/EditorSettings.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>

namespace {

// Written in hex so that the stored and saved texts can be read off them: Ink is "#c06030" in the
// settings.
constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr TColor Paint = RGB(0x20, 0xA0, 0x40);
constexpr TColor Outline = RGB(0x10, 0x20, 0xF0);
constexpr TColor Inside = RGB(0xF0, 0xE0, 0x10);

// Taken by index from the default palette, so a click on swatch 16 has to give exactly Red and one
// on swatch 20 exactly Blue.
const TColor Red = TPalette::DefaultColors()[16];
const TColor Blue = TPalette::DefaultColors()[20];

// Drives the strip with real mouse and key events and checks each result in several places: the
// window's current colours, its palette, what the strip shows and what the settings hold. The
// settings outlive a window, so OpenFreshWindow stands for a restart, after which everything is
// read through Main again.
class PaletteTest : public MainWindowTest {
protected:
    // Every test starts from the default palette and no recent colours.
    void SetUp() override {
        // Both keys have to go before the base SetUp readies the window, because a window takes
        // its palette and recent colours from the settings. Values left by an earlier test would
        // otherwise show up in this one.
        QSettings settings = EditorSettings();
        settings.remove(QStringLiteral("Palette"));
        settings.remove(QStringLiteral("RecentColors"));
        MainWindowTest::SetUp();
    }

    QString Path(const char* name) const { return QString::fromStdString(Dir.Path(name)); }
    void Write(const char* name, const std::string& text) {
        ASSERT_TRUE(WriteFileBytes(Dir.Path(name), TBytes(text.begin(), text.end())));
    }

    QPoint Swatch(int index, bool recent = false) const {
        // The strip's place is given as {recent, index}, the reverse of this helper's parameter
        // order.
        return Main->PaletteStrip->SwatchRect({recent, index}).center();
    }
    void ClickSwatch(int index, Qt::MouseButton button = Qt::LeftButton, bool recent = false) {
        QTest::mouseClick(Main->PaletteStrip, button, Qt::NoModifier, Swatch(index, recent));
    }

    // A drag on the canvas between picture pixels, with one button.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        // ToScreen turns picture pixels into positions on the canvas widget, so the tests can
        // speak in pixels of the layer. With from equal to to, this is a plain click, which is how
        // the fill and eyedropper steps use it.
        Mouse.Press(Main->LayerList, Main->LayerList->ToScreen({from.x(), from.y()}), button);
        Mouse.Move(Main->LayerList, Main->LayerList->ToScreen({to.x(), to.y()}));
        Mouse.Release(Main->LayerList, Main->LayerList->ToScreen({to.x(), to.y()}), button);
    }

    // A key on the window with nothing focused, as after a click on the canvas.
    void Key(Qt::Key key) {
        // Activation is carried out by the window system some time after the call, so the wait
        // below is needed before any key is sent. A failed wait leaves only this helper, which is
        // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        Main->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
        // A focused field or list could take "," or "." as its own input before the window sees
        // the key.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(Main.get(), key);
    }

    static QStringList Stored(const char* key) {
        // Opens the settings anew on each call, so it sees what has been stored by now. A missing
        // key gives an empty list, so index into the result only where the key must exist.
        return EditorSettings().value(QString::fromLatin1(key)).toStringList();
    }

    TTempFolder Dir;
};

TEST_F(PaletteTest, ClickedSwatchesSetTheTwoColoursThatDrawOnTheLayer) {
    EXPECT_EQ(Main->PaletteStrip->Colors(), TPalette::DefaultColors());
    EXPECT_TRUE(Main->PaletteStrip->Recent().empty());

    EXPECT_EQ(Main->PaletteStrip->MarkedIndex(), 0) << "black at start";
    ClickSwatch(16);
    EXPECT_EQ(Main->CurrentColor, Red);
    EXPECT_EQ(Main->ColorPanel->Color(), Red);
    EXPECT_EQ(Main->PaletteStrip->MarkedIndex(), 16);
    ClickSwatch(20, Qt::RightButton);
    EXPECT_EQ(Main->SecondColorPanel->Color(), Blue);
    EXPECT_EQ(Main->CurrentColor, Red) << "the right button leaves the drawing colour";

    Choose(&TMain::PenBtn);
    Drag({20, 20}, {60, 20});
    Drag({20, 30}, {60, 30}, Qt::RightButton);
    // A stroke from x = 20 to x = 60 covers 20 to 59: its end pixel is not drawn. Row 20 has the
    // left button's colour and row 30 the right button's; every other pixel still has the key
    // colour of an empty layer.
    EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), [](int x, int y) {
        if (x >= 20 && x < 60 && (y == 20 || y == 30))
            return y == 20 ? Red : Blue;
        return clKeyColor;
    }));
    // Newest first: the red stroke was drawn before the blue one.
    EXPECT_EQ(Main->Palette().Recent(), (std::vector<TColor>{Blue, Red}));
    EXPECT_EQ(Main->PaletteStrip->Recent(), Main->Palette().Recent());

    // A recent colour is picked as a palette one; an empty place, the middle button and the
    // gaps between swatches pick nothing.
    ClickSwatch(0, Qt::LeftButton, true);
    EXPECT_EQ(Main->CurrentColor, Blue);
    // The list has two colours, in places 0 and 1, so place 5 is empty.
    ClickSwatch(5, Qt::LeftButton, true);
    ClickSwatch(3, Qt::MiddleButton);
    // QRect::right() is the last column inside the rectangle, so right() + 1 is the first column
    // of the gap beside swatch 0.
    const QRect first = Main->PaletteStrip->SwatchRect({false, 0});
    QTest::mouseClick(Main->PaletteStrip, Qt::LeftButton, Qt::NoModifier,
                      QPoint(first.right() + 1, first.center().y()));
    EXPECT_EQ(Main->CurrentColor, Blue);
    EXPECT_EQ(Main->SecondColorPanel->Color(), Blue);
}

// A colour counts as used when a stroke, fill or figure changed the layer with it, or the
// eyedropper picked it; the list is the settings', so the next window shows it.
TEST_F(PaletteTest, WhatIsDrawnOrPickedBecomesRecentAndSurvivesARestart) {
    // Each step sets colour, uses tool from one point to the other and then expects recent as the
    // whole list. The list and the layer carry over from step to step, so the order of the table
    // matters.
    struct Step {
        const char* name;
        TSpeedButton* TMain::*tool;
        TColor colour;
        QPoint from, to;
        std::vector<TColor> recent;
    };
    // A new colour goes to the front: the fill turns {Ink} into {Paint, Ink}, and the rectangle
    // adds its outline colour before its inside colour. The eraser changes the layer, but with no
    // colour, so Paint is not added. The last step picks at x = 55, which the eraser's run from 20
    // to 30 left alone; Ink then moves from the end to the front and is not listed twice.
    const std::vector<Step> steps = {
        {"a pen stroke", &TMain::PenBtn, Ink, {20, 20}, {60, 20}, {Ink}},
        {"the eyedropper on nothing", &TMain::SpeedButton1, Paint, {100, 100}, {100, 100}, {Ink}},
        {"an eraser stroke", &TMain::SpeedButton7, Paint, {20, 20}, {30, 20}, {Ink}},
        {"a selection", &TMain::RectSelectBtn, Paint, {5, 5}, {9, 9}, {Ink}},
        {"a fill", &TMain::FillBtn, Paint, {100, 100}, {100, 100}, {Paint, Ink}},
        {"a fill that changes nothing", &TMain::FillBtn, Paint, {90, 90}, {90, 90}, {Paint, Ink}},
        {"an outlined and filled rectangle",
         &TMain::SpeedButton3,
         Outline,
         {120, 120},
         {140, 140},
         {Outline, Inside, Paint, Ink}},
        {"the eyedropper on the stroke",
         &TMain::SpeedButton1,
         Paint,
         {55, 20},
         {55, 20},
         {Ink, Outline, Inside, Paint}},
    };
    // The second colour fills the inside of the rectangle in the figure step, and the figure style
    // makes that step use both colours.
    Main->SetSecondColor(Inside);
    Main->ToolEngine.Options().FigureStyle = fgOutlinedFilled;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Choosing a colour must not by itself make it recent: Paint is set for the second step,
        // and the list stays {Ink}.
        Main->SetColor(step.colour);
        Choose(step.tool);
        Drag(step.from, step.to);
        EXPECT_EQ(Main->Palette().Recent(), step.recent);
    }
    // SetColor had just made Paint current, so Ink can only have come from the eyedropper.
    EXPECT_EQ(Main->CurrentColor, Ink) << "picked";
    // Checked while the first window is still open: the list is stored as it changes and does not
    // wait for the window to close.
    EXPECT_EQ(Stored("RecentColors"), (QStringList{"#c06030", "#1020f0", "#f0e010", "#20a040"}));

    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    const std::vector<TColor> kept = {Ink, Outline, Inside, Paint};
    EXPECT_EQ(Main->Palette().Recent(), kept);
    EXPECT_EQ(Main->PaletteStrip->Recent(), kept);
    // Place 2 of the list kept above is Inside, so the restored colours can be clicked and not
    // just seen.
    ClickSwatch(2, Qt::LeftButton, true);
    EXPECT_EQ(Main->CurrentColor, Inside);
}

TEST_F(PaletteTest, DoubleClickEditsAPaletteSwatchInTheColourDialog) {
    const TColor before = TPalette::DefaultColors()[3];
    // Choose(Ink) sets this colour in the dialog and accepts it; the same answer with false,
    // further down, cancels instead.
    TModalDriver user({TModalAnswer::Choose(Ink)});
    ASSERT_TRUE(user.Run([&] {
        QTest::mouseDClick(Main->PaletteStrip, Qt::LeftButton, Qt::NoModifier, Swatch(3));
    }));
    EXPECT_EQ(user.Seen()[0].Title, QStringLiteral("색 선택"));
    EXPECT_EQ(user.Seen()[0].Colour, before) << "opens on the swatch";
    // One accepted edit has to reach the window's palette, the strip, the drawing colour and the
    // stored list together.
    EXPECT_EQ(Main->Palette().Colors()[3], Ink);
    EXPECT_EQ(Main->PaletteStrip->Colors()[3], Ink);
    EXPECT_EQ(Main->CurrentColor, Ink);
    EXPECT_EQ(Stored("Palette")[3], QStringLiteral("#c06030"));

    // Cancelled, the swatch stays; the click before the double-click chose its colour.
    TModalDriver cancel({TModalAnswer::Choose(Paint, false)});
    ASSERT_TRUE(cancel.Run([&] {
        QTest::mouseDClick(Main->PaletteStrip, Qt::LeftButton, Qt::NoModifier, Swatch(0));
    }));
    EXPECT_EQ(Main->Palette().Colors()[0], clBlack);
    EXPECT_EQ(Main->CurrentColor, clBlack);

    // A recent colour is a record, not a swatch to edit: no dialog comes up.
    Main->UseColor(Paint);
    // UseColor has just put Paint in the recent list, so recent place 0 is filled and the
    // double-click lands on a real colour, not on an empty place.
    TModalDriver none({});
    EXPECT_TRUE(none.Run([&] {
        QTest::mouseDClick(Main->PaletteStrip, Qt::LeftButton, Qt::NoModifier, Swatch(0, true));
    }));
    EXPECT_EQ(Main->CurrentColor, Paint);

    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    EXPECT_EQ(Main->Palette().Colors()[3], Ink) << "kept in the settings";
}

// Qt's dialog with its RGB, HSV and HTML fields: the HTML field's "#rrggbb" copies out and
// takes pasted text, for either swatch; the key colour still draws black.
TEST_F(PaletteTest, TheColourDialogCopiesAndTakesHexText) {
    Main->SetColor(RGB(0x12, 0xAB, 0x34));
    // The Paste answer copies the field's text before it replaces it, so Copied holds the colour
    // the dialog opened with and CurrentColor afterwards holds the pasted one.
    TModalDriver user({TModalAnswer::Paste(QStringLiteral("#c0ffee"))});
    ASSERT_TRUE(user.Run([&] { QTest::mouseClick(Main->ColorPanel, Qt::LeftButton); }));
    EXPECT_EQ(user.Seen()[0].Title, QStringLiteral("색 선택"));
    EXPECT_EQ(user.Seen()[0].Copied, QStringLiteral("#12ab34"));
    EXPECT_EQ(Main->CurrentColor, RGB(0xC0, 0xFF, 0xEE));
    int fields = 0;
    // The dialog has closed by now, so isVisible() would be false for every box. isVisibleTo()
    // tells whether a box would show if the dialog did, which leaves out those hidden on purpose,
    // such as Qt's box for the alpha channel.
    for (const QSpinBox* box : Main->ColorDialog->findChildren<QSpinBox*>())
        fields += box->isVisibleTo(Main->ColorDialog) ? 1 : 0;
    EXPECT_EQ(fields, 6) << "hue, saturation, value, red, green, blue";

    TModalDriver second({TModalAnswer::Paste(QStringLiteral("#010000"))});
    ASSERT_TRUE(second.Run([&] { QTest::mouseClick(Main->SecondColorPanel, Qt::LeftButton); }));
    // The second colour starts as white.
    EXPECT_EQ(second.Seen()[0].Copied, QStringLiteral("#ffffff"));
    // "#010000" is the key colour, which marks empty pixels. The panel shows it as chosen, while
    // SecondColor(), the colour to draw with, gives black, so that drawing with it does not leave
    // empty pixels.
    EXPECT_EQ(Main->SecondColorPanel->Color(), clKeyColor);
    EXPECT_EQ(Main->SecondColor(), clBlack);
}

TEST_F(PaletteTest, AHandWrittenGimpPaletteLoadsAndASavedOneReadsBackEqual) {
    const QList<QAction*> menu = Main->PaletteStrip->MenuButton()->menu()->actions();
    EXPECT_TRUE(menu.contains(Main->M_LoadPalette));
    EXPECT_TRUE(menu.contains(Main->M_SavePalette));
    EXPECT_TRUE(menu.contains(Main->M_DefaultPalette));

    // Mixes what a hand-made file may contain: CRLF line ends, header fields, a comment, an empty
    // line, values padded with spaces, names after a tab or a space, and a last line with neither
    // a name nor a line end. Four colours have to come out, the third of them the key colour.
    Write("sea.gpl", "GIMP Palette\r\nName: Sea\r\nColumns: 3\r\n# by hand\r\n"
                     "  0  64 128\tDeep\r\n\r\n 32 160 255\tShallow\r\n1 0 0 key\r\n250 250 240");
    TModalDriver load({TModalAnswer::Type(Path("sea.gpl"))});
    ASSERT_TRUE(load.Run([&] { Main->M_LoadPalette->trigger(); }));
    EXPECT_EQ(load.Seen()[0].Title, QStringLiteral("팔레트 불러오기"));
    EXPECT_EQ(load.Seen()[0].Filters, QStringList{"GIMP palette (*.gpl)"});
    const std::vector<TColor> sea = {RGB(0, 64, 128), RGB(32, 160, 255), clKeyColor,
                                     RGB(250, 250, 240)};
    EXPECT_EQ(Main->Palette().Colors(), sea);
    EXPECT_EQ(Main->PaletteStrip->Colors(), sea);
    EXPECT_EQ(Stored("Palette"), (QStringList{"#004080", "#20a0ff", "#010000", "#fafaf0"}));

    // The key colour's swatch shows it and draws black; "," and "." step from the swatch
    // shown, wrapping round.
    ClickSwatch(2);
    // The shown and the drawing colour differ here. Black is not in this palette, so the steps
    // below can only start from the swatch that is shown.
    EXPECT_EQ(Main->ColorPanel->Color(), clKeyColor);
    EXPECT_EQ(Main->CurrentColor, clBlack);
    // Four swatches, numbered 0 to 3, starting at 2: "." goes to 3 and wraps to 0, then "," wraps
    // back to 3 and goes on to 2 and 1.
    const struct {
        Qt::Key key;
        int swatch;
    } keys[] = {{Qt::Key_Period, 3},
                {Qt::Key_Period, 0},
                {Qt::Key_Comma, 3},
                {Qt::Key_Comma, 2},
                {Qt::Key_Comma, 1}};
    for (const auto& k : keys) {
        ASSERT_NO_FATAL_FAILURE(Key(k.key));
        EXPECT_EQ(Main->ColorPanel->Color(), sea[std::size_t(k.swatch)]);
        EXPECT_EQ(Main->PaletteStrip->MarkedIndex(), k.swatch);
    }
    Main->SetColor(Ink);
    EXPECT_EQ(Main->PaletteStrip->MarkedIndex(), -1) << "a colour the palette lacks";

    // Typed without an ending; the file is written as "saved.gpl".
    TModalDriver save({TModalAnswer::Type(Path("saved"))});
    ASSERT_TRUE(save.Run([&] { Main->M_SavePalette->trigger(); }));
    EXPECT_EQ(save.Seen()[0].Title, QStringLiteral("팔레트 저장하기"));
    const TBytes bytes = ReadFileBytes(Dir.Path("saved.gpl"));
    // The whole text is compared, so a change to the padding, the tab or the line ends shows here.
    // The name is that of the file without its ending, and each colour is named by its hex text.
    // "Deep", "Shallow" and the three columns of the loaded file are gone: loading took over the
    // colours alone.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "GIMP Palette\n"
                                                       "Name: saved\n"
                                                       "Columns: 14\n"
                                                       "#\n"
                                                       "  0  64 128\t#004080\n"
                                                       " 32 160 255\t#20a0ff\n"
                                                       "  1   0   0\t#010000\n"
                                                       "250 250 240\t#fafaf0\n");
    EXPECT_EQ(LoadGimpPalette(Dir.Path("saved.gpl")).Colors, sea);

    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    EXPECT_EQ(Main->Palette().Colors(), sea) << "kept in the settings";
    Main->M_DefaultPalette->trigger();
    EXPECT_EQ(Main->Palette().Colors(), TPalette::DefaultColors());
    EXPECT_EQ(Main->PaletteStrip->Colors(), TPalette::DefaultColors());
}

TEST_F(PaletteTest, AFileThatIsNoPaletteIsToldAndChangesNothing) {
    Write("notes.gpl", "Some notes\n0 0 0\n");
    Write("bright.gpl", "GIMP Palette\n0 0 0\n0 300 0\n");
    // A file that can be read but is wrong gets two lines, the second with the reader's reason. A
    // file that is not there gets a different, single line.
    const struct {
        const char* name;
        const char* file;
        QString message;
    } cases[] = {
        {"no GIMP palette", "notes.gpl",
         Path("notes.gpl") + "을(를) 불러올 수 없습니다: 파일이 손상되었습니다\n"
                             "Palette file is not valid: the first line is not \"GIMP Palette\""},
        {"a value past 255", "bright.gpl",
         Path("bright.gpl") + "을(를) 불러올 수 없습니다: 파일이 손상되었습니다\n"
                              "Palette file is not valid: line 3: a colour value is outside "
                              "0..255"},
        {"a missing file", "missing.gpl", Path("missing.gpl") + " 파일을 불러올 수 없습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TModalDriver user({TModalAnswer::Type(Path(c.file)), TModalAnswer::Close()});
        ASSERT_TRUE(user.Run([&] { Main->M_LoadPalette->trigger(); }));
        EXPECT_EQ(user.Messages(), QStringList{c.message});
        EXPECT_EQ(Main->Palette().Colors(), TPalette::DefaultColors());
        EXPECT_EQ(Main->PaletteStrip->Colors(), TPalette::DefaultColors());
        // SetUp removed the key, so its absence shows that a failed load stores nothing, not even
        // the palette still in use.
        EXPECT_FALSE(EditorSettings().contains(QStringLiteral("Palette")));
    }

    // A save that fails is told and leaves no file.
    const std::map<std::string, std::string> before = Dir.Snapshot();
    {
        // Makes the write step of replacing a file fail as if the disk were full. It holds only as
        // long as this object lives, so the block keeps it to this one save.
        const TReplaceFault full(TReplaceStep::Write, ENOSPC);
        TModalDriver user({TModalAnswer::Type(Path("full.gpl")), TModalAnswer::Close()});
        ASSERT_TRUE(user.Run([&] { Main->M_SavePalette->trigger(); }));
        ASSERT_EQ(user.Messages().size(), 1);
        EXPECT_TRUE(user.Messages()[0].startsWith(
            Path("full.gpl") + "을(를) 저장할 수 없습니다: 디스크가 가득 찼습니다"))
            << user.Messages()[0].toStdString();
    }
    // The snapshot covers the whole folder, so a half-written "full.gpl" or a temporary file left
    // behind would both show.
    EXPECT_EQ(Dir.Snapshot(), before);

    // More colours than the strip holds: the first 28 are taken, and the user is told.
    std::string many = "GIMP Palette\n";
    // The red value counts from 0 to 29, so each colour tells its own place in the file.
    for (int i = 0; i < 30; ++i)
        many += std::to_string(i) + " 0 0\n";
    Write("many.gpl", many);
    TModalDriver user({TModalAnswer::Type(Path("many.gpl")), TModalAnswer::Close()});
    ASSERT_TRUE(user.Run([&] { Main->M_LoadPalette->trigger(); }));
    EXPECT_EQ(user.Messages(),
              QStringList{Path("many.gpl") + ": 색 30개 가운데 처음 28개만 불러왔습니다."});
    ASSERT_EQ(Main->Palette().Colors().size(), 28u);
    // The 28 colours kept have red values 0 to 27, so a last one of 27 shows that the end of the
    // file was cut and not its start.
    EXPECT_EQ(Main->Palette().Colors().back(), RGB(27, 0, 0));
}

// Below the client area, which keeps the layout's size and place, and above the status bar;
// whole with every swatch in the smallest window.
TEST_F(PaletteTest, TheStripStaysWholeBelowTheClientAreaInTheSmallestWindow) {
    EXPECT_EQ(Main->centralWidget()->size(), QSize(607, 380));
    // The client area begins right under the menu bar, so the strip has not pushed it down.
    EXPECT_EQ(Main->centralWidget()->y(), Main->MainMenu->height());
    // The first size leaves the window as it opened. The others ask for far too little in both
    // directions or in one, and Qt holds the window at its minimum there; the 2000 in the other
    // direction checks that the strip also stays in place in a long or wide window.
    for (const QSize asked : {QSize(607, 380), QSize(1, 1), QSize(1, 2000), QSize(2000, 1)}) {
        SCOPED_TRACE(QStringLiteral("resized to %1 x %2")
                         .arg(asked.width())
                         .arg(asked.height())
                         .toStdString());
        if (asked != QSize(607, 380))
            Main->resize(asked);
        // Lets the pending resize and layout events run; the geometry read below could otherwise
        // still be that of the previous size.
        QApplication::processEvents();
        const QRect bar = Main->PaletteBar->geometry();
        EXPECT_TRUE(Main->rect().contains(bar));
        // QRect::bottom() is the last row inside, so bottom() + 1 is the first row below the
        // client area. The bar may start there but no higher, and in the same way it may touch the
        // status bar but not overlap it.
        EXPECT_GE(bar.top(), Main->centralWidget()->geometry().bottom() + 1);
        EXPECT_LE(bar.bottom() + 1, Main->statusBar()->geometry().top());
        const TPaletteStrip* strip = Main->PaletteStrip;
        EXPECT_TRUE(strip->isVisible());
        // The strip's geometry is relative to the bar, so it is compared with a rectangle of the
        // bar's size at the origin, not with the bar's own place in the window.
        EXPECT_TRUE(QRect(QPoint(), bar.size()).contains(strip->geometry()));
        EXPECT_TRUE(Main->PaletteStrip->MenuButton()->isVisible());
        EXPECT_TRUE(strip->rect().contains(strip->MenuButton()->geometry()));
        // Goes over every place of the grid, filled or not, and the loop after it does the same
        // for the recent places, which are all empty in this test.
        for (int i = 0; i < TPaletteStrip::PaletteColumns * TPaletteStrip::Rows; ++i)
            EXPECT_TRUE(strip->rect().contains(strip->SwatchRect({false, i}))) << i;
        for (int i = 0; i < TPaletteStrip::RecentColumns * TPaletteStrip::Rows; ++i)
            EXPECT_TRUE(strip->rect().contains(strip->SwatchRect({true, i}))) << i;
    }
}

} // namespace
