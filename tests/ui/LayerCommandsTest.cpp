// The layer commands through the real window: the buttons below the layer list, the
// "레이어" menu and its keys, dragging a row, renaming in the list; each undone with Ctrl+Z
// and redone with Ctrl+Y, the list following the layers.

#include "FileSession.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {

// Three different colours, so that Order can tell the layers apart by colour alone, whatever their
// names or places.
constexpr TColor Red = RGB(220, 20, 30);
constexpr TColor Green = RGB(20, 200, 40);
constexpr TColor Blue = RGB(30, 40, 210);

// Rows and layers count in opposite directions: row 0 is the top layer, layer 0 the bottom one, so
// the layer of a row is Count() - 1 - row. With three layers, row 0 shows layer 2. The tests use
// both numberings, and mixing them up still works by chance for the middle one.
class LayerCommandsTest : public FileSessionTest {
public:
    // For the cases of a table, which act on the fixture.
    using FileSessionTest::Key;
    using MainWindowTest::Main;
    using MainWindowTest::RowRect;

    TCheckListBox* List() { return Main->LayerListBox; }

    // Top row first. A layer without a name shows as "Layer" and its index, so the same layer
    // reads differently after it moves: the nameless red layer is "Layer0" at the bottom and
    // "Layer2" on top of three.
    QStringList Rows() {
        QStringList rows;
        for (int r = 0; r < List()->Count(); ++r)
            rows << List()->Text(r);
        return rows;
    }

    // Three layers, each with a rectangle of its own colour overlapping the others: layer 0
    // red and without a name, layer 1 green named "초록", layer 2 blue named "파랑"; the
    // given row selected by a click.
    void Arrange(int selectedRow) {
        // The window starts with one layer, so two clicks make three.
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        FillArea(Main->Document.Stack().GetLayer(0)->GetCanvas(), {0, 0, 30, 20}, Red);
        FillArea(Main->Document.Stack().GetLayer(1)->GetCanvas(), {10, 5, 40, 25}, Green);
        FillArea(Main->Document.Stack().GetLayer(2)->GetCanvas(), {20, 10, 50, 30}, Blue);
        Main->Document.Stack().RenameLayer(1, "초록");
        Main->Document.Stack().RenameLayer(2, "파랑");
        // Clicked last, so that the current layer is settled after the adding and renaming.
        ClickRow(selectedRow);
    }

    // The colour of each layer at a point only its own rectangle covers, bottom first.
    std::vector<TColor> Order() {
        // The points are tried red, green, blue, and the first painted one names the layer. A
        // merged layer therefore reports its first colour in that order: blue merged into green
        // gives Green, and all three flattened give Red. A layer painted at none of the points
        // gives clKeyColor.
        std::vector<TColor> order;
        for (int i = 0; i < Main->Document.Stack().Count(); ++i) {
            const std::unique_ptr<TBitmap> bitmapCopy =
                Main->Document.Stack().GetLayer(i)->ToBitmap();
            const TBitmap& bitmap = *bitmapCopy;
            // The rectangles overlap, so each point lies in one alone: (2, 2) is left of green's
            // 10, (38, 6) is right of red's 30 and above blue's 10, and (48, 28) is right of
            // green's 40.
            const TColor red = bitmap.GetPixel(2, 2);
            const TColor green = bitmap.GetPixel(38, 6);
            const TColor blue = bitmap.GetPixel(48, 28);
            order.push_back(red != clKeyColor ? red : green != clKeyColor ? green : blue);
        }
        return order;
    }

