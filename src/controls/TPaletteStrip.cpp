#include "controls/TPaletteStrip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int Margin = 2;
constexpr int ButtonWidth = 16;
// Between the menu button and the palette, and between the palette and the recent colours.
constexpr int ButtonGap = 4;
constexpr int GroupGap = 6;
// A swatch and the gap after it, across; a swatch is one pixel narrower and lower.
constexpr int MinPitch = 11;
constexpr int MaxPitch = 17;
constexpr int RowPitch = 12;
constexpr int Columns = TPaletteStrip::PaletteColumns + TPaletteStrip::RecentColumns;
constexpr int FixedWidth = Margin + ButtonWidth + ButtonGap + GroupGap + Margin;
constexpr int StripHeight = Margin * 2 + RowPitch * TPaletteStrip::Rows - 1;

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

TPaletteStrip::TPaletteStrip(QWidget* parent)
    : QWidget(parent), FMenuButton(new QToolButton(this)) {
    FMenuButton->setArrowType(Qt::UpArrow);
    FMenuButton->setPopupMode(QToolButton::InstantPopup);
    FMenuButton->setFocusPolicy(Qt::NoFocus);
    FMenuButton->setGeometry(Margin, Margin, ButtonWidth, StripHeight - 2 * Margin);
    // Every press is the strip's; the window's own menu of bars does not come up.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TPaletteStrip::SetColors(const std::vector<TColor>& palette,
                              const std::vector<TColor>& recent) {
    FColors.assign(palette.begin(),
                   palette.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(palette.size()),
                                                              PaletteColumns * Rows));
    FRecent.assign(recent.begin(),
                   recent.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(recent.size()),
                                                             RecentColumns * Rows));
    update();
}

void TPaletteStrip::SetMarked(TColor color) {
    FMarked = color;
    update();
}

int TPaletteStrip::MarkedIndex() const {
    const auto found = std::find(FColors.begin(), FColors.end(), FMarked);
    return found == FColors.end() ? -1 : int(found - FColors.begin());
}

// The swatches widen with the strip, up to MaxPitch, and keep MinPitch at its smallest.
int TPaletteStrip::Pitch() const {
    return std::clamp((width() - FixedWidth) / Columns, MinPitch, MaxPitch);
}

QRect TPaletteStrip::SwatchRect(TSwatch swatch) const {
    const int columns = swatch.Recent ? RecentColumns : PaletteColumns;
    const int pitch = Pitch();
    int left = Margin + ButtonWidth + ButtonGap;
    if (swatch.Recent)
        left += PaletteColumns * pitch + GroupGap;
    return {left + swatch.Index % columns * pitch, Margin + swatch.Index / columns * RowPitch,
            pitch - 1, RowPitch - 1};
}

std::optional<TColor> TPaletteStrip::ColorOf(TSwatch swatch) const {
    const std::vector<TColor>& colors = swatch.Recent ? FRecent : FColors;
    if (swatch.Index < 0 || swatch.Index >= int(colors.size()))
        return std::nullopt;
    return colors[std::size_t(swatch.Index)];
}

std::optional<TPaletteStrip::TSwatch> TPaletteStrip::SwatchAt(QPoint point) const {
    for (const bool recent : {false, true}) {
        const int count = int(recent ? FRecent.size() : FColors.size());
        for (int i = 0; i < count; ++i)
            if (SwatchRect({recent, i}).contains(point))
                return TSwatch{recent, i};
    }
    return std::nullopt;
}

QSize TPaletteStrip::sizeHint() const {
    return minimumSizeHint();
}

QSize TPaletteStrip::minimumSizeHint() const {
    return {FixedWidth + Columns * MinPitch - 1, StripHeight};
}

bool TPaletteStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<TSwatch> swatch = SwatchAt(help->pos());
        if (swatch) {
            QToolTip::showText(help->globalPos(), ToQColor(*ColorOf(*swatch)).name(), this,
                               SwatchRect(*swatch));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// Each swatch framed in the dark shade of the window's palette, so that white and light
// colours show their edges; the marked one in the text colour, with a ring of the base
// colour inside, which shows on any colour.
void TPaletteStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor frame = palette().color(QPalette::Dark);
    const int marked = MarkedIndex();
    for (const bool recent : {false, true}) {
        const std::vector<TColor>& colors = recent ? FRecent : FColors;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const QRect r = SwatchRect({recent, int(i)});
            const bool mark = !recent && int(i) == marked;
            painter.fillRect(r, mark ? palette().color(QPalette::Text) : frame);
            if (mark)
                painter.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
            const int inset = mark ? 2 : 1;
            painter.fillRect(r.adjusted(inset, inset, -inset, -inset), ToQColor(colors[i]));
        }
    }
}

void TPaletteStrip::mousePressEvent(QMouseEvent* event) {
    const TMouseButton button = ToMouseButton(event->button());
    const std::optional<TSwatch> swatch = SwatchAt(event->position().toPoint());
    if (button == mbMiddle || !swatch || !OnColorClick)
        return;
    OnColorClick(this, button, *ColorOf(*swatch));
}

// A double-click is a press as well, which chooses the swatch's colour before its edit.
void TPaletteStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    const std::optional<TSwatch> swatch = SwatchAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && swatch && !swatch->Recent && OnEdit)
        OnEdit(this, swatch->Index);
}

void TPaletteStrip::resizeEvent(QResizeEvent*) {
    update();
}
