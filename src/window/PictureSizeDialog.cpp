/*
 * Asks for a width and height, with further controls depending on the kind: nine anchor buttons
 * for the canvas size; unit, ratio lock and resampling for the picture size. Controls a kind lacks
 * stay null, and the getters test for that. Edits to either side pass through Follow, which
 * updates the other side while the lock is on, and a change of unit passes through UnitChanged,
 * which converts both. FFollowing is set while the code itself writes to the boxes, so their
 * signals do not start another round.
 */
#include "window/PictureSizeDialog.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QString Title(TPictureSizeDialog::TKind kind) {
    switch (kind) {
    case TPictureSizeDialog::TKind::NewPicture:
        return QCoreApplication::translate("TPictureSizeDialog", "새 그림");
    case TPictureSizeDialog::TKind::CanvasSize:
        return QCoreApplication::translate("TPictureSizeDialog", "캔버스 크기");
    case TPictureSizeDialog::TKind::PictureSize:
        return QCoreApplication::translate("TPictureSizeDialog", "그림 크기");
    }
    return {};
}

QSpinBox* SideBox(int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(1, TPictureSizeDialog::MaxSide);
    // An initial side outside the range is brought into it, so the box may open with another value
    // than it was given.
    box->setValue(std::clamp(value, 1, TPictureSizeDialog::MaxSide));
    box->setSuffix(QStringLiteral(" px"));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// The rows of the unit box and of the resampling box that are not the first.
constexpr int Percent = 1;
// Must match the order in which the constructor adds the rows.
constexpr int SmoothRow = 1;

int PercentToPixels(int percent, int side) {
    return std::clamp(int(std::lround(double(side) * percent / 100)), 1,
                      TPictureSizeDialog::MaxSide);
}

// Each button points to where its anchor is; the centre is a dot.
const char* const AnchorMarks[9] = {"↖", "↑", "↗", "←", "●", "→", "↙", "↓", "↘"};

} // namespace

