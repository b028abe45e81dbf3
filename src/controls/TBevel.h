#pragma once
// A separator: one vertical line along the right edge of its rectangle.

#include <QWidget>

class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
