#pragma once
// TPictureSizeDialog: asks for a picture's width and height in pixels, 1 to 16384 each, and
// for a new canvas size also where the old picture stays: one of nine anchors, row by row
// from the top-left. It opens with the width selected, Tab goes on to the height and Enter
// confirms.
//
// Scaling the picture ("그림 크기") offers more below the sides: the sides in pixels or in
// percent of the picture's size, a lock that keeps the picture's aspect ratio (on at start;
// a side typed makes the other follow) and the resampling, nearest neighbour (the default,
// every colour and the key colour exact) or smooth.

#include <QDialog>
#include <QSize>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;

class TPictureSizeDialog : public QDialog {
public:
    enum class TKind { NewPicture, CanvasSize, PictureSize };

    // The largest width and height a picture may have.
    static constexpr int MaxSide = 16384;

    TPictureSizeDialog(TKind kind, QSize initial, QWidget* parent);

    // In pixels, whichever unit the sides were given in.
    QSize PictureSize() const;
    // 0 top-left, 1 top, 2 top-right, 3 left, 4 centre ... 8 bottom-right; the centre unless
    // chosen otherwise, and always the top-left but for a canvas size.
    int Anchor() const;
    // Whether smooth resampling was chosen; never but for a picture's scaling.
    bool Smooth() const;

    // The controls a scaling offers; nullptr for the other kinds.
    QComboBox* UnitBox() const { return FUnit; }
    QCheckBox* LockBox() const { return FLock; }
    QComboBox* ResampleBox() const { return FResample; }

private:
    bool InPercent() const;
    // A side's value in the unit shown, as pixels of a side of the picture's size side.
    int ToPixels(int value, int side) const;
    // Shows the sides in the unit now chosen, keeping the sizes they stand for.
    void UnitChanged(int previous);
    // With the lock on, the other side follows a side the user changed.
    void Follow(bool fromWidth);

    QSpinBox* FWidth;
    QSpinBox* FHeight;
    QButtonGroup* FAnchors = nullptr;
    QComboBox* FUnit = nullptr;
    QCheckBox* FLock = nullptr;
    QComboBox* FResample = nullptr;
    // The picture's size the dialog started at, which percentages and the lock refer to.
    QSize FInitial;
    int FShownUnit = 0;
    bool FFollowing = false;
};