    // Clicks action's item in the "레이어" menu, opened as a popup.
    void ClickMenuItem(QAction* action) {
        QMenu* menu = Main->M_Layer;
        menu->popup(Main->mapToGlobal(QPoint(500, 30)));
        // The item's place is asked for once the popup is on screen. The last wait makes sure the
        // menu has closed before the caller goes on. Both are ASSERTs in a helper, which leave the
        // helper but not the test, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    }

    // Text typed into widget key by key, Hangul included, each key carrying its character.
    static void Type(QWidget* widget, const QString& text) {
        // A line edit inserts the text a key event carries, so Key_unknown serves for a Hangul
        // syllable as well as for a Latin letter, and no input method is needed.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }

    // Undo and Redo go through the window's keys rather than the history itself, so the tests also
    // cover the shortcuts and the list's update after them.
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
};

TEST_F(LayerCommandsTest, TheLayerMenuComesAfterEditWithItsKeys) {
    const QList<QAction*> menus = Main->MainMenu->actions();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus[0]->menu(), Main->M_File);
    EXPECT_EQ(menus[1]->menu(), Main->M_Edit);
    EXPECT_EQ(menus[2]->menu(), Main->M_Layer);
    EXPECT_EQ(menus[3]->menu(), Main->M_Picture);
    EXPECT_EQ(Main->M_Layer->title(), "레이어");
    QStringList items;
    for (const QAction* action : Main->M_Layer->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + " " + action->shortcut().toString());
    // The text and the shortcut are joined with a space, so an item without a key ends in one: "새
    // 레이어 ".
    EXPECT_EQ(items, (QStringList{"위로 Ctrl+Shift+Up", "아래로 Ctrl+Shift+Down", "복제 Ctrl+J",
                                  "아래 레이어와 합치기 Ctrl+E",
                                  "보이는 레이어 합치기 Ctrl+Shift+M", "-", "이름 바꾸기 F2", "-",
                                  "새 레이어 ", "레이어 삭제 ", "-", "레이어 속성... "}));
    EXPECT_EQ(Main->FlattenLayersBtn->toolTip(), "보이는 레이어 합치기 (Ctrl+Shift+M)");
    EXPECT_EQ(Main->LayerUpBtn->text(), "위로");
    // Every new button shows its whole caption and lies below the list, beside none of the
    // design's controls.
    for (TSpeedButton* button :
         {Main->LayerUpBtn, Main->LayerDownBtn, Main->DuplicateLayerBtn, Main->MergeDownBtn,
          Main->FlattenLayersBtn, Main->LayerPropertiesBtn}) {
        SCOPED_TRACE(button->text().toStdString());
        // The size hint is the width the caption needs; a wider hint than the button would mean a
        // caption cut short. The next two checks keep the button between the list and the row of
        // the Add button.
        EXPECT_LE(button->sizeHint().width(), button->width());
        EXPECT_GT(button->y(), List()->geometry().bottom());
        EXPECT_LT(button->geometry().bottom(), Main->AddLayerBtn->y());
    }
}

// "새 레이어" and "레이어 삭제", clicked in the menu, do what Add and Del do: a layer on top,
// the selected row's layer gone; each one step of the history.
TEST_F(LayerCommandsTest, NewAndDeleteLayerInTheMenuAreAddAndDel) {
    Arrange(1);
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main->M_NewLayer));
    EXPECT_EQ(Main->Document.Stack().Count(), 4);
    EXPECT_EQ(Rows(), (QStringList{"Layer3", "파랑", "초록", "Layer0"}));
    // (25, 15) lies in all three rectangles, so an empty pixel there shows that the new layer is a
    // blank one and not a copy.
    EXPECT_EQ(Main->Document.Stack().GetLayer(3)->Pixel(25, 15), clKeyColor);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1) << "the current layer stays, as after Add";

    // With four layers, row 1 is layer 2, the blue one. Once it is gone the blank layer moves from
    // index 3 to 2, so its row reads "Layer2", and Order gives clKeyColor for it.
    ClickRow(1);
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main->M_DeleteLayer));
    EXPECT_EQ(Rows(), (QStringList{"Layer2", "초록", "Layer0"}));
    EXPECT_EQ(Order(), (std::vector<TColor>{Red, Green, clKeyColor}));
    // The first undo brings back the deleted layer, the second takes away the new one, so the two
    // commands were two separate steps.
    Undo();
    EXPECT_EQ(Rows(), (QStringList{"Layer3", "파랑", "초록", "Layer0"}));
    Undo();
    EXPECT_EQ(Rows(), (QStringList{"파랑", "초록", "Layer0"}));
}

struct TCommandCase {
    const char* name;
    int selectedRow;
    // Member pointers rather than pointers to the controls: each case runs in a fresh window,
    // whose buttons and actions do not exist yet when the table is built.
    TSpeedButton* TMain::*button;
    QAction* TMain::*item;
    QKeySequence keys;
    std::vector<TColor> order; // bottom first
    // Top row first, the reverse of order above.
    QStringList rows;
    // The row selected after the command, not a layer index.
    int selection;
};

