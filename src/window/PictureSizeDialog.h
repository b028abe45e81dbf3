#pragma once
// TPictureSizeDialog: asks for a picture's width and height in pixels, 1 to 16384 each, and
// for a new canvas size also where the old picture stays: one of nine anchors, row by row
// from the top-left. It opens with the width selected, Tab goes on to the height and Enter
// confirms.

#include <QDialog>
#include <QSize>

class QButtonGroup;
class QSpinBox;

class TPictureSizeDialog : public QDialog {
public:
    enum class TKind { NewPicture, CanvasSize, PictureSize };

    // The largest width and height a picture may have.
    static constexpr int MaxSide = 16384;

    TPictureSizeDialog(TKind kind, QSize initial, QWidget* parent);

    QSize PictureSize() const;
    // 0 top-left, 1 top, 2 top-right, 3 left, 4 centre ... 8 bottom-right; the centre unless
    // chosen otherwise, and always the top-left but for a canvas size.
    int Anchor() const;

private:
    QSpinBox* FWidth;
    QSpinBox* FHeight;
    QButtonGroup* FAnchors = nullptr;
};
