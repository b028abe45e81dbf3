// The window at start, its layout under resizing, the shortcuts and the error box.

#include "WidgetDriver.h"

#include "controls/TApplication.h"
#include "controls/TBevel.h"
#include "controls/TCheckListBox.h"
#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "platform/Errors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

TEST_F(MainWindowTest, StartState) {
    EXPECT_EQ(Main->windowTitle(), "Tessaro");
    EXPECT_EQ(Main->centralWidget()->size(), QSize(607, 380));
    ASSERT_NE(Main->LayerList, nullptr);
    EXPECT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_EQ(Main->Document.Stack().ItemIndex(), 0);
    EXPECT_EQ(Main->LayerList->size(), QSize(406, 363)) << "fills the canvas panel";
    // The layer starts as wide as the view that shows it, with no size of its own yet.
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Width(), 406);
    EXPECT_EQ(Main->ToolType, tkRectSelect);
    EXPECT_TRUE(Main->RectSelectBtn->isChecked());
    EXPECT_EQ(Main->CurrentColor, clBlack);
    EXPECT_EQ(Main->ColorPanel->Color(), clBlack);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_FALSE(Main->Drawing);
    EXPECT_FALSE(Main->AutoCutCheckBox->isChecked());
    EXPECT_TRUE(Main->RscDir.endsWith("/Rsc/"));
    EXPECT_TRUE(Main->RscDir.startsWith(Main->AppDir));
}

TEST_F(MainWindowTest, ToolButtonsFormOneRadioGroupWithTheirTags) {
    const std::vector<std::pair<TSpeedButton*, QString>> buttons = {
        {Main->RectSelectBtn, "사각영역"},
        {Main->SpeedButton6, "비정형영역"},
        {Main->PenBtn, "펜"},
        {Main->SpeedButton2, "붓"},
        {Main->FillBtn, "채우기"},
        {Main->SpeedButton3, "네모"},
        {Main->SpeedButton4, "동그라미"},
        {Main->SpeedButton5, "직선"},
        {Main->SpeedButton7, "지우개"},
        {Main->SpeedButton1, "스포이트"}};
    // The position in the list is the expected Tag, so the order of the list above matters: the
    // pen, third in it, must carry Tag 2.
    for (int tag = 0; tag < int(buttons.size()); ++tag) {
        TSpeedButton* button = buttons[std::size_t(tag)].first;
        SCOPED_TRACE(buttons[std::size_t(tag)].second.toStdString());
        EXPECT_EQ(button->text(), buttons[std::size_t(tag)].second);
        EXPECT_EQ(button->Tag, tag);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked()) << "clicking the button that is down keeps it down";
        // Checks the other nine after each click, so a button left out of the exclusive group
        // shows up as a second one that stays down.
        for (const auto& other : buttons) {
            if (other.first != button) {
                EXPECT_FALSE(other.first->isChecked());
            }
        }
    }
}

TEST_F(MainWindowTest, GrowingTheWindowFollowsTheAnchors) {
    const auto geometry = [](QWidget* w) { return w->geometry(); };
    // The rectangles are taken before the resize and serve as the base for the shifts expected
    // below.
    const QRect tool = geometry(Main->PenBtn);
    const QRect swatch = geometry(Main->ColorPanel);
    const QRect screen = geometry(Main->ScreenPanel);
    const QRect list = geometry(Main->LayerListBox);
    const QRect label = geometry(Main->Label3);
    const QRect del = geometry(Main->DelLayerBtn);
    const QRect bevel1 = geometry(Main->Bevel1);

    // Both sides grow by 100, so a change tells the anchors: a control that moves by 100 is held
    // to the far edge, one that grows by 100 is held to both edges, and one that stays is held to
    // the near edge.
    Main->resize(Main->width() + 100, Main->height() + 100);
    // Delivers the resize and layout events still queued, since the geometry is read right after.
    QApplication::processEvents();

    EXPECT_EQ(geometry(Main->PenBtn), tool);
    EXPECT_EQ(geometry(Main->ColorPanel), swatch.translated(0, 100));
    EXPECT_EQ(geometry(Main->ScreenPanel), screen.adjusted(0, 0, 100, 100));
    // Held to the right, the top and the bottom: the list moves 100 to the right and grows 100 in
    // height, but keeps its width.
    EXPECT_EQ(geometry(Main->LayerListBox), list.translated(100, 0).adjusted(0, 0, 0, 100));
    EXPECT_EQ(geometry(Main->Label3), label.translated(100, 0));
    EXPECT_EQ(geometry(Main->DelLayerBtn), del.translated(100, 100));
    EXPECT_EQ(geometry(Main->Bevel1), bevel1.adjusted(0, 0, 0, 100));
    // The view was 406 by 363 at the start. The layer and the work layer must follow it to 506 and
    // 463, or drawing in the new area would have no pixels to land on.
    EXPECT_EQ(Main->LayerList->size(), QSize(506, 463));
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Width(), 506);
    EXPECT_EQ(Main->Document.Stack().WorkLayer().Height(), 463);
}