// Each command three ways, each time in a fresh window: its button, its menu item and its
// key; then Ctrl+Z puts back the layers and the list as they were, Ctrl+Y the result.
TEST_F(LayerCommandsTest, ButtonMenuItemAndKeyRunEachCommandAsOneUndoStep) {
    // Moving green up from row 1 gives {Red, Blue, Green} and selects row 0. Moving it down puts
    // it under red, whose row then reads "Layer1". A duplicate lies on top of its original, takes
    // its name and becomes the current layer. A merge keeps the lower layer's name, so blue into
    // green leaves "초록", and flattening leaves the nameless bottom layer.
    const TCommandCase cases[] = {
        {"위로",
         1,
         &TMain::LayerUpBtn,
         &TMain::M_LayerUp,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
         {Red, Blue, Green},
         {"초록", "파랑", "Layer0"},
         0},
        {"아래로",
         1,
         &TMain::LayerDownBtn,
         &TMain::M_LayerDown,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
         {Green, Red, Blue},
         {"파랑", "Layer1", "초록"},
         2},
        {"복제",
         0,
         &TMain::DuplicateLayerBtn,
         &TMain::M_DuplicateLayer,
         QKeySequence(Qt::CTRL | Qt::Key_J),
         {Red, Green, Blue, Blue},
         {"파랑", "파랑", "초록", "Layer0"},
         0},
        {"아래 레이어와 합치기",
         0,
         &TMain::MergeDownBtn,
         &TMain::M_MergeDown,
         QKeySequence(Qt::CTRL | Qt::Key_E),
         {Red, Green},
         {"초록", "Layer0"},
         0},
        {"보이는 레이어 합치기",
         1,
         &TMain::FlattenLayersBtn,
         &TMain::M_FlattenLayers,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
         {Red},
         {"Layer0"},
         0},
    };
    for (const TCommandCase& c : cases) {
        for (const char* way : {"button", "menu item", "key"}) {
            SCOPED_TRACE(std::string(c.name) + " by " + way);
            // A new window for each way, so that no history or selection from the one before helps
            // the command along.
            ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
            Arrange(c.selectedRow);
            const TEditorState before = EditorState(*Main);
            const std::string w = way;
            if (w == "button")
                QTest::mouseClick(Main.get()->*c.button, Qt::LeftButton);
            else if (w == "menu item")
                ASSERT_NO_FATAL_FAILURE(ClickMenuItem(Main.get()->*c.item));
            else
                ASSERT_NO_FATAL_FAILURE(Key(c.keys[0].key(), c.keys[0].keyboardModifiers()));
            EXPECT_EQ(Order(), c.order);
            EXPECT_EQ(Rows(), c.rows);
            EXPECT_EQ(List()->ItemIndex(), c.selection);
            // The list's selection and the stack's current layer are kept apart, so both are
            // checked. After duplicating, row 0 of four layers has to be layer 4 - 1 - 0 = 3.
            EXPECT_EQ(Main->Document.Stack().ItemIndex(),
                      Main->Document.Stack().Count() - 1 - c.selection);
            const TEditorState after = EditorState(*Main);

            ASSERT_NO_FATAL_FAILURE(Undo());
            EXPECT_EQ(EditorState(*Main), before);
            EXPECT_EQ(Rows(), (QStringList{"파랑", "초록", "Layer0"}));
            ASSERT_NO_FATAL_FAILURE(Redo());
            EXPECT_EQ(EditorState(*Main), after);
        }
    }
}

// Merging and flattening show the same picture: only layers changed, not what they show.
TEST_F(LayerCommandsTest, MergeAndFlattenKeepThePictureTheCanvasShows) {
    Arrange(0);
    // Taken before the merge, so both results are compared with the untouched picture and not with
    // one another.
    const std::vector<TColor> shown = PixelsOf(Main->Document.Stack().Composite().Picture());
    QTest::mouseClick(Main->MergeDownBtn, Qt::LeftButton);
    EXPECT_EQ(PixelsOf(Main->Document.Stack().Composite().Picture()), shown);
    QTest::mouseClick(Main->FlattenLayersBtn, Qt::LeftButton);
    ASSERT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(PixelsOf(Main->Document.Stack().Composite().Picture()), shown);
    // (25, 15) lies in all three rectangles and shows blue, the topmost; (15, 7) lies left of blue
    // and shows green over red. (60, 40) lies in none and has to stay empty: flattening adds no
    // background.
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(25, 15), Blue);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(15, 7), Green);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(60, 40), clKeyColor);
}

