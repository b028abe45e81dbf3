#pragma once
// TToolOptionsBar: the current tool's options, shown at the right end of the menu bar: its
// width where it has one (a spin box whose arrows, like "[" and "]", step through the presets,
// and which takes any width of the tool's range typed in), and for the rectangle and the
// ellipse a button that switches the figure between filled, outlined, and outlined and
// filled; for the magic wand its tolerance, "모든 같은 색" and "보이는 그림에서". For a tool
// without options it shows nothing.

#include "tools/ToolOptions.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;

class TToolOptionsBar : public QWidget {
    Q_OBJECT
public:
    // Shows and changes options, which must outlive the bar, in controls height pixels high.
    TToolOptionsBar(TToolOptions& options, int height, QWidget* parent);

    // Shows the options of the tool of that number.
    void ShowTool(std::uint8_t tool);
    // The tool's width to the next preset above (up) or below; nothing when there is none.
    void StepWidth(bool up);
    // Brings the bar up to date with the options.
    void Refresh();

    // A width or the figure style changed through the bar.
    std::function<void()> OnChange;

    QLabel* WidthLabel = nullptr;
    QSpinBox* WidthBox = nullptr;
    QToolButton* StyleButton = nullptr;
    // The wand's: they take room only while the wand is the tool.
    QLabel* ToleranceLabel = nullptr;
    QSpinBox* ToleranceBox = nullptr;
    QCheckBox* WandGlobalBox = nullptr;
    QCheckBox* WandVisibleBox = nullptr;

    // The style button's tooltip, by TFigureStyle.
    static QString StyleText(TFigureStyle style);

private:
    void WidthEdited(int width);
    void NextStyle();

    TToolOptions& FOptions;
    std::uint8_t FTool = 0;
    // Set while the bar writes the spin box itself, so that it is not taken as the user's.
    bool FUpdating = false;
};
