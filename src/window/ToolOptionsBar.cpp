/*
 * Builds a row of controls that edits the caller's TToolOptions and the bar's own FTextStyle.
 * ShowTool picks the tool, and Refresh then shows or hides the controls for it and writes stored
 * values into them. A user's edit runs the other way: the control's signal stores the value and
 * calls OnChange if it is set. FUpdating keeps the two directions apart, since setValue and
 * setChecked emit the same signals as a user's edit. Refresh touches the controls of every tool,
 * so all of them have to exist before it first runs.
 */
#include "window/ToolOptionsBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>

namespace {

// A spin box whose arrows and page keys step through the presets.
class TPresetSpinBox final : public QSpinBox {
public:
    TPresetSpinBox(QWidget* parent, std::function<int(bool up)> stepped)
        : QSpinBox(parent), FStepped(std::move(stepped)) {}

    // Takes one preset per step instead of adding steps to the value. FStepped works from the
    // stored width, not from the box, so each turn relies on setValue emitting valueChanged at
    // once: WidthEdited stores the new width before the next turn asks for the one after it. With
    // signals blocked, a page key's ten steps would all ask from the same width.
    void stepBy(int steps) override {
        for (; steps > 0; --steps)
            setValue(FStepped(true));
        for (; steps < 0; ++steps)
            setValue(FStepped(false));
    }

private:
    std::function<int(bool up)> FStepped;
};

// A small square as the figure style shows it: filled black, outlined, or outlined in
// black round a white inside.
QIcon StyleIcon(TFigureStyle style) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect square(1, 1, 12, 12);
    if (style == fgFilled)
        painter.fillRect(square, Qt::black);
    else {
        // The white goes in first so that the border drawn afterwards covers its edge.
        if (style == fgOutlinedFilled)
            painter.fillRect(square, Qt::white);
        // A pen 2 wide lies half on each side of its path. The path is drawn in by 1, from 2 to
        // 12, so the border covers pixels 1 to 12, the same square that fgFilled fills.
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(square.adjusted(1, 1, -1, -1));
    }
    painter.end();
    return QIcon(picture);
}

// Three lines as the alignment puts them: flush left, centred or flush right.
QIcon AlignIcon(Qt::Alignment alignment) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int lengths[] = {12, 8, 10, 6};
    for (int i = 0; i < 4; ++i) {
        const int length = lengths[i];
        // Lines stay within pixels 1 to 12 of the 14. The second one, 8 long, starts at 13 - 8 = 5
        // flush right, at (14 - 8) / 2 = 3 centred and at 1 flush left. An alignment with neither
        // flag counts as left.
        const int left = alignment & Qt::AlignRight     ? 13 - length
                         : alignment & Qt::AlignHCenter ? (14 - length) / 2
                                                        : 1;
        painter.fillRect(QRect(left, 2 + i * 3, length, 2), Qt::black);
    }
    painter.end();
    return QIcon(picture);
}

// Cycles centre, right, left and back to centre. The flags are tested with &, so vertical flags in
// the argument don't matter, but they are dropped from the result.
Qt::Alignment NextAlignment(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter)
        return Qt::AlignRight;
    if (alignment & Qt::AlignRight)
        return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

constexpr int BoxWidth = 64;
constexpr int FontBoxWidth = 96;
constexpr int TextSizeBoxWidth = 52;
constexpr int LargestTextSize = 500;

} // namespace

