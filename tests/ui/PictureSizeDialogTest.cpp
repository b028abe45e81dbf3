// The size dialog as a user types into it: the width selected at first, Tab to the height,
// Enter to confirm, Escape to cancel; sides kept within 1 to 16384; the canvas size's anchor.

#include "window/PictureSizeDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TKind = TPictureSizeDialog::TKind;

class PictureSizeDialogTest : public ::testing::Test {
protected:
    void Open(TKind kind, QSize initial) {
        Dialog = std::make_unique<TPictureSizeDialog>(kind, initial, nullptr);
        Dialog->show();
        Dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get(), 60000));
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    // The spin box the focus is in, or nullptr.
    QSpinBox* FocusedBox() const {
        for (QWidget* w = Focus(); w != nullptr; w = w->parentWidget())
            if (auto* box = qobject_cast<QSpinBox*>(w))
                return box;
        return nullptr;
    }
    void Type(const QString& text) { QTest::keyClicks(Focus(), text); }
    void Key(Qt::Key key) { QTest::keyClick(Focus(), key); }

    std::unique_ptr<TPictureSizeDialog> Dialog;
};

TEST_F(PictureSizeDialogTest, TypedSizesAreTakenWithTabAndEnter) {
    Open(TKind::NewPicture, {640, 480});
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("새 그림"));
    QSpinBox* width = FocusedBox();
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value(), 640);
    EXPECT_EQ(width->findChild<QLineEdit*>()->selectedText(), QStringLiteral("640"));
    Type(QStringLiteral("300"));
    Key(Qt::Key_Tab);
    ASSERT_NE(FocusedBox(), width);
    FocusedBox()->findChild<QLineEdit*>()->selectAll();
    Type(QStringLiteral("200"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->PictureSize(), QSize(300, 200));
    EXPECT_EQ(Dialog->Anchor(), 0);
}

TEST_F(PictureSizeDialogTest, EscapeCancels) {
    Open(TKind::PictureSize, {10, 20});
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("그림 크기"));
    Type(QStringLiteral("99"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
}

TEST_F(PictureSizeDialogTest, SidesStayWithinOneTo16384) {
    const struct {
        QSize initial;
        QString typed;
        QSize taken;
    } cases[] = {
        {{0, -5}, {}, {1, 1}},
        {{20000, 16384}, {}, {16384, 16384}},
        // A digit that would pass the largest side is refused.
        {{50, 50}, QStringLiteral("99999"), {9999, 50}},
        {{50, 50}, QStringLiteral("0"), {50, 50}},
    };
    for (const auto& c : cases) {
        Open(TKind::NewPicture, c.initial);
        if (!c.typed.isEmpty())
            Type(c.typed);
        Key(Qt::Key_Return);
        EXPECT_EQ(Dialog->PictureSize(), c.taken) << c.typed.toStdString();
    }
}

TEST_F(PictureSizeDialogTest, TheCanvasSizeOffersNineAnchorsTheCentreFirst) {
    Open(TKind::CanvasSize, {64, 32});
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("캔버스 크기"));
    const QList<QToolButton*> anchors = Dialog->findChildren<QToolButton*>();
    ASSERT_EQ(anchors.size(), 9);
    EXPECT_EQ(Dialog->Anchor(), 4);
    auto* group = Dialog->findChild<QButtonGroup*>();
    ASSERT_NE(group, nullptr);
    QTest::mouseClick(group->button(8), Qt::LeftButton);
    EXPECT_EQ(Dialog->Anchor(), 8);
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->PictureSize(), QSize(64, 32));
}

} // namespace
