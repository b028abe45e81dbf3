// The layer panel: the list mirrors the stack after every panel action.

#include "WidgetDriver.h"
#include "document/LayerStackFile.h"

#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"

#include "platform/LayerFile.h"
#include "platform/Stream.h"
#include "views/ImageLayerList.h"

#include <QApplication>
#include <QTest>
#include <set>

namespace {

// Tests here depend on one rule: the list shows the top layer first, so with n layers, row r
// stands for layer n - 1 - r. Of three layers, row 0 is Layer2 and row 2 is Layer0. Row texts come
// from the position in the stack, so they cannot tell which layer object is shown.
class LayerPanelTest : public MainWindowTest {
protected:
    TCheckListBox* List() { return Main->LayerListBox; }

    QStringList Rows() {
        QStringList rows;
        for (int r = 0; r < List()->Count(); ++r)
            rows << List()->Text(r);
        return rows;
    }

    // Brings the stack to n layers with the given row selected as a user would; -1 leaves
    // the current index one past the top (as after deleting the current top layer), so
    // that no row is selected.
    void Arrange(int layers, int selectedRow) {
        // For -1 one extra layer is made and then deleted while it is current. With layers = 3,
        // index 3 is selected and removed, which leaves three layers and an index of 3. Layers are
        // only ever added here, so the stack must not hold more than wanted beforehand.
        const int wanted = selectedRow < 0 ? layers + 1 : layers;
        while (Main->Document.Stack().Count() < wanted)
            QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        if (selectedRow >= 0) {
            ClickRow(selectedRow);
            return;
        }
        Main->Document.Stack().SetItemIndex(layers);
        Main->Document.Stack().DeleteLayer(layers);
        // The stack was changed directly and not through a button, so the list has to be told;
        // until then it would still show the deleted row.
        Main->UpdateLayerList();
    }
};

TEST_F(LayerPanelTest, StartsWithOneTickedSelectedRowAndDelDisabled) {
    EXPECT_EQ(Rows(), QStringList{"Layer0"});
    EXPECT_TRUE(List()->Checked(0));
    EXPECT_EQ(List()->ItemIndex(), 0);
    EXPECT_FALSE(Main->DelLayerBtn->isEnabled());
}

struct PanelCase {
    const char* name;
    int layers;
    int selectedRow;
    // A function instead of a button pointer, because each case opens a new window and the table
    // is built before that. The test also compares it with Ins to recognise the insert cases.
    QWidget* (*button)(TMain&);
    QStringList rows;
    int selection;
    int itemIndex;
    bool delEnabled;
};

QWidget* Add(TMain& m) {
    return m.AddLayerBtn;
}
QWidget* Ins(TMain& m) {
    return m.InsLayerBtn;
}
QWidget* Del(TMain& m) {
    return m.DelLayerBtn;
}

TEST_F(LayerPanelTest, ButtonsKeepTheListInStepWithTheStack) {
    // The two expected positions obey selection = rows - 1 - itemIndex. Deleting the middle of
    // three leaves index 1, now the top of two layers, so row 0. With no row selected, index 3
    // gives 3 - 1 - 3 = -1, and Ins and Del both have to change nothing.
    const std::vector<PanelCase> cases = {
        {"Add on one layer", 1, 0, Add, {"Layer1", "Layer0"}, 1, 0, true},
        {"Del on the middle row", 3, 1, Del, {"Layer1", "Layer0"}, 0, 1, true},
        {"Del on the top row makes the new top current",
         3,
         0,
         Del,
         {"Layer1", "Layer0"},
         0,
         1,
         true},
        {"Del on the bottom row", 3, 2, Del, {"Layer1", "Layer0"}, 1, 0, true},
        {"Ins above the top row", 3, 0, Ins, {"Layer3", "Layer2", "Layer1", "Layer0"}, 1, 2, true},
        {"Ins above the middle row",
         3,
         1,
         Ins,
         {"Layer3", "Layer2", "Layer1", "Layer0"},
         2,
         1,
         true},
        {"Ins above the bottom row",
         3,
         2,
         Ins,
         {"Layer3", "Layer2", "Layer1", "Layer0"},
         3,
         0,
         true},
        {"Ins with no row selected", 3, -1, Ins, {"Layer2", "Layer1", "Layer0"}, -1, 3, true},
        {"Del with no row selected", 3, -1, Del, {"Layer2", "Layer1", "Layer0"}, -1, 3, true},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        Arrange(c.layers, c.selectedRow);
        // Fetched before the click, because the click may change the index. It is null when no row
        // is selected, and the identity check below is then skipped.
        TImageLayer* selectedLayer =
            Main->Document.Stack().GetLayer(Main->Document.Stack().ItemIndex());
        QTest::mouseClick(c.button(*Main), Qt::LeftButton);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(List()->ItemIndex(), c.selection);
        EXPECT_EQ(Main->Document.Stack().ItemIndex(), c.itemIndex);
        EXPECT_EQ(Main->DelLayerBtn->isEnabled(), c.delEnabled);
        for (int r = 0; r < List()->Count(); ++r)
            EXPECT_TRUE(List()->Checked(r));
        // Inserting puts the new layer above the current one, whose index therefore stays the
        // same. Comparing pointers is needed because the rows are renumbered and would read the
        // same if the new layer had gone below.
        if (c.button == Ins && selectedLayer) {
            EXPECT_EQ(Main->Document.Stack().GetLayer(Main->Document.Stack().ItemIndex()),
                      selectedLayer)
                << "the current layer stays the same layer";
        }
    }
}

TEST_F(LayerPanelTest, AddStillAddsToAnEmptyStack) {
    // Clear leaves the current index at 0, which names nothing while the stack is empty. The next
    // added layer gets exactly that index and so is selected at once.
    Main->Document.Stack().Clear();
    Main->UpdateLayerList();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(List()->ItemIndex(), -1);
    EXPECT_FALSE(Main->DelLayerBtn->isEnabled());
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{"Layer0"});
    EXPECT_EQ(List()->ItemIndex(), 0) << "index 0 names the new layer";
}