// Where a command makes no sense its button and item are disabled, and its key does nothing.
TEST_F(LayerCommandsTest, CommandsThatMakeNoSenseAreDisabledAndTheirKeysDoNothing) {
    // In the order up, down, duplicate, merge down, flatten, rename. With a single layer,
    // duplicate and rename are the two that remain enabled.
    const auto enabled = [this] {
        return std::vector<bool>{
            Main->LayerUpBtn->isEnabled(),        Main->LayerDownBtn->isEnabled(),
            Main->DuplicateLayerBtn->isEnabled(), Main->MergeDownBtn->isEnabled(),
            Main->FlattenLayersBtn->isEnabled(),  Main->M_RenameLayer->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false, false, true}))
        << "one layer";
    Arrange(0);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, true, true})) << "top row";
    ClickRow(2);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, false, true, true})) << "bottom row";
    // Hiding the two upper layers leaves one visible, which is nothing to flatten. Row 2 is
    // clicked again so that it is current whatever the clicks on the boxes did to the selection.
    ClickBox(0);
    ClickBox(1);
    ClickRow(2);
    EXPECT_FALSE(Main->FlattenLayersBtn->isEnabled()) << "one visible layer";
    EXPECT_FALSE(Main->M_FlattenLayers->isEnabled());

    const TEditorState before = EditorState(*Main);
    const bool undo = Main->M_Undo->isEnabled();
    // These three are the commands disabled at this point: the bottom row has nothing below it to
    // move under or merge with, and one layer alone is visible. Asking whether undo is enabled,
    // besides comparing the state, shows whether a key left a step behind.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), QKeySequence(Qt::CTRL | Qt::Key_E),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        ASSERT_NO_FATAL_FAILURE(Key(keys[0].key(), keys[0].keyboardModifiers()));
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(Main->M_Undo->isEnabled(), undo);
    }
}

TEST_F(LayerCommandsTest, DraggingARowMovesItsLayerThere) {
    Arrange(2);
    const TEditorState before = EditorState(*Main);
    // The list is a scrolling view, and its mouse events go to the viewport, whose coordinates
    // RowRect is used with here.
    QWidget* rows = List()->viewport();
    Mouse.Press(rows, RowRect(2).center());
    // The pointer passes over row 1 on its way, so the test also shows that the layer lands where
    // the button is released and not at the first row crossed.
    Mouse.Move(rows, RowRect(1).center());
    Mouse.Move(rows, RowRect(0).center());
    Mouse.Release(rows, RowRect(0).center());
    // Red goes from the bottom to the top and the other two move down by one. Being nameless, it
    // now reads "Layer2".
    EXPECT_EQ(Order(), (std::vector<TColor>{Green, Blue, Red}));
    EXPECT_EQ(Rows(), (QStringList{"Layer2", "파랑", "초록"}));
    EXPECT_EQ(List()->ItemIndex(), 0) << "the dragged layer stays selected and current";
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(List()->Checked(r)) << "no box toggled on the way";

    ASSERT_NO_FATAL_FAILURE(Undo());
    EXPECT_EQ(EditorState(*Main), before);
}

