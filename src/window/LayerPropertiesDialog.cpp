/*
 * Shows a layer's name, opacity and blend mode for editing and hands the results back through
 * getters, changing no layer itself. The opacity is converted from 0 to 255 into percent on
 * opening and back in Opacity, which uses the stored initial value to avoid rounding drift.
 */
#include "window/LayerPropertiesDialog.h"

#include "controls/BlendModeCaption.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

TLayerPropertiesDialog::TLayerPropertiesDialog(const QString& name, int opacity, TBlendMode mode,
                                               QWidget* parent)
    : QDialog(parent), FName(new QLineEdit(name, this)), FOpacity(new QSpinBox(this)),
      FMode(new QComboBox(this)), FInitialOpacity(std::clamp(opacity, 0, 255)) {
    setWindowTitle(QCoreApplication::translate("TLayerPropertiesDialog", "레이어 속성"));
    FOpacity->setRange(0, 100);
    FOpacity->setSuffix(QStringLiteral(" %"));
    FOpacity->setValue(ToPercent(FInitialOpacity));
    // Rows are added in the enum's order, so a row's index is the mode's value; Mode relies on
    // this.
    for (int i = 0; i < BlendModeCount; ++i)
        FMode->addItem(BlendModeCaption(TBlendMode(i)));
    FMode->setCurrentIndex(int(mode));

    auto* form = new QFormLayout(this);
    form->addRow(QCoreApplication::translate("TLayerPropertiesDialog", "이름"), FName);
    form->addRow(QCoreApplication::translate("TLayerPropertiesDialog", "불투명도"), FOpacity);
    form->addRow(QCoreApplication::translate("TLayerPropertiesDialog", "혼합 모드"), FMode);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    FName->selectAll();
    FName->setFocus();
}

QString TLayerPropertiesDialog::Name() const {
    return FName->text();
}

int TLayerPropertiesDialog::Opacity() const {
    // A percent stands for several opacities: one left as it opened keeps the layer's own.
    const int percent = FOpacity->value();
    // 100 shows as 39 %, which converts back to 99; without this test, merely confirming the
    // dialog would change the layer.
    return percent == ToPercent(FInitialOpacity) ? FInitialOpacity : FromPercent(percent);
}

TBlendMode TLayerPropertiesDialog::Mode() const {
    // A combo box without a current row has index -1, which becomes mode 0 here.
    return TBlendMode(std::clamp(FMode->currentIndex(), 0, BlendModeCount - 1));
}

int TLayerPropertiesDialog::ToPercent(int opacity) {
    return int(std::lround(opacity * 100.0 / 255));
}

int TLayerPropertiesDialog::FromPercent(int percent) {
    // Halves round away from zero: 50 % is 127.5 and gives 128.
    return int(std::lround(percent * 255.0 / 100));
}
