#pragma once
// TToolOptionsBar: the current tool's options, shown at the right end of the menu bar: its
// width where it has one (a spin box whose arrows, like "[" and "]", step through the presets,
// and which takes any width of the tool's range typed in), and for the rectangle and the
// ellipse a button that switches the figure between filled, outlined, and outlined and
// filled; for the pen and the brush "부드럽게" (and the brush's hardness while it is on); for
// the magic wand its tolerance, "모든 같은 색" and "보이는 그림에서"; for the text
// tool the font's family (Nanum at start where it is installed), its size in pixels, bold,
// italic, the alignment of the lines and "부드럽게". For a tool without options it shows
// nothing.

#include "tools/ToolOptions.h"
#include "views/TextPicture.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QFontComboBox;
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

    // A width, the figure style, a wand option or the text's style changed through the bar.
    std::function<void()> OnChange;
    // Return in one of the text's boxes, or a family chosen: the typing is done.
    std::function<void()> OnTextDone;

    QLabel* WidthLabel = nullptr;
    QSpinBox* WidthBox = nullptr;
    QToolButton* StyleButton = nullptr;
    // The pen's and the brush's "부드럽게", and the brush's hardness while it is on.
    QCheckBox* StrokeSmoothBox = nullptr;
    QLabel* HardnessLabel = nullptr;
    QSpinBox* HardnessBox = nullptr;
    // The wand's: they take room only while the wand is the tool.
    QLabel* ToleranceLabel = nullptr;
    QSpinBox* ToleranceBox = nullptr;
    QCheckBox* WandGlobalBox = nullptr;
    QCheckBox* WandVisibleBox = nullptr;
    // The text tool's, likewise.
    QFontComboBox* FontBox = nullptr;
    QSpinBox* TextSizeBox = nullptr;
    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* AlignButton = nullptr;
    QCheckBox* SmoothBox = nullptr;

    // What the text tool writes with.
    const TTextStyle& TextStyle() const { return FTextStyle; }
    // The family the text starts with: NanumGothic, or another Nanum font, where installed;
    // otherwise the application's.
    static QString DefaultTextFamily();

    // The style button's tooltip, by TFigureStyle.
    static QString StyleText(TFigureStyle style);
    // The alignment button's tooltip.
    static QString AlignText(Qt::Alignment alignment);

private:
    void WidthEdited(int width);
    void NextStyle();
    void CreateTextOptions(int height);
    // The text's style from the controls, told as a change.
    void TextEdited();

    TToolOptions& FOptions;
    std::uint8_t FTool = 0;
    TTextStyle FTextStyle;
    // Set while the bar writes the spin box itself, so that it is not taken as the user's.
    bool FUpdating = false;
};