TToolOptionsBar::TToolOptionsBar(TToolOptions& options, int height, QWidget* parent)
    : QWidget(parent), FOptions(options) {
    // The same height whatever the tool shows, so the bar never moves the client area.
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    StyleButton = new QToolButton(this);
    StyleButton->setFocusPolicy(Qt::NoFocus);
    StyleButton->setFixedSize(height, height);
    connect(StyleButton, &QToolButton::clicked, this, [this] { NextStyle(); });
    row->addWidget(StyleButton);

    WidthLabel = new QLabel(tr("굵기"), this);
    row->addWidget(WidthLabel);
    // The callback reads FTool when a step is made, so one box serves whichever tool is shown at
    // that moment.
    WidthBox =
        new TPresetSpinBox(this, [this](bool up) { return FOptions.SteppedWidth(FTool, up); });
    // Typing goes into the box only after a click on it, never by Tab from the list.
    WidthBox->setFocusPolicy(Qt::ClickFocus);
    WidthBox->setAlignment(Qt::AlignRight);
    WidthBox->setSuffix(QStringLiteral(" px"));
    WidthBox->setFixedSize(BoxWidth, height);
    row->addWidget(WidthBox);
    // A tool without a width or a style leaves their room empty: the bar keeps one size,
    // so the menu bar it sits in never lays itself out anew.
    for (QWidget* part : {static_cast<QWidget*>(StyleButton), static_cast<QWidget*>(WidthLabel),
                          static_cast<QWidget*>(WidthBox)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    connect(WidthBox, &QSpinBox::valueChanged, this, [this](int width) { WidthEdited(width); });
    // Return hands the keys back to the window, where the tool letters work.
    connect(WidthBox, &QSpinBox::editingFinished, WidthBox, [this] {
        // Qt emits editingFinished both on Return and when the box loses focus. Only on Return
        // does the box still have the focus; clearFocus then causes a second emission, which this
        // test ends.
        if (WidthBox->hasFocus())
            WidthBox->clearFocus();
    });

    StrokeSmoothBox = new QCheckBox(tr("부드럽게"), this);
    StrokeSmoothBox->setFocusPolicy(Qt::NoFocus);
    StrokeSmoothBox->setToolTip(tr("부드러운 가장자리"));
    row->addWidget(StrokeSmoothBox);
    connect(StrokeSmoothBox, &QCheckBox::toggled, this, [this](bool smooth) {
        if (FUpdating)
            return;
        FOptions.Smooth = smooth;
        // The hardness controls show only while Smooth is on, so the toggle has to lay out the bar
        // again before the change is reported.
        Refresh();
        if (OnChange)
            OnChange();
    });
    HardnessLabel = new QLabel(tr("경도"), this);
    row->addWidget(HardnessLabel);
    HardnessBox = new QSpinBox(this);
    HardnessBox->setFocusPolicy(Qt::ClickFocus);
    HardnessBox->setAlignment(Qt::AlignRight);
    HardnessBox->setRange(0, 100);
    HardnessBox->setSuffix(QStringLiteral("%"));
    HardnessBox->setFixedSize(56, height);
    HardnessBox->setToolTip(tr("붓의 경도: 100%는 단단한 원, 낮을수록 가장자리로 옅어짐"));
    row->addWidget(HardnessBox);
    connect(HardnessBox, &QSpinBox::valueChanged, this, [this](int hardness) {
        if (FUpdating)
            return;
        FOptions.BrushHardness = hardness;
        if (OnChange)
            OnChange();
    });
    connect(HardnessBox, &QSpinBox::editingFinished, HardnessBox, [this] {
        if (HardnessBox->hasFocus())
            HardnessBox->clearFocus();
    });
    ToleranceLabel = new QLabel(tr("허용치"), this);
    row->addWidget(ToleranceLabel);
    ToleranceBox = new QSpinBox(this);
    ToleranceBox->setFocusPolicy(Qt::ClickFocus);
    ToleranceBox->setAlignment(Qt::AlignRight);
    ToleranceBox->setRange(0, 255);
    ToleranceBox->setFixedSize(48, height);
    ToleranceBox->setToolTip(tr("허용치 0-255: 채널마다 이만큼 다른 색까지"));
    row->addWidget(ToleranceBox);
    connect(ToleranceBox, &QSpinBox::valueChanged, this, [this](int tolerance) {
        if (FUpdating)
            return;
        FOptions.WandTolerance = tolerance;
        if (OnChange)
            OnChange();
    });
    connect(ToleranceBox, &QSpinBox::editingFinished, ToleranceBox, [this] {
        if (ToleranceBox->hasFocus())
            ToleranceBox->clearFocus();
    });
    WandGlobalBox = new QCheckBox(tr("모든 같은 색"), this);
    WandVisibleBox = new QCheckBox(tr("보이는 그림에서"), this);
    for (QCheckBox* box : {WandGlobalBox, WandVisibleBox}) {
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] {
            if (FUpdating)
                return;
            // Both boxes share this handler, which stores both states whichever was toggled.
            // Refresh therefore must not reach it: with both options true and both boxes still
            // off, setting the first box would store WandVisible as false before Refresh had read
            // it.
            FOptions.WandGlobal = WandGlobalBox->isChecked();
            FOptions.WandVisible = WandVisibleBox->isChecked();
            if (OnChange)
                OnChange();
        });
    }
    CreateTextOptions(height);
    // Comes last because Refresh uses the text controls too, and those are null until
    // CreateTextOptions has run.
    ShowTool(FTool);
}

// Tries the exact family first, then the first installed one whose name begins with Nanum in that
// case, such as NanumMyeongjo, and last the application's font. The font database needs a running
// application object.
QString TToolOptionsBar::DefaultTextFamily() {
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("NanumGothic")))
        return QStringLiteral("NanumGothic");
    for (const QString& family : families)
        if (family.startsWith(QStringLiteral("Nanum")))
            return family;
    return QApplication::font().family();
}

