#pragma once
// A flat tool button carrying a Tag, as the tool column and the layer buttons use it.

#include <QToolButton>

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    int Tag = 0;
};
