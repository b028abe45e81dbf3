#pragma once
// The colour swatch: a lowered panel that shows its Color and reports clicks.

#include "platform/Types.h"

#include <QFrame>
#include <functional>

class TColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    std::function<void(QObject* Sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor FColor = clBlack;
};