void TToolOptionsBar::CreateTextOptions(int height) {
    // The cast holds because the constructor has already installed a QHBoxLayout on the bar; call
    // this only after that.
    auto* row = static_cast<QHBoxLayout*>(layout());
    FTextStyle.Family = DefaultTextFamily();

    FontBox = new QFontComboBox(this);
    FontBox->setFocusPolicy(Qt::ClickFocus);
    FontBox->setFixedSize(FontBoxWidth, height);
    // Starting values go into the text controls before their signals are connected. TextEdited
    // reads all of these controls, so a signal arriving now would meet buttons that are still
    // null.
    FontBox->setCurrentFont(QFont(FTextStyle.Family));
    FontBox->setToolTip(tr("글꼴"));
    row->addWidget(FontBox);
    connect(FontBox, &QFontComboBox::currentFontChanged, this, [this] { TextEdited(); });
    // activated comes only from the user's choice in the list, unlike currentFontChanged, which
    // also follows a change made by code.
    connect(FontBox, &QComboBox::activated, this, [this] {
        if (OnTextDone)
            OnTextDone();
    });

    TextSizeBox = new QSpinBox(this);
    TextSizeBox->setFocusPolicy(Qt::ClickFocus);
    TextSizeBox->setAlignment(Qt::AlignRight);
    // The range has to precede the value: a spin box starts with 0 to 99 and would cut a size of
    // 120 down to 99.
    TextSizeBox->setRange(1, LargestTextSize);
    TextSizeBox->setValue(FTextStyle.PixelSize);
    TextSizeBox->setSuffix(QStringLiteral(" px"));
    TextSizeBox->setFixedSize(TextSizeBoxWidth, height);
    TextSizeBox->setToolTip(tr("글자 크기 1-%1 px").arg(LargestTextSize));
    row->addWidget(TextSizeBox);
    connect(TextSizeBox, &QSpinBox::valueChanged, this, [this] { TextEdited(); });
    connect(TextSizeBox, &QSpinBox::editingFinished, this, [this] {
        // Focus moving elsewhere also emits editingFinished, but without the focus here, so only
        // Return counts as done. The focus itself is left to OnTextDone.
        if (TextSizeBox->hasFocus() && OnTextDone)
            OnTextDone();
    });

    // A letter in bold and in italics, as word processors mark the two.
    const auto toggle = [this, height, row](const QString& caption, const QString& tip, bool bold) {
        auto* button = new QToolButton(this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        button->setFixedSize(height, height);
        button->setText(caption);
        QFont shown = button->font();
        shown.setBold(bold);
        shown.setItalic(!bold);
        button->setFont(shown);
        button->setToolTip(tip);
        row->addWidget(button);
        connect(button, &QToolButton::toggled, this, [this] { TextEdited(); });
        return button;
    };
    BoldButton = toggle(tr("가", "the bold button's letter"), tr("굵게"), true);
    ItalicButton = toggle(tr("가", "the italic button's letter"), tr("기울임"), false);

    AlignButton = new QToolButton(this);
    AlignButton->setFocusPolicy(Qt::NoFocus);
    AlignButton->setFixedSize(height, height);
    row->addWidget(AlignButton);
    connect(AlignButton, &QToolButton::clicked, this, [this] {
        // The alignment has no checkable control to read back, so it is changed here directly and
        // TextEdited leaves it alone.
        FTextStyle.Alignment = NextAlignment(FTextStyle.Alignment);
        Refresh();
        if (OnChange)
            OnChange();
    });

    SmoothBox = new QCheckBox(tr("부드럽게"), this);
    SmoothBox->setFocusPolicy(Qt::NoFocus);
    SmoothBox->setChecked(FTextStyle.Smooth);
    SmoothBox->setToolTip(tr("부드러운 가장자리"));
    row->addWidget(SmoothBox);
    connect(SmoothBox, &QCheckBox::toggled, this, [this] { TextEdited(); });
}

// Any text control's change leads here, and the whole style except the alignment is read again, so
// no handler needs to know which control changed.
void TToolOptionsBar::TextEdited() {
    if (FUpdating)
        return;
    FTextStyle.Family = FontBox->currentFont().family();
    FTextStyle.PixelSize = TextSizeBox->value();
    FTextStyle.Bold = BoldButton->isChecked();
    FTextStyle.Italic = ItalicButton->isChecked();
    FTextStyle.Smooth = SmoothBox->isChecked();
    if (OnChange)
        OnChange();
}

QString TToolOptionsBar::AlignText(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter)
        return tr("가운데 맞춤");
    if (alignment & Qt::AlignRight)
        return tr("오른쪽 맞춤");
    return tr("왼쪽 맞춤");
}