TPictureSizeDialog::TPictureSizeDialog(TKind kind, QSize initial, QWidget* parent)
    : QDialog(parent), FWidth(SideBox(initial.width(), this)),
      FHeight(SideBox(initial.height(), this)) {
    setWindowTitle(Title(kind));
    auto* form = new QFormLayout(this);
    form->addRow(QCoreApplication::translate("TPictureSizeDialog", "너비"), FWidth);
    form->addRow(QCoreApplication::translate("TPictureSizeDialog", "높이"), FHeight);
    if (kind == TKind::CanvasSize) {
        auto* grid = new QGridLayout;
        FAnchors = new QButtonGroup(this);
        for (int i = 0; i < 9; ++i) {
            auto* button = new QToolButton(this);
            button->setText(QString::fromUtf8(AnchorMarks[i]));
            button->setCheckable(true);
            button->setFocusPolicy(Qt::NoFocus);
            // The id counts row by row from 0 at the top left to 8 at the bottom right, and is
            // what Anchor returns. The group is exclusive by default, so checking one button
            // releases the last.
            FAnchors->addButton(button, i);
            grid->addWidget(button, i / 3, i % 3);
        }
        FAnchors->button(4)->setChecked(true);
        form->addRow(QCoreApplication::translate("TPictureSizeDialog", "기준"), grid);
    }
    if (kind == TKind::PictureSize) {
        // Read back from the boxes, not from initial, so both sides are already at least 1 and can
        // be divided by in Follow and UnitChanged.
        FInitial = {FWidth->value(), FHeight->value()};
        FUnit = new QComboBox(this);
        FUnit->addItems({QCoreApplication::translate("TPictureSizeDialog", "픽셀"),
                         QCoreApplication::translate("TPictureSizeDialog", "퍼센트")});
        form->addRow(QCoreApplication::translate("TPictureSizeDialog", "단위"), FUnit);
        FLock = new QCheckBox(
            QCoreApplication::translate("TPictureSizeDialog", "가로세로 비율 유지"), this);
        FLock->setChecked(true);
        form->addRow(FLock);
        FResample = new QComboBox(this);
        FResample->addItems({QCoreApplication::translate("TPictureSizeDialog", "가장 가까운 픽셀"),
                             QCoreApplication::translate("TPictureSizeDialog", "부드럽게")});
        form->addRow(QCoreApplication::translate("TPictureSizeDialog", "다시 샘플링"), FResample);
        // The signal comes when the combo box already has its new row. The exchange stores that
        // row and passes on the former one, which is needed to read the numbers still in the
        // boxes.
        connect(FUnit, &QComboBox::currentIndexChanged, this,
                [this] { UnitChanged(std::exchange(FShownUnit, FUnit->currentIndex())); });
        connect(FWidth, &QSpinBox::valueChanged, this, [this] { Follow(true); });
        connect(FHeight, &QSpinBox::valueChanged, this, [this] { Follow(false); });
        // Switching the lock on fits the height to the width; switching it off changes nothing,
        // since Follow then returns at once.
        connect(FLock, &QCheckBox::toggled, this, [this] { Follow(true); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("TPictureSizeDialog", "확인"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("TPictureSizeDialog", "취소"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setTabOrder(FWidth, FHeight);
    FWidth->setFocus();
    FWidth->selectAll();
}

QSize TPictureSizeDialog::PictureSize() const {
    // The initial sides matter only in percent; in pixels the boxes' values are returned as they
    // are.
    return {ToPixels(FWidth->value(), FInitial.width()),
            ToPixels(FHeight->value(), FInitial.height())};
}

bool TPictureSizeDialog::Smooth() const {
    return FResample != nullptr && FResample->currentIndex() == SmoothRow;
}

bool TPictureSizeDialog::InPercent() const {
    return FUnit != nullptr && FUnit->currentIndex() == Percent;
}

int TPictureSizeDialog::ToPixels(int value, int side) const {
    return InPercent() ? PercentToPixels(value, side) : value;
}

// A percentage may reach as far as the largest side allows, and at least 100 %.
void TPictureSizeDialog::UnitChanged(int previous) {
    // Reads by the former unit, because InPercent already answers for the new one.
    const auto pixels = [previous](const QSpinBox* box, int side) {
        return previous == Percent ? PercentToPixels(box->value(), side) : box->value();
    };
    const QSize size(pixels(FWidth, FInitial.width()), pixels(FHeight, FInitial.height()));
    // Setting a range or a value can emit valueChanged, and Follow would then overwrite one side
    // in the middle of the conversion.
    FFollowing = true;
    const auto show = [this](QSpinBox* box, int value, int side) {
        if (InPercent()) {
            box->setSuffix(QStringLiteral(" %"));
            // The range goes first, or the old unit's limit could cut the new value. The division
            // rounds down, so the top percentage does not exceed MaxSide.
            box->setRange(1, std::max(100, MaxSide * 100 / side));
            // Whole percentages lose precision: 200 of 300 pixels becomes 67 %, and switching back
            // to pixels gives 201.
            box->setValue(int(std::lround(100.0 * value / side)));
        } else {
            box->setSuffix(QStringLiteral(" px"));
            box->setRange(1, MaxSide);
            box->setValue(value);
        }
    };
    show(FWidth, size.width(), FInitial.width());
    show(FHeight, size.height(), FInitial.height());
    FFollowing = false;
}

// In pixels the other side keeps the picture's ratio, rounded; in percent it takes the same
// percentage.
void TPictureSizeDialog::Follow(bool fromWidth) {
    if (FFollowing || FLock == nullptr || !FLock->isChecked())
        return;
    QSpinBox* const changed = fromWidth ? FWidth : FHeight;
    QSpinBox* const other = fromWidth ? FHeight : FWidth;
    int value = changed->value();
    if (!InPercent()) {
        const int from = fromWidth ? FInitial.width() : FInitial.height();
        const int to = fromWidth ? FInitial.height() : FInitial.width();
        // For an 800 by 600 picture, a width of 400 gives a height of 300. For 1000 by 10, a width
        // of 20 gives 0.2, which is raised to 1.
        value = std::clamp(int(std::lround(double(value) * to / from)), 1, MaxSide);
    }
    // Keeps the other box's signal from calling back, which would recompute the side just typed
    // from a rounded value.
    FFollowing = true;
    other->setValue(value);
    FFollowing = false;
}

int TPictureSizeDialog::Anchor() const {
    // Kinds without anchor buttons answer 0, the same id as the top-left button.
    return FAnchors != nullptr ? FAnchors->checkedId() : 0;
}