TEST_F(LayerCommandsTest, AShortPressMovesNothingAndADragOntoItselfNeither) {
    Arrange(0);
    const std::size_t steps = Main->Document.Stack().History().Count();
    QWidget* rows = List()->viewport();
    const QPoint at = RowRect(1).center();
    Mouse.Press(rows, at);
    // A pixel in each direction is the small slip of a normal click and must not count as a drag.
    Mouse.Move(rows, at + QPoint(1, 1));
    Mouse.Release(rows, at + QPoint(1, 1));
    Mouse.Press(rows, at);
    // This one is a real drag that goes up to row 0 and comes back. Released where it started, it
    // changes nothing, so the row at the release counts and not the furthest one reached.
    Mouse.Move(rows, RowRect(0).center());
    Mouse.Move(rows, at + QPoint(0, 2));
    Mouse.Release(rows, at + QPoint(0, 2));
    EXPECT_EQ(Order(), (std::vector<TColor>{Red, Green, Blue}));
    // The press still selects: Arrange chose row 0, and row 1 is current now.
    EXPECT_EQ(List()->ItemIndex(), 1);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1);
    // A move onto the same place must not leave an empty step in the history, which would make one
    // Ctrl+Z appear to do nothing.
    EXPECT_EQ(Main->Document.Stack().History().Count(), steps);
}

struct TRenameCase {
    const char* name;
    // Takes the fixture as an argument, so the cases' lambdas need no capture; the fixture's using
    // declarations make the members they call public.
    std::function<void(LayerCommandsTest&)> open;
    QString typed;
    Qt::Key end;
    QStringList rows;
    // The name the layer stores, which differs from the row's text when it is empty: the row then
    // shows "Layer1".
    std::string layerName;
};

TEST_F(LayerCommandsTest, RenamingInTheListIsOneStepAndEscapeCancels) {
    // The second case types "  Sky 1 " and expects "Sky 1" in both the row and the layer, so the
    // spaces at the ends are cut off and the one inside is kept.
    const TRenameCase cases[] = {
        {"F2, then Enter",
         [](LayerCommandsTest& t) { t.Key(Qt::Key_F2); },
         "하늘",
         Qt::Key_Return,
         {"파랑", "하늘", "Layer0"},
         "하늘"},
        {"double-click, then Enter",
         [](LayerCommandsTest& t) {
             QTest::mouseDClick(t.List()->viewport(), Qt::LeftButton, {}, t.RowRect(1).center());
         },
         "  Sky 1 ",
         Qt::Key_Enter,
         {"파랑", "Sky 1", "Layer0"},
         "Sky 1"},
        {"the menu item, an empty name: the row shows the index again",
         [](LayerCommandsTest& t) { t.ClickMenuItem(t.Main->M_RenameLayer); },
         "",
         Qt::Key_Return,
         {"파랑", "Layer1", "Layer0"},
         ""},
    };
    for (const TRenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        Arrange(1);
        const TEditorState before = EditorState(*Main);
        c.open(*this);
        // Asked for after the editing has begun, and again for every window, since a fresh window
        // brings its own list.
        QLineEdit* editor = List()->Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), "초록");
        // The old name opens selected as a whole, which is why the single Backspace below clears
        // it. The empty-name case depends on that: it types nothing more before Enter.
        EXPECT_EQ(editor->selectedText(), "초록");
        EXPECT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Backspace);
        Type(editor, c.typed);
        QTest::keyClick(editor, c.end);
        EXPECT_FALSE(editor->isVisible());
        // The focus has to return to the list, or the keys that follow would go to a hidden
        // editor.
        EXPECT_EQ(QApplication::focusWidget(), List());
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Main->Document.Stack().GetLayer(1)->Name(), c.layerName);
        EXPECT_EQ(List()->ItemIndex(), 1);

        ASSERT_NO_FATAL_FAILURE(Undo());
        EXPECT_EQ(EditorState(*Main), before);
        EXPECT_EQ(Main->Document.Stack().GetLayer(1)->Name(), "초록");
    }
}

TEST_F(LayerCommandsTest, EscapeAndAnUnchangedTextLeaveTheLayerAsItWas) {
    Arrange(2);
    const std::size_t steps = Main->Document.Stack().History().Count();
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
    QLineEdit* editor = List()->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    // A nameless layer opens with the text its row shows, not with an empty field. That makes the
    // unchanged confirmation further down a case of its own.
    EXPECT_EQ(editor->text(), "Layer0");
    Type(editor, "바탕");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); // the editor's own undo
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Rows(), (QStringList{"파랑", "초록", "Layer0"}))
        << "Ctrl+Z in the editor undid no step of the picture";

    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
    QTest::keyClick(List()->Editor(), Qt::Key_Return);
    // Storing the shown text would turn "Layer0" into a real name, which would stay when the layer
    // moved to another index. The unchanged step count shows that neither the cancelled nor the
    // unchanged edit entered the history.
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Name(), "") << "Layer0 confirmed as it opened";
    EXPECT_EQ(Main->Document.Stack().History().Count(), steps);
}