TEST_F(LayerPanelTest, UntickingARowHidesItsLayerOnTheCanvasAtOnce) {
    TTileCanvas& canvas = Main->Document.Stack().GetLayer(0)->GetCanvas();
    canvas.Brush.SetColor(RGB(0, 200, 0));
    canvas.FillRect({0, 0, 10, 10});
    // The composite is requested anew for each check, with no UpdateLayerList in between, so the
    // click alone must make the change visible. Where nothing covers it, the canvas shows silver,
    // unlike the white of the exported picture.
    EXPECT_EQ(Main->Document.Stack().Composite().Canvas().Pixels(5, 5), RGB(0, 200, 0));
    ClickBox(0);
    EXPECT_FALSE(List()->Checked(0));
    EXPECT_FALSE(Main->Document.Stack().GetLayer(0)->Visible());
    EXPECT_EQ(Main->Document.Stack().Composite().Canvas().Pixels(5, 5), clSilver);
    ClickBox(0);
    EXPECT_TRUE(Main->Document.Stack().GetLayer(0)->Visible());
    EXPECT_EQ(Main->Document.Stack().Composite().Canvas().Pixels(5, 5), RGB(0, 200, 0));
}

TEST_F(LayerPanelTest, ArrowsMoveTheCurrentLayerAndSpaceTogglesTheSelectedRow) {
    // Row 2 of three is layer 0, so moving up the list raises the index: row 1 is layer 1, row 0
    // is layer 2. Space must then hide layer 2 and leave layer 1, passed on the way, visible.
    Arrange(3, 2);
    List()->setFocus();
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 0);
    QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(List()->ItemIndex(), 1);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1);
    QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 2);
    QTest::keyClick(List(), Qt::Key_Space);
    EXPECT_FALSE(List()->Checked(0));
    EXPECT_FALSE(Main->Document.Stack().GetLayer(2)->Visible());
    EXPECT_TRUE(Main->Document.Stack().GetLayer(1)->Visible());
}

TEST_F(LayerPanelTest, ClickOnTheBoxOfAnUnselectedRowSelectsAndTogglesIt) {
    Arrange(3, 0);
    // Row 0, layer 2, was selected before. One click on the box of row 2 has to both make layer 0
    // current and hide it, without touching layer 2.
    ClickBox(2);
    EXPECT_EQ(List()->ItemIndex(), 2);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 0);
    EXPECT_FALSE(Main->Document.Stack().GetLayer(0)->Visible());
    EXPECT_TRUE(Main->Document.Stack().GetLayer(2)->Visible());
}

TEST_F(LayerPanelTest, OnlyALeftClickOnARowChangesTheSelection) {
    Arrange(3, 1);
    const struct {
        const char* name;
        std::function<void()> click;
    } cases[] = {
        {"Ctrl+click on the selected row",
         [&] {
             // In a Qt item view, Ctrl+click can deselect the selected row, which would leave the
             // panel without a selection.
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               RowRect(1).center());
         }},
        {"click below the last row",
         [&] {
             // The point is 40 pixels below the middle of the last row, which lies outside that
             // row as long as rows are less than 80 pixels high.
             QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                               RowRect(2).center() + QPoint(0, 40));
         }},
        {"right click on another row",
         [&] { QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, RowRect(0).center()); }},
    };
    // The cases share one window, so each relies on the previous one having left row 1 selected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.click();
        EXPECT_EQ(List()->ItemIndex(), 1);
        EXPECT_EQ(Main->Document.Stack().ItemIndex(), 1);
    }
}

