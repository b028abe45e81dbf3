#pragma once
// TNoteLabel: says why the last action was refused, in a small box that hides itself again
// after a few seconds. Hidden until there is something to say.

#include <QLabel>

class QTimer;

class TNoteLabel : public QLabel {
public:
    explicit TNoteLabel(QWidget* parent);

    // Shows text above the parent's other children; hides again after a few seconds, counted
    // from the last note.
    void Show(const QString& text);

private:
    QTimer* FTimer;
};