TEST_F(MainWindowTest, ShortcutsReachTheFileCommandsWhileTheListHasTheFocus) {
    const struct {
        // A pointer to member, not a QAction*, because each round opens a fresh window and an
        // action taken from the one before would no longer exist.
        QAction* TMain::*action;
        QKeySequence keys;
    } cases[] = {{&TMain::M_Load, QKeySequence(Qt::Key_F3)},
                 {&TMain::M_Save, QKeySequence(Qt::CTRL | Qt::Key_S)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toString().toStdString());
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow()); // active with the list focused
        Main->activateWindow();
        // Qt matches a window's shortcuts only while that window is active, so the keys must wait
        // for the activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get(), 60000));
        Main->LayerListBox->setFocus();
        // Watches the action itself as well as the dialog. Qt does not trigger an action whose key
        // sequence is ambiguous, so a count of 1 also shows that no other shortcut claims the same
        // keys.
        QSignalSpy spy(Main.get()->*c.action, &QAction::triggered);
        // The command's dialog opens and is cancelled.
        TModalDriver user({TModalAnswer::Dismiss()});
        EXPECT_TRUE(user.Run([&] { QTest::keySequence(Main->LayerListBox, c.keys); }));
        EXPECT_EQ(spy.count(), 1);
    }
}

// The error box is titled with the program's name and says in Korean what went wrong, over
// the exception's own text.
TEST_F(MainWindowTest, AnExceptionInAHandlerShowsTheErrorBoxAndTheWindowLivesOn) {
    // The first line is the Korean summary, with a cause after the colon where one is known. The
    // exception's own text follows on a second line; a thrown int has none, so its message ends
    // after the first.
    const struct {
        const char* name;
        std::function<void()> raise;
        QString message;
    } cases[] = {
        {"an error of its own", [] { throw std::runtime_error("Something failed"); },
         QStringLiteral("작업을 마칠 수 없습니다\nSomething failed")},
        {"no memory", [] { throw EOutOfMemory(); },
         QStringLiteral("작업을 마칠 수 없습니다: 메모리가 부족합니다\nOut of memory")},
        {"no exception class", [] { throw 7; },
         QStringLiteral("작업을 마칠 수 없습니다: 알 수 없는 오류가 발생했습니다")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Throws from inside the view's mouse handler, so the exception comes up through Qt's
        // event delivery as one from a real handler would.
        Main->LayerList->OnMouseDown = [&c](QObject*, TMouseButton, TShiftState, int, int) {
            c.raise();
        };
        TModalDriver user({TModalAnswer::Close()});
        EXPECT_TRUE(user.Run([&] { Mouse.Press(Main->LayerList, {5, 5}); }));
        EXPECT_EQ(user.Messages(), QStringList{c.message});
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Title, "Tessaro");
        EXPECT_TRUE(Main->isVisible());
        // Ends the press begun above, so that the next case starts with no button down.
        Mouse.Release(Main->LayerList, {5, 5});
    }
}

// A file name is shown as it is spelt, even when it looks like markup.
TEST_F(MainWindowTest, TheErrorBoxShowsItsTextAsPlainText) {
    const QString text = QStringLiteral("<b>굵게</b>.ilf 파일을 불러올 수 없습니다.");
    // Empty until the probe has seen a box, so a box that never came up fails the comparison
    // instead of matching a default format.
    std::optional<Qt::TextFormat> format;
    QString shown;
    // Looks at the box while it is up, then closes it.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    // A repeating timer, started before the call below because ShowMessage blocks until the box is
    // closed. Ticks that come before the box is up find no active message box and do nothing.
    probe.start(1);
    TApplication::ShowMessage(text);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
}

// The design's four commands first, in their order; the items added since come below them
// (SaveAsTest.cpp).
TEST_F(MainWindowTest, MenuHoldsTheFourCommandsAndASeparator) {
    EXPECT_EQ(Main->M_File->title(), "파일");
    const QList<QAction*> items = Main->M_File->actions();
    // Stops here when there are fewer than five items, as the lines below index up to 4; further
    // items are allowed.
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[0]->text(), "불러오기");
    EXPECT_EQ(items[1]->text(), "저장하기");
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), "그림 불러오기");
    EXPECT_EQ(items[4]->text(), "화면 저장");
}

} // namespace
