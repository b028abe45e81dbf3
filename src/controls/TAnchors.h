#pragma once
// Keeps child controls at their distances to the anchored edges of their parent: a control
// anchored on two opposite sides stretches between them, one anchored on one side keeps
// its size and its distance to that side.

#include <QObject>
#include <QRect>
#include <QWidget>
#include <vector>

enum TAnchorKind : unsigned {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};

class TAnchors : public QObject {
    Q_OBJECT
public:
    // Watches container, whose current size is the size the layout was drawn for.
    explicit TAnchors(QWidget* container);

    // Places control at bounds (in the layout's pixels) and keeps it anchored from then on.
    void Place(QWidget* control, const QRect& bounds, unsigned anchors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QWidget* Control;
        QRect Bounds;
        unsigned Anchors;
    };
    void Realign();

    QWidget* FContainer;
    QSize FDesignSize;
    std::vector<TEntry> FEntries;
};
