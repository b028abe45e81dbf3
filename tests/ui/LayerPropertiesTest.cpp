// A layer's properties through the real window: "레이어 속성..." in the 레이어 menu and the
// button under the list open a dialog of the current layer's name, opacity and blend mode;
// OK is one step of the history, Cancel and an OK that changes nothing leave the picture and
// the history alone. The list shows a layer's opacity and mode after its name where they are
// not 100 % and normal, and its editor still edits the bare name.

#include "FileSession.h"

#include "document/LayerStack.h"

#include <QLineEdit>
#include <QMenu>

namespace {

constexpr TColor Rust = RGB(200, 100, 50);
// Where both layers cover.
constexpr QPoint Inside(5, 5);

class LayerPropertiesTest : public FileSessionTest {
protected:
    // Layer 0 rust, layer 1 (current, the top row) white over it, neither with a name.
    void Arrange() {
        QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
        FillArea(Stack().GetLayer(0)->GetCanvas(), {0, 0, 40, 30}, Rust);
        FillArea(Stack().GetLayer(1)->GetCanvas(), {0, 0, 40, 30}, clWhite);
        ClickRow(0);
        ASSERT_EQ(Stack().ItemIndex(), 1);
    }

    static TLayerStack& Stack() { return Main->Document.Stack(); }

    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < Main->LayerListBox->Count(); ++r)
            rows << Main->LayerListBox->Text(r);
        return rows;
    }

    // Whether the view comes to show colour where both layers cover.
    static bool Shows(TColor colour) {
        return QTest::qWaitFor(
            [colour] {
                return ScreenPicture(Main->LayerList)->GetPixel(At(Inside).x(), At(Inside).y()) ==
                       colour;
            },
            60000);
    }

    // Clicks action's item in the "레이어" menu, opened as a popup.
    static void ClickMenuItem(QAction* action) {
        QMenu* menu = Main->M_Layer;
        menu->popup(Main->mapToGlobal(QPoint(500, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    }

    struct TLook {
        std::string Name;
        int Opacity;
        TBlendMode Mode;
        friend bool operator==(const TLook&, const TLook&) = default;
    };
    static TLook LookOf(int index) {
        const TImageLayer& layer = *Stack().GetLayer(index);
        return {layer.Name(), layer.Opacity(), layer.Mode()};
    }
};

} // namespace

// Opacity and mode set in the dialog change the picture as one step; Ctrl+Z takes all of it
// back. White multiplied over rust leaves rust at any opacity; at 0 % white shows nowhere.
TEST_F(LayerPropertiesTest, TheDialogSetsNameOpacityAndModeAsOneStep) {
    struct Case {
        const char* name;
        std::function<void()> open;
        QStringList typed;
        TLook look;
        QString row;
    };
    const Case cases[] = {
        {"the menu item, multiply at half opacity",
         [] { ClickMenuItem(Main->M_LayerProperties); },
         {"Sky", "50", "곱하기"},
         {"Sky", 128, TBlendMode::Multiply},
         "Sky (50%, 곱하기)"},
        {"the button under the list, the name left as shown",
         [] { QTest::mouseClick(Main->LayerPropertiesBtn, Qt::LeftButton); },
         {"Layer1", "0", "보통"},
         {"", 0, TBlendMode::Normal},
         "Layer1 (0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange());
        ASSERT_TRUE(Shows(clWhite));

        TModalDriver user({TModalAnswer::Fill(c.typed)});
        ASSERT_TRUE(user.Run(c.open));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Title, "레이어 속성");
        EXPECT_EQ(LookOf(1), c.look);
        EXPECT_EQ(LookOf(0), (TLook{"", 255, TBlendMode::Normal}));
        EXPECT_EQ(Rows(), (QStringList{c.row, "Layer0"}));
        EXPECT_TRUE(Shows(Rust));

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(LookOf(1), (TLook{"", 255, TBlendMode::Normal}));
        EXPECT_EQ(Rows(), (QStringList{"Layer1", "Layer0"}));
        EXPECT_TRUE(Shows(clWhite));
        EXPECT_EQ(Stack().Count(), 2) << "one step: the layer added before stays";
    }
}

// Cancel, and OK on what the dialog opened with, add no step and change nothing. A layer's
// opacity that its percent does not give back exactly (129 shows as 51 %) stays as it was.
TEST_F(LayerPropertiesTest, CancelAndAnUnchangedOkChangeNothing) {
    const std::pair<const char*, TModalAnswer> answers[] = {
        {"cancelled", TModalAnswer::Dismiss()},
        {"OK as opened", TModalAnswer::Fill({"Layer1", "51", "스크린"})},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(Arrange());
        ASSERT_TRUE(Stack().SetLayerProperties(1, "", 129, TBlendMode::Screen));
        const TEditorState before = EditorState(*Main);
        ASSERT_EQ(Rows(), (QStringList{"Layer1 (51%, 스크린)", "Layer0"}));

        TModalDriver user({answer});
        ASSERT_TRUE(user.Run([] { ClickMenuItem(Main->M_LayerProperties); }));
        EXPECT_EQ(LookOf(1), (TLook{"", 129, TBlendMode::Screen}));
        EXPECT_EQ(EditorState(*Main), before);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(LookOf(1), (TLook{"", 255, TBlendMode::Normal})) << "the step before";
        EXPECT_EQ(Stack().Count(), 2);
    }
}

// The rows of plain layers are their names alone, as ever; the others add the opacity and
// the mode. The editor opens on the bare name, and the name typed keeps the layer's look.
TEST_F(LayerPropertiesTest, TheListShowsALayersLookAndRenamesItsBareName) {
    struct Case {
        int opacity;
        TBlendMode mode;
        QString row;
    };
    const Case cases[] = {
        {255, TBlendMode::Normal, "Layer1"},
        {128, TBlendMode::Normal, "Layer1 (50%)"},
        {255, TBlendMode::Plus, "Layer1 (더하기)"},
        {1, TBlendMode::ColorDodge, "Layer1 (0%, 색상 닷지)"},
    };
    ASSERT_NO_FATAL_FAILURE(Arrange());
    EXPECT_TRUE(Main->M_LayerProperties->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        Stack().SetLayerProperties(1, "", c.opacity, c.mode);
        EXPECT_EQ(Rows(), (QStringList{c.row, "Layer0"}));
    }

    Key(Qt::Key_F2);
    QLineEdit* editor = Main->LayerListBox->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Layer1");
    editor->selectAll();
    QTest::keyClicks(editor, "Sky");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(LookOf(1), (TLook{"Sky", 1, TBlendMode::ColorDodge}));
    EXPECT_EQ(Rows(), (QStringList{"Sky (0%, 색상 닷지)", "Layer0"}));
}
