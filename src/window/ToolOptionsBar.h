#pragma once
// TToolOptionsBar: the strip below the tool column that shows the current tool's options:
// its width where it has one (a spin box whose arrows, like "[" and "]", step through the
// presets, and which takes any width of the tool's range typed in), and for the rectangle
// and the ellipse a button that switches the figure between filled, outlined, and outlined
// and filled. For a tool without options the strip is empty.

#include "tools/ToolOptions.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QSpinBox;
class QToolButton;

class TToolOptionsBar : public QWidget {
    Q_OBJECT
public:
    // Shows and changes options, which must outlive the strip.
    TToolOptionsBar(TToolOptions& options, QWidget* parent);

    // Shows the options of the tool of that number.
    void ShowTool(std::uint8_t tool);
    // The tool's width to the next preset above (up) or below; nothing when there is none.
    void StepWidth(bool up);
    // Brings the strip up to date with the options after they changed elsewhere.
    void Refresh();

    // A width or the figure style changed through the strip.
    std::function<void()> OnChange;

    QSpinBox* WidthBox = nullptr;
    QToolButton* StyleButton = nullptr;

    // The style button's texts, by TFigureStyle.
    static QString StyleText(TFigureStyle style);

private:
    void WidthEdited(int width);
    void NextStyle();
    // The spin box and the button where the tool wants them.
    void Arrange();

    TToolOptions& FOptions;
    std::uint8_t FTool = 0;
    // Set while the strip writes the spin box itself, so that it is not taken as the user's.
    bool FUpdating = false;
};
