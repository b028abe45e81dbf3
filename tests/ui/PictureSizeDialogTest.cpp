// The size dialog as a user types into it: the width selected at first, Tab to the height,
// Enter to confirm, Escape to cancel; sides kept within 1 to 16384; the canvas size's anchor.

#include "window/PictureSizeDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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

// Scaling offers the unit, the lock (on) and the resampling (nearest); other kinds do not.
TEST_F(PictureSizeDialogTest, OnlyScalingOffersUnitLockAndResampling) {
    Open(TKind::PictureSize, {200, 100});
    ASSERT_NE(Dialog->UnitBox(), nullptr);
    EXPECT_EQ(Dialog->UnitBox()->currentText(), QStringLiteral("픽셀"));
    EXPECT_EQ(Dialog->UnitBox()->itemText(1), QStringLiteral("퍼센트"));
    EXPECT_TRUE(Dialog->LockBox()->isChecked());
    EXPECT_EQ(Dialog->ResampleBox()->currentText(), QStringLiteral("가장 가까운 픽셀"));
    EXPECT_EQ(Dialog->ResampleBox()->itemText(1), QStringLiteral("부드럽게"));
    EXPECT_FALSE(Dialog->Smooth());
    QTest::keyClick(Dialog->ResampleBox(), Qt::Key_Down);
    EXPECT_TRUE(Dialog->Smooth());
    for (const TKind kind : {TKind::NewPicture, TKind::CanvasSize}) {
        Open(kind, {200, 100});
        EXPECT_EQ(Dialog->UnitBox(), nullptr);
        EXPECT_EQ(Dialog->LockBox(), nullptr);
        EXPECT_FALSE(Dialog->Smooth());
    }
}

// With the lock on, a side typed makes the other keep the picture's ratio, rounded and within
// the limits; with it off the sides are each their own.
TEST_F(PictureSizeDialogTest, TheLockKeepsTheRatioOfThePicture) {
    const struct {
        QSize initial;
        QString width;
        QString height; // typed after the width, when not empty
        bool lock;
        QSize taken;
    } cases[] = {
        {{200, 100}, QStringLiteral("50"), {}, true, {50, 25}},
        {{200, 100}, {}, QStringLiteral("30"), true, {60, 30}},
        {{3, 7}, QStringLiteral("10"), {}, true, {10, 23}},
        {{100, 1}, QStringLiteral("20"), {}, true, {20, 1}},
        {{1, 100}, QStringLiteral("200"), {}, true, {200, 16384}},
        {{200, 100}, QStringLiteral("50"), QStringLiteral("70"), false, {50, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.width + "/" + c.height).toStdString());
        Open(TKind::PictureSize, c.initial);
        if (!c.lock)
            QTest::mouseClick(Dialog->LockBox(), Qt::LeftButton);
        ASSERT_EQ(Dialog->LockBox()->isChecked(), c.lock);
        auto* const width = Dialog->findChildren<QSpinBox*>().at(0);
        auto* const height = Dialog->findChildren<QSpinBox*>().at(1);
        if (!c.width.isEmpty()) {
            width->setFocus();
            width->selectAll();
            QTest::keyClicks(width, c.width);
        }
        if (!c.height.isEmpty()) {
            height->setFocus();
            height->selectAll();
            QTest::keyClicks(height, c.height);
        }
        EXPECT_EQ(Dialog->PictureSize(), c.taken);
    }
}

// In percent the sides show as percentages of the picture's size, the lock giving both the
// same; the size is taken in pixels, rounded; back in pixels the sides show what they stand
// for.
TEST_F(PictureSizeDialogTest, SidesInPercentOfThePicture) {
    Open(TKind::PictureSize, {301, 40});
    QTest::keyClick(Dialog->UnitBox(), Qt::Key_Down);
    auto* const width = Dialog->findChildren<QSpinBox*>().at(0);
    auto* const height = Dialog->findChildren<QSpinBox*>().at(1);
    EXPECT_EQ(width->value(), 100);
    EXPECT_EQ(width->suffix(), QStringLiteral(" %"));
    EXPECT_EQ(Dialog->PictureSize(), QSize(301, 40));
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("50"));
    EXPECT_EQ(height->value(), 50);
    EXPECT_EQ(Dialog->PictureSize(), QSize(151, 20));
    QTest::mouseClick(Dialog->LockBox(), Qt::LeftButton);
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("1000"));
    EXPECT_EQ(Dialog->PictureSize(), QSize(151, 400));
    QTest::keyClick(Dialog->UnitBox(), Qt::Key_Up);
    EXPECT_EQ(width->value(), 151);
    EXPECT_EQ(height->value(), 400);
    EXPECT_EQ(width->suffix(), QStringLiteral(" px"));
    EXPECT_EQ(Dialog->PictureSize(), QSize(151, 400));
}

} // namespace