// A floating piece goes down onto the current layer before a command, as one step of its own.
TEST_F(LayerCommandsTest, AFloatingPieceIsDroppedBeforeACommand) {
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    // Row 1 of two is layer 0, so the piece belongs to the bottom layer.
    ClickRow(1);
    ASSERT_NO_FATAL_FAILURE(ImportPiece(6, 4, Green));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_J, Qt::ControlModifier));
    EXPECT_EQ(Main->FloatPart, nullptr);
    ASSERT_EQ(Main->Document.Stack().Count(), 3);
    // Ctrl+J first drops the piece onto layer 0 and then copies that layer, so (3, 2), inside the
    // 6 by 4 piece, is green in both layer 0 and its copy, layer 1, which becomes current.
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1);
    for (int i : {0, 1})
        EXPECT_EQ(Main->Document.Stack().GetLayer(i)->Pixel(3, 2), Green) << i;
    // The first undo removes the copy and leaves the dropped piece; the second removes the piece
    // as well.
    ASSERT_NO_FATAL_FAILURE(Undo());
    EXPECT_EQ(Main->Document.Stack().Count(), 2);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(3, 2), Green) << "the drop stays";
    ASSERT_NO_FATAL_FAILURE(Undo());
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Pixel(3, 2), clKeyColor);
}

TEST_F(LayerCommandsTest, NothingHappensWhileAGestureIsUnderWay) {
    Arrange(0);
    const TEditorState before = EditorState(*Main);
    QTest::mouseClick(Main->PenBtn, Qt::LeftButton);
    // Pressed without a release, so the stroke stays open while the buttons are tried. The button
    // for moving up is not among them: with the top row selected it is disabled anyway.
    Mouse.Press(Main->LayerList, {60, 60});
    ASSERT_TRUE(Main->Drawing);
    for (TSpeedButton* button :
         {Main->LayerDownBtn, Main->DuplicateLayerBtn, Main->MergeDownBtn, Main->FlattenLayersBtn})
        QTest::mouseClick(button, Qt::LeftButton);
    Main->M_RenameLayer->trigger();
    // -1 means that no row is being edited.
    EXPECT_EQ(List()->EditedRow(), -1);
    Mouse.Release(Main->LayerList, {60, 60});
    EXPECT_EQ(Main->Document.Stack().Count(), 3);
    // The rows are compared and not the whole state, because the pen stroke itself changes the
    // picture.
    EXPECT_EQ(Rows(), before.Rows);
}

// Names are not part of the layer file: a renamed stack writes the bytes it wrote before.
TEST_F(LayerCommandsTest, ALayerFileSavedAfterRenamingHasTheSameBytes) {
    Arrange(1);
    // The two names Arrange gave are taken away, so the first file is written from a stack without
    // names; layer 0 had none to begin with.
    Main->Document.Stack().RenameLayer(1, "");
    Main->Document.Stack().RenameLayer(2, "");
    TModalDriver first({TModalAnswer::Type(Path("plain.ilf"))});
    ASSERT_TRUE(first.Run([this] { CtrlShiftS(); }));
    // Arrange selected row 1, so F2 renames the middle layer. The check of the rows below makes
    // sure the name really took hold, since otherwise equal files would prove nothing.
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
    Type(List()->Editor(), "이름");
    QTest::keyClick(List()->Editor(), Qt::Key_Return);
    ASSERT_EQ(Rows(), (QStringList{"Layer2", "이름", "Layer0"}));
    TModalDriver second({TModalAnswer::Type(Path("named.ilf"))});
    ASSERT_TRUE(second.Run([this] { CtrlShiftS(); }));
    EXPECT_EQ(Bytes("named.ilf"), Bytes("plain.ilf"));
    // Compared with the bytes expected for the current layers too, as two files that were wrong in
    // the same way would still equal one another.
    EXPECT_EQ(Bytes("named.ilf"), LayerFileOfNow());
}

} // namespace
