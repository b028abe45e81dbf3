// The palette strip below the client area: the palette's swatches and the recent colours,
// both kept in the user's settings, the palette files of its menu, and "," and ".".

#include "controls/ErrorMessage.h"
#include "controls/TApplication.h"
#include "controls/TColorPanel.h"
#include "controls/TFileIconProvider.h"
#include "controls/TPaletteStrip.h"
#include "pictures/PictureFile.h"
#include "platform/FileReplace.h"
#include "platform/PaletteFile.h"
#include "tools/ToolEngine.h"
#include "window/EditorSettings.h"
#include "window/FileDialogRun.h"
#include "window/Tessaro_Main.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

namespace {

// Each key holds a string list of colour names. CreatePalette reads both lists once at start, and
// PaletteChanged writes both back together.
const QString PaletteKey = QStringLiteral("Palette");
const QString RecentColorsKey = QStringLiteral("RecentColors");
// The strip's bar has a height of its own, whatever the style, as the status bar has.
constexpr int PaletteBarHeight = 35;

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The alpha of the QColor is dropped, as a TColor is built from red, green and blue alone. Each
// component lies in 0 to 255, so the casts lose nothing.
TColor FromQColor(const QColor& color) {
    return RGB(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

// Colours are kept as "#rrggbb"; anything else in the list is passed over.
QStringList ColorNames(const std::vector<TColor>& colors) {
    QStringList names;
    // QColor::name() leaves out alpha and yields seven characters, so red 255, green 128, blue 0
    // becomes "#ff8000". ColorsNamed accepts just this form.
    for (const TColor color : colors)
        names << ToQColor(color).name();
    return names;
}

std::vector<TColor> ColorsNamed(const QStringList& names) {
    std::vector<TColor> colors;
    // Qt also accepts names such as "red", "#f80" and "#ffff8000"; the length and "#" tests keep
    // those out. A skipped entry leaves no gap, so the colours after it move up one place. An
    // empty list gives no colours.
    for (const QString& name : names)
        if (name.size() == 7 && name.startsWith(QLatin1Char('#')) && QColor::isValidColorName(name))
            colors.push_back(FromQColor(QColor::fromString(name)));
    return colors;
}

// icons lists folders such as /proc without reading what they list; it outlives the dialog.
QFileDialog* PaletteDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode,
                           TFileIconProvider& icons) {
    auto* dialog = new QFileDialog(parent, title);
    // The icon provider set below works only with Qt's own dialog, not with the platform's.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // An open dialog accepts a name that does not exist; the command reports it.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QCoreApplication::translate("TMain", "GIMP palette (*.gpl)"));
    // A name typed without an extension gets this one: "warm" becomes "warm.gpl".
    dialog->setDefaultSuffix(QStringLiteral("gpl"));
    dialog->setIconProvider(&icons);
    return dialog;
}

} // namespace

// ColorPanel and FFileIcons must exist before this runs, as both are dereferenced here. The stored
// colours are read last, when the strip is there to show them.
void TMain::CreatePalette() {
    PaletteStrip = new TPaletteStrip(this);
    PaletteStrip->OnColorClick = [this](QObject* sender, TMouseButton button, TColor color) {
        PaletteStripColorClick(sender, button, color);
    };
    PaletteStrip->OnEdit = [this](QObject* sender, int index) { PaletteStripEdit(sender, index); };
    PaletteBar = new QToolBar(tr("팔레트"), this);
    PaletteBar->setMovable(false);
    PaletteBar->setFloatable(false);
    // Without this a right click on the bar would reach the main window, whose standard menu can
    // hide tool bars.
    PaletteBar->setContextMenuPolicy(Qt::PreventContextMenu);
    PaletteBar->setFixedHeight(PaletteBarHeight);
    PaletteBar->addWidget(PaletteStrip);
    addToolBar(Qt::BottomToolBarArea, PaletteBar);

    // Makes an action owned by the window and passes the action itself to the handler as its
    // sender.
    const auto action = [this](const QString& text, void (TMain::*handler)(QObject*)) {
        auto* created = new QAction(text, this);
        connect(created, &QAction::triggered, this,
                [this, created, handler] { (this->*handler)(created); });
        return created;
    };
    M_LoadPalette = action(tr("팔레트 불러오기..."), &TMain::M_LoadPaletteClick);
    M_SavePalette = action(tr("팔레트 저장하기..."), &TMain::M_SavePaletteClick);
    M_DefaultPalette = action(tr("기본 팔레트"), &TMain::M_DefaultPaletteClick);
    M_Palette = new QMenu(tr("팔레트"), this);
    M_Palette->addActions({M_LoadPalette, M_SavePalette});
    M_Palette->addSeparator();
    M_Palette->addAction(M_DefaultPalette);
    PaletteStrip->MenuButton()->setMenu(M_Palette);
    PaletteStrip->MenuButton()->setToolTip(M_Palette->title());

    M_PrevPaletteColor = action(tr("팔레트의 앞 색"), &TMain::M_PrevPaletteColorClick);
    M_NextPaletteColor = action(tr("팔레트의 다음 색"), &TMain::M_NextPaletteColorClick);
    M_PrevPaletteColor->setShortcut(QKeySequence(Qt::Key_Comma));
    M_NextPaletteColor->setShortcut(QKeySequence(Qt::Key_Period));
    // These two actions are in no menu, so they must be added to the window itself for their
    // shortcuts to work.
    for (QAction* key : {M_PrevPaletteColor, M_NextPaletteColor}) {
        key->setShortcutContext(Qt::WindowShortcut);
        addAction(key);
    }

    PaletteOpenDlg =
        PaletteDialog(this, tr("팔레트 불러오기"), QFileDialog::AcceptOpen, *FFileIcons);
    PaletteSaveDlg =
        PaletteDialog(this, tr("팔레트 저장하기"), QFileDialog::AcceptSave, *FFileIcons);
    RememberDialogFolder(*PaletteOpenDlg, QStringLiteral("PaletteOpen"));
    RememberDialogFolder(*PaletteSaveDlg, QStringLiteral("PaletteSave"));

    // The lists go straight to FPalette and the strip, not through PaletteChanged, so starting up
    // writes nothing back. A key not yet stored reads as an empty list.
    const QSettings settings = EditorSettings();
    FPalette.SetColors(ColorsNamed(settings.value(PaletteKey).toStringList()));
    FPalette.SetRecent(ColorsNamed(settings.value(RecentColorsKey).toStringList()));
    PaletteStrip->SetColors(FPalette.Colors(), FPalette.Recent());
    PaletteStrip->SetMarked(ColorPanel->Color());
}

// To be called after a change to FPalette's swatches or recent colours: it passes both lists to
// the strip again and stores them at once, so nothing is left to save on exit.
void TMain::PaletteChanged() {
    PaletteStrip->SetColors(FPalette.Colors(), FPalette.Recent());
    QSettings settings = EditorSettings();
    settings.setValue(PaletteKey, ColorNames(FPalette.Colors()));
    settings.setValue(RecentColorsKey, ColorNames(FPalette.Recent()));
}

void TMain::PaletteStripColorClick(QObject*, TMouseButton Button, TColor Color) {
    if (Drawing)
        return;
    // The right button sets the second colour, and whichever other button is reported sets the
    // first.
    if (Button == mbRight)
        SetSecondColor(Color);
    else
        SetColor(Color);
}

// Index counts from 0 into FPalette.Colors(); with 16 swatches, 0 to 15 pass and 16 is refused.
// Cancelling the dialog leaves the swatch and the current colour alone.
void TMain::PaletteStripEdit(QObject*, int Index) {
    if (Drawing || Index < 0 || std::size_t(Index) >= FPalette.Colors().size())
        return;
    ColorDialog->setCurrentColor(ToQColor(FPalette.Colors()[std::size_t(Index)]));
    if (ColorDialog->exec() != QDialog::Accepted)
        return;
    const TColor chosen = FromQColor(ColorDialog->selectedColor());
    FPalette.SetColor(std::size_t(Index), chosen);
    PaletteChanged();
    // The edited colour also becomes the current one, as if its swatch had been clicked.
    SetColor(chosen);
}

void TMain::M_LoadPaletteClick(QObject*) {
    const std::optional<QString> name = RunFileDialog(PaletteOpenDlg);
    if (!name)
        return;
    const std::string native = NativeFileName(*name);
    if (!FileExists(native)) {
        TApplication::ShowMessage(tr("%1 파일을 불러올 수 없습니다.").arg(*name));
        return;
    }
    try {
        TPaletteFile file = LoadGimpPalette(native);
        // The count is taken before the colours are moved out of file, as the message below still
        // needs it.
        const std::size_t count = file.Colors.size();
        FPalette.SetColors(std::move(file.Colors));
        PaletteChanged();
        if (count > TPalette::MaxColors)
            TApplication::ShowMessage(
                tr("%1: 색 %2개 가운데 처음 %3개만 불러왔습니다.")
                    .arg(*name, QString::number(count), QString::number(TPalette::MaxColors)));
    } catch (const std::exception& error) {
        // An error raised while reading arrives before SetColors, so the old palette stays in
        // place.
        TApplication::ShowMessage(FileErrorMessage(TFileAction::Load, *name, error));
    }
}

// The palette is named after its file.
void TMain::M_SavePaletteClick(QObject*) {
    const std::optional<QString> name = RunFileDialog(PaletteSaveDlg);
    if (!name)
        return;
    try {
        // Only the swatches are written, not the recent colours. The base name loses just its last
        // extension: "warm.v2.gpl" gives the name "warm.v2".
        SaveGimpPalette(NativeFileName(*name),
                        {QFileInfo(*name).completeBaseName().toStdString(), FPalette.Colors()},
                        TPaletteStrip::PaletteColumns);
    } catch (const std::exception& error) {
        TApplication::ShowMessage(FileErrorMessage(TFileAction::Save, *name, error));
    }
}

void TMain::M_DefaultPaletteClick(QObject*) {
    // The swatches are replaced without a question, and PaletteChanged stores the result over the
    // previous ones.
    FPalette.SetColors(TPalette::DefaultColors());
    PaletteChanged();
}

void TMain::M_PrevPaletteColorClick(QObject*) {
    // The step starts from the colour panel's current colour, not from a remembered index; false
    // asks for the one before, true for the one after.
    if (!Drawing)
        SetColor(FPalette.Step(ColorPanel->Color(), false));
}

void TMain::M_NextPaletteColorClick(QObject*) {
    if (!Drawing)
        SetColor(FPalette.Step(ColorPanel->Color(), true));
}

// The key colour is recorded as black. PaletteChanged runs only when Use returns true, which
// spares the settings a write on other calls.
void TMain::UseColor(TColor Value) {
    if (FPalette.Use(Value == clKeyColor ? clBlack : Value))
        PaletteChanged();
}

void TMain::ColorsDrawn(std::uint8_t Tool, TColor Color, TColor Other) {
    switch (Tool) {
    case tkRectangle:
    case tkEllipse:
        // An outlined and filled figure uses two colours. Other is recorded first and Color last,
        // so Color is the latest one used; the other figure styles record Color alone.
        if (ToolEngine.Options().FigureStyle == fgOutlinedFilled)
            UseColor(Other);
        UseColor(Color);
        return;
    case tkPen:
    case tkBrush:
    case tkFill:
    case tkLine:
        UseColor(Color);
        return;
    // Tools not listed above record no colour.
    default:
        return;
    }
}
