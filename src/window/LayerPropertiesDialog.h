#pragma once
// TLayerPropertiesDialog: asks for a layer's name, its opacity in percent (0 to 100) and its
// blend mode. It opens with the name selected; Tab goes on to the opacity and the mode, and
// Enter confirms.

#include "platform/BlendMode.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QSpinBox;

class TLayerPropertiesDialog : public QDialog {
public:
    // opacity is the layer's, 0 to 255.
    TLayerPropertiesDialog(const QString& name, int opacity, TBlendMode mode, QWidget* parent);

    QString Name() const;
    // 0 to 255; the opacity the dialog opened with while the percent shown is still its own.
    int Opacity() const;
    TBlendMode Mode() const;

    QLineEdit* NameEdit() const { return FName; }
    QSpinBox* OpacityBox() const { return FOpacity; }
    QComboBox* ModeBox() const { return FMode; }

    // The percent shown for an opacity of 0 to 255, and the opacity a percent stands for.
    static int ToPercent(int opacity);
    static int FromPercent(int percent);

private:
    QLineEdit* FName;
    QSpinBox* FOpacity;
    QComboBox* FMode;
    int FInitialOpacity;
};
