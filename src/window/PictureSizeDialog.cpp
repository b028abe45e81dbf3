#include "window/PictureSizeDialog.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace {

QString Title(TPictureSizeDialog::TKind kind) {
    switch (kind) {
    case TPictureSizeDialog::TKind::NewPicture:
        return QStringLiteral("새 그림");
    case TPictureSizeDialog::TKind::CanvasSize:
        return QStringLiteral("캔버스 크기");
    case TPictureSizeDialog::TKind::PictureSize:
        return QStringLiteral("그림 크기");
    }
    return {};
}

QSpinBox* SideBox(int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(1, TPictureSizeDialog::MaxSide);
    box->setValue(std::clamp(value, 1, TPictureSizeDialog::MaxSide));
    box->setSuffix(QStringLiteral(" px"));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// Each button points to where its anchor is; the centre is a dot.
const char* const AnchorMarks[9] = {"↖", "↑", "↗", "←", "●", "→", "↙", "↓", "↘"};

} // namespace

TPictureSizeDialog::TPictureSizeDialog(TKind kind, QSize initial, QWidget* parent)
    : QDialog(parent), FWidth(SideBox(initial.width(), this)),
      FHeight(SideBox(initial.height(), this)) {
    setWindowTitle(Title(kind));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("너비"), FWidth);
    form->addRow(QStringLiteral("높이"), FHeight);
    if (kind == TKind::CanvasSize) {
        auto* grid = new QGridLayout;
        FAnchors = new QButtonGroup(this);
        for (int i = 0; i < 9; ++i) {
            auto* button = new QToolButton(this);
            button->setText(QString::fromUtf8(AnchorMarks[i]));
            button->setCheckable(true);
            button->setFocusPolicy(Qt::NoFocus);
            FAnchors->addButton(button, i);
            grid->addWidget(button, i / 3, i % 3);
        }
        FAnchors->button(4)->setChecked(true);
        form->addRow(QStringLiteral("기준"), grid);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setTabOrder(FWidth, FHeight);
    FWidth->setFocus();
    FWidth->selectAll();
}

QSize TPictureSizeDialog::PictureSize() const {
    return {FWidth->value(), FHeight->value()};
}

int TPictureSizeDialog::Anchor() const {
    return FAnchors != nullptr ? FAnchors->checkedId() : 0;
}