TEST_F(LayerPanelTest, TheListHasTheFocusAtStartSoSpaceTogglesLayer0) {
    Main->activateWindow();
    // QApplication::focusWidget gives a widget only while a window of the program is active, so
    // the test waits up to 60 seconds for that before it looks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get(), 60000));
    EXPECT_EQ(QApplication::focusWidget(), List());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(Main->Document.Stack().GetLayer(0)->Visible());
}

TEST_F(LayerPanelTest, ARowWithoutALayerIsSkipped) {
    Arrange(2, 0);
    // With one layer left, row 0 now stands for layer 0 and row 1 would stand for layer -1. A
    // click on row 1 must therefore find no layer and change nothing, even though that row still
    // reads Layer0.
    Main->Document.Stack().DeleteLayer(1); // the list still shows two rows for one layer
    ClickBox(1);
    EXPECT_TRUE(Main->Document.Stack().GetLayer(0)->Visible())
        << "layer 0 follows row 0, still ticked";
    ClickBox(0);
    EXPECT_FALSE(Main->Document.Stack().GetLayer(0)->Visible());
}

// A load rebuilds the list in one pass that costs each row the same: every new row is made
// whole before it joins the list and surplus rows just go, so the list's model reports each
// row coming or going once and a change of data only for the one row that stays.
TEST_F(LayerPanelTest, ALoadMakesOrRemovesEachRowOnceWithoutPerRowNotifications) {
    struct TSignals {
        int Inserted = 0;
        int Removed = 0;
        std::set<int> ChangedRows;
        bool InvalidChange = false;
    };
    TSignals seen;
    QAbstractItemModel* model = List()->model();
    // The model reports a range with both ends included, hence the + 1. Counting rows and not
    // signals lets one signal cover many rows.
    QObject::connect(
        model, &QAbstractItemModel::rowsInserted,
        [&seen](const QModelIndex&, int first, int last) { seen.Inserted += last - first + 1; });
    QObject::connect(
        model, &QAbstractItemModel::rowsRemoved,
        [&seen](const QModelIndex&, int first, int last) { seen.Removed += last - first + 1; });
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&seen](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // An invalid index has row -1, so it is noted separately instead of being
                         // entered as a changed row.
                         if (!topLeft.isValid() || !bottomRight.isValid())
                             seen.InvalidChange = true;
                         else
                             for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                                 seen.ChangedRows.insert(r);
                     });
    const auto load = [](int layers) {
        TBitmap pixel;
        pixel.SetSize(1, 1);
        // The sources share one bitmap, which must outlive the write. Odd layers are hidden, so
        // the expected ticks alternate and a row that got its neighbour's state is noticed.
        std::vector<TLayerSource> sources(std::size_t(layers), TLayerSource{1, &pixel});
        for (std::size_t i = 1; i < sources.size(); i += 2)
            sources[i].Visible = 0;
        TMemoryStream stream;
        WriteLayerFile(stream, sources);
        stream.SetPosition(0);
        // UpdateLayerList is not called afterwards: the list has to follow the load by itself.
        LoadFromStream(Main->Document.Stack(), stream);
    };
    constexpr int Layers = 64;
    struct TStep {
        const char* name;
        int layers;
        int inserted, removed;
    } steps[] = {{"from one row to many", Layers, Layers - 1, 0},
                 {"from many rows to one", 1, 0, Layers - 1}};
    // The steps build on each other: the second starts from the 64 rows the first one left. One
    // row stays each time, so 63 come and then 63 go.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Assigning resets the counters in place, so the connected lambdas, which hold a reference
        // to seen, go on counting into it.
        seen = {};
        load(step.layers);
        EXPECT_EQ(seen.Inserted, step.inserted);
        EXPECT_EQ(seen.Removed, step.removed);
        EXPECT_FALSE(seen.InvalidChange);
        // The top row shows another layer now; its check mark stays ticked.
        EXPECT_EQ(seen.ChangedRows, std::set<int>{0});
        ASSERT_EQ(List()->Count(), step.layers);
        // With 64 layers, row 0 shows Layer63, which is odd and so unticked, and row 63 shows
        // Layer0, ticked. After the second step the only row is Layer0.
        for (int r = 0; r < step.layers; ++r) {
            const int layer = step.layers - 1 - r;
            EXPECT_EQ(List()->Text(r), QStringLiteral("Layer%1").arg(layer));
            EXPECT_EQ(List()->Checked(r), layer % 2 == 0) << r;
        }
        EXPECT_EQ(List()->ItemIndex(), step.layers - 1 - Main->Document.Stack().ItemIndex());
    }
}

} // namespace