QString TToolOptionsBar::StyleText(TFigureStyle style) {
    switch (style) {
    case fgOutlined:
        return tr("테두리만");
    case fgOutlinedFilled:
        return tr("테두리와 채우기 (안은 둘째 색)");
    case fgFilled:
    default:
        return tr("채운 도형");
    }
}

void TToolOptionsBar::ShowTool(std::uint8_t tool) {
    FTool = tool;
    Refresh();
}

void TToolOptionsBar::Refresh() {
    const bool hasWidth = TToolOptions::HasWidth(FTool);
    WidthLabel->setVisible(hasWidth);
    WidthBox->setVisible(hasWidth);
    StyleButton->setVisible(FTool == tkRectangle || FTool == tkEllipse);
    if (hasWidth) {
        // setRange can itself change the value and emit valueChanged. If the box shows 40 and the
        // new tool's maximum is 20, it emits 20, which WidthEdited would store as that tool's
        // width before the next line reads the real one.
        FUpdating = true;
        WidthBox->setRange(1, TToolOptions::MaxWidth(FTool));
        WidthBox->setValue(FOptions.Width(FTool));
        FUpdating = false;
        WidthBox->setToolTip(tr("굵기 1-%1 px ([ / ])").arg(TToolOptions::MaxWidth(FTool)));
    }
    const bool stroke = FTool == tkPen || FTool == tkBrush;
    StrokeSmoothBox->setVisible(stroke);
    HardnessLabel->setVisible(FTool == tkBrush && FOptions.Smooth);
    HardnessBox->setVisible(FTool == tkBrush && FOptions.Smooth);
    const bool wand = FTool == tkWand;
    for (QWidget* part :
         {static_cast<QWidget*>(ToleranceLabel), static_cast<QWidget*>(ToleranceBox),
          static_cast<QWidget*>(WandGlobalBox), static_cast<QWidget*>(WandVisibleBox)})
        part->setVisible(wand);
    const bool text = FTool == tkText;
    for (QWidget* part : {static_cast<QWidget*>(FontBox), static_cast<QWidget*>(TextSizeBox),
                          static_cast<QWidget*>(BoldButton), static_cast<QWidget*>(ItalicButton),
                          static_cast<QWidget*>(AlignButton), static_cast<QWidget*>(SmoothBox)})
        part->setVisible(text);
    AlignButton->setIcon(AlignIcon(FTextStyle.Alignment));
    AlignButton->setToolTip(AlignText(FTextStyle.Alignment));
    // Guards the handlers of these five boxes. Each setter emits only if the value differs from
    // the one shown, as after the options were changed outside the bar.
    FUpdating = true;
    StrokeSmoothBox->setChecked(FOptions.Smooth);
    HardnessBox->setValue(FOptions.BrushHardness);
    ToleranceBox->setValue(FOptions.WandTolerance);
    WandGlobalBox->setChecked(FOptions.WandGlobal);
    WandVisibleBox->setChecked(FOptions.WandVisible);
    FUpdating = false;
    StyleButton->setIcon(StyleIcon(FOptions.FigureStyle));
    StyleButton->setToolTip(StyleText(FOptions.FigureStyle));
}

// Refresh writes the box under FUpdating, so WidthEdited stays silent and OnChange runs once per
// call. The box's own arrows don't pass through here but through stepBy and WidthEdited.
void TToolOptionsBar::StepWidth(bool up) {
    if (!TToolOptions::HasWidth(FTool))
        return;
    FOptions.SetWidth(FTool, FOptions.SteppedWidth(FTool, up));
    Refresh();
    if (OnChange)
        OnChange();
}

// Typing and arrow steps both arrive here. Spin boxes track the keyboard by default, so typing 12
// stores 1 and then 12, with OnChange after each.
void TToolOptionsBar::WidthEdited(int width) {
    if (FUpdating || !TToolOptions::HasWidth(FTool))
        return;
    FOptions.SetWidth(FTool, width);
    if (OnChange)
        OnChange();
}

void TToolOptionsBar::NextStyle() {
    // The remainder turns the value after fgOutlinedFilled into 0. This needs the styles to be
    // numbered without gaps from 0 with fgOutlinedFilled last; a style added after it would never
    // be reached.
    FOptions.FigureStyle = TFigureStyle((FOptions.FigureStyle + 1) % (fgOutlinedFilled + 1));
    Refresh();
    if (OnChange)
        OnChange();
}
