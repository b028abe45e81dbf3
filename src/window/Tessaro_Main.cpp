#include "window/Tessaro_Main.h"

#include "controls/TAnchors.h"
#include "controls/TApplication.h"
#include "controls/TBevel.h"
#include "controls/TCheckListBox.h"
#include "controls/TColorPanel.h"
#include "controls/TFileIconProvider.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "views/TextBox.h"
#include "window/EditorSettings.h"
#include "window/GestureInputFilter.h"
#include "window/NoteLabel.h"
#include "window/RecentFiles.h"
#include "window/RecoveryGuard.h"
#include "window/WindowKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Said when the window outgrew what the memory budget lets the layers grow to.
QString PictureNotGrown() {
    return QCoreApplication::translate(
        "TMain",
        "메모리가 부족하여 그림을 창 크기만큼 늘리지 못했습니다. 그림 밖은 검게 보입니다.");
}

// The layout is drawn for this client area, in pixels at 96 dots per inch.
constexpr int ClientWidth = 607;
constexpr int ClientHeight = 380;
// The text tool's button, below the design's ten.
constexpr int TextButtonTop = 272 + 22 + 2;
// The smallest client area at which every control keeps its size and none covers another:
// the colour swatch, which follows the bottom edge, stays the layout's 8 pixels below the
// last tool button (the text tool's), and the canvas keeps 64 columns between the tool
// column and the layer column, which follows the right edge.
constexpr int MinClientHeight = ClientHeight - (347 - (TextButtonTop + 22 + 8));
constexpr int MinClientWidth = ClientWidth - (406 - 64);

// Frees a Qt-parented object held in a member and clears the member in one step.
template <typename T> void FreeAndNil(T*& object) {
    T* doomed = object;
    object = nullptr;
    delete doomed;
}

} // namespace

TMain::TMain(QWidget* parent)
    : QMainWindow(parent), FToolEngine(std::make_unique<TToolEngine>()), ToolEngine(*FToolEngine),
      Drawing(ToolEngine.Drawing()) {
    setWindowTitle(QStringLiteral("Tessaro"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    CreateActions();
    CreateMenus();
    CreateControls();
    CreateToolOptions();
    CreateLayerCommands();
    CreatePictureCommands();
    CreateViewCommands();
    CreatePieceCommands();
    CreateSelectionCommands();
    CreatePalette();
    CreateQuitCommand();
    CreateHelpCommands();
    // The floating piece's keys and Space for panning are the window's before any control's;
    // they take different keys, so one filter asks both.
    new TWindowKeys(this, [this](const QKeyEvent& key) {
        return PieceKey(key) || SelectionKey(key) || PanKey(key);
    });

    // Files dragged from a file manager are opened (dropEvent).
    setAcceptDrops(true);
    // The palette strip's and the status bar's fixed heights come on top of the client area's.
    resize(ClientWidth, ClientHeight + MainMenu->sizeHint().height() +
                            PaletteBar->sizeHint().height() + statusBar()->minimumHeight());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RestoreWindowPlacement(*this);

    FormCreate(this);
}

TMain::~TMain() {
    FormDestroy(this);
}

void TMain::CreateActions() {
    M_Load = new QAction(tr("불러오기"), this);
    M_Load->setShortcut(QKeySequence(Qt::Key_F3));
    connect(M_Load, &QAction::triggered, this, [this] { M_LoadClick(M_Load); });

    M_Save = new QAction(tr("저장하기"), this);
    M_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(M_Save, &QAction::triggered, this, [this] { M_SaveClick(M_Save); });

    N1 = new QAction(this);
    N1->setSeparator(true);

    M_LoadImage = new QAction(tr("그림 불러오기"), this);
    connect(M_LoadImage, &QAction::triggered, this, [this] { M_LoadImageClick(M_LoadImage); });

    M_SaveImage = new QAction(tr("화면 저장"), this);
    connect(M_SaveImage, &QAction::triggered, this, [this] { M_SaveImageClick(M_SaveImage); });

    N2 = new QAction(this);
    N2->setSeparator(true);

    M_SaveAs = new QAction(tr("다른 이름으로 저장..."), this);
    M_SaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(M_SaveAs, &QAction::triggered, this, [this] { M_SaveAsClick(M_SaveAs); });

    M_Undo = new QAction(tr("실행 취소"), this);
    M_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(M_Undo, &QAction::triggered, this, [this] { M_UndoClick(M_Undo); });

    M_Redo = new QAction(tr("다시 실행"), this);
    M_Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(M_Redo, &QAction::triggered, this, [this] { M_RedoClick(M_Redo); });

    M_Copy = new QAction(tr("복사"), this);
    M_Copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(M_Copy, &QAction::triggered, this, [this] { M_CopyClick(M_Copy); });

    M_Paste = new QAction(tr("붙여넣기"), this);
    M_Paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(M_Paste, &QAction::triggered, this, [this] { M_PasteClick(M_Paste); });

    // The shortcuts work whichever control has the focus.
    for (QAction* action : {M_Load, M_Save, M_SaveAs, M_Undo, M_Redo, M_Copy, M_Paste})
        action->setShortcutContext(Qt::WindowShortcut);
}

void TMain::CreateMenus() {
    MainMenu = menuBar();
    M_File = MainMenu->addMenu(tr("파일"));
    M_File->addActions({M_Load, M_Save, N1, M_LoadImage, M_SaveImage, N2, M_SaveAs});
    M_Recent = M_File->addMenu(tr("최근 파일"));
    FRecent = new TRecentFiles(
        M_Recent, [this](const QString& fileName) { OpenFile(fileName); }, this);
    M_Edit = MainMenu->addMenu(tr("편집"));
    M_Edit->addActions({M_Undo, M_Redo, M_Copy, M_Paste});
    // The window owns the actions, so the shortcuts need no open menu.
    addActions({M_Load, M_Save, M_SaveAs, M_Undo, M_Redo, M_Copy, M_Paste});
}

TSpeedButton* TMain::CreateToolButton(const QString& caption, int top, int tag, int height) {
    auto* button = new TSpeedButton(centralWidget());
    button->setText(caption);
    button->Tag = tag;
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    FAnchors->Place(button, QRect(8, top, 64, height), akLeft | akTop);
    connect(button, &QToolButton::clicked, this, [this, button] { PenBtnClick(button); });
    return button;
}

TSpeedButton* TMain::CreateLayerButton(const QString& caption, int left) {
    auto* button = new TSpeedButton(centralWidget());
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(font());
    FAnchors->Place(button, QRect(left, 349, 24, 22), akRight | akBottom);
    return button;
}

void TMain::CreateControls() {
    auto* client = new QWidget(this);
    client->resize(ClientWidth, ClientHeight);
    client->setMinimumSize(MinClientWidth, MinClientHeight);
    setCentralWidget(client);
    FAnchors = new TAnchors(client);

    RectSelectBtn = CreateToolButton(tr("사각영역"), 8, tkRectSelect);
    SpeedButton6 = CreateToolButton(tr("비정형영역"), 32, tkFreeSelect);
    PenBtn = CreateToolButton(tr("펜"), 88, tkPen);
    SpeedButton2 = CreateToolButton(tr("붓"), 112, tkBrush);
    FillBtn = CreateToolButton(tr("채우기"), 144, tkFill);
    SpeedButton3 = CreateToolButton(tr("네모"), 168, tkRectangle);
    SpeedButton4 = CreateToolButton(tr("동그라미"), 192, tkEllipse);
    SpeedButton5 = CreateToolButton(tr("직선"), 216, tkLine);
    SpeedButton7 = CreateToolButton(tr("지우개"), 248, tkEraser);
    SpeedButton1 = CreateToolButton(tr("스포이트"), 272, tkPicker);
    // The one room the column has left, whatever the window's size, is below "오리기", with
    // the other selection tools.
    WandBtn = CreateToolButton(tr("요술봉"), 73, tkWand, 15);
    TextBtn = CreateToolButton(tr("글자"), TextButtonTop, tkText);
    auto* tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (TSpeedButton* button :
         {RectSelectBtn, SpeedButton6, PenBtn, SpeedButton2, FillBtn, SpeedButton3, SpeedButton4,
          SpeedButton5, SpeedButton7, SpeedButton1, WandBtn, TextBtn})
        tools->addButton(button);
    RectSelectBtn->setChecked(true);

    AutoCutCheckBox = new QCheckBox(tr("오리기"), client);
    FAnchors->Place(AutoCutCheckBox, QRect(8, 56, 57, 17), akLeft | akTop);

    ColorPanel = new TColorPanel(client);
    ColorPanel->SetColor(clBlack);
    FAnchors->Place(ColorPanel, QRect(8, 347, 64, 25), akLeft | akBottom);
    ColorPanel->OnClick = [this](QObject* sender) { ColorPanelClick(sender); };

    Bevel1 = new TBevel(client);
    FAnchors->Place(Bevel1, QRect(73, 8, 9, 363), akLeft | akTop | akBottom);

    ScreenPanel = new QWidget(client);
    ScreenPanel->setAutoFillBackground(true);
    QPalette black = ScreenPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    ScreenPanel->setPalette(black);
    auto* fill = new QVBoxLayout(ScreenPanel);
    fill->setContentsMargins(0, 0, 0, 0);
    FAnchors->Place(ScreenPanel, QRect(88, 8, 406, 363), akLeft | akTop | akRight | akBottom);

    Bevel2 = new TBevel(client);
    FAnchors->Place(Bevel2, QRect(493, 8, 10, 363), akTop | akRight | akBottom);

    Label3 = new QLabel(tr("레이어 목록"), client);
    FAnchors->Place(Label3, QRect(534, 8, 63, 14), akTop | akRight);

    LayerListBox = new TCheckListBox(client);
    // Shorter than the layout's 318 pixels, to leave room below for the layer commands.
    FAnchors->Place(LayerListBox, QRect(512, 24, 84, 246), akTop | akRight | akBottom);
    LayerListBox->OnClick = [this](QObject* sender) { LayerListBoxClick(sender); };
    LayerListBox->OnClickCheck = [this](QObject* sender) { LayerListBoxClickCheck(sender); };
    FGestureFilter = new TGestureInputFilter([this] { return Drawing; }, this);
    FGestureFilter->Watch(LayerListBox);
    FGestureFilter->Watch(LayerListBox->viewport());

    AddLayerBtn = CreateLayerButton(tr("Add"), 515);
    InsLayerBtn = CreateLayerButton(tr("Ins"), 541);
    DelLayerBtn = CreateLayerButton(tr("Del"), 573);
    connect(AddLayerBtn, &QToolButton::clicked, this, [this] { AddLayerBtnClick(AddLayerBtn); });
    connect(InsLayerBtn, &QToolButton::clicked, this, [this] { InsLayerBtnClick(InsLayerBtn); });
    connect(DelLayerBtn, &QToolButton::clicked, this, [this] { DelLayerBtnClick(DelLayerBtn); });

    // Over the foot of the list, above it in the stacking order, word-wrapped to its width.
    NoteLabel = new TNoteLabel(client);
    FAnchors->Place(NoteLabel, QRect(512, 222, 84, 48), akRight | akBottom);

    // The panels take no focus, so the list is the first control in the tab order.
    setTabOrder(LayerListBox, AutoCutCheckBox);
    LayerListBox->setFocus();

    ColorDialog = new QColorDialog(this);
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);
    ColorDialog->setWindowTitle(tr("색 선택"));
    OpenDlg = new QFileDialog(this);
    OpenDlg->setOption(QFileDialog::DontUseNativeDialog);
    OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    // The open dialog accepts a name that does not exist; the command reports it.
    OpenDlg->setFileMode(QFileDialog::AnyFile);
    SaveDlg = new QFileDialog(this);
    SaveDlg->setOption(QFileDialog::DontUseNativeDialog);
    // Replacing an existing file is asked in the dialog, with Qt's own (Korean) question.
    SaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    // Both dialogs list folders such as /proc and /dev without reading what they list. The
    // provider outlives every file dialog of the window (FormDestroy frees them first), whose file
    // lister may ask it until it has stopped.
    FFileIcons = std::make_unique<TFileIconProvider>();
    for (QFileDialog* dialog : {OpenDlg, SaveDlg})
        dialog->setIconProvider(FFileIcons.get());
}

void TMain::CreateQuitCommand() {
    N9 = new QAction(this);
    N9->setSeparator(true);
    M_Quit = new QAction(tr("끝내기"), this);
    M_Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    M_Quit->setShortcutContext(Qt::WindowShortcut);
    connect(M_Quit, &QAction::triggered, this, [this] { M_QuitClick(M_Quit); });
    M_File->addActions({N9, M_Quit});
    addAction(M_Quit);
}

void TMain::M_QuitClick(QObject*) {
    close();
}

// ---- Layer commands ------------------------------------------------------------------------

// The actions go into the "레이어" menu after "편집" and to the window, so their keys work
// wherever the focus is; the buttons below the layer list trigger them, with tooltips naming
// the keys. Ctrl+Shift+E is left free for exporting.
void TMain::CreateLayerCommands() {
    const auto action = [this](const QString& text, const QKeySequence& key,
                               void (TMain::*handler)(QObject*)) {
        auto* created = new QAction(text, this);
        created->setShortcut(key);
        created->setShortcutContext(Qt::WindowShortcut);
        connect(created, &QAction::triggered, this,
                [this, created, handler] { (this->*handler)(created); });
        addAction(created);
        return created;
    };
    M_LayerUp =
        action(tr("위로"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), &TMain::M_LayerUpClick);
    M_LayerDown = action(tr("아래로"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
                         &TMain::M_LayerDownClick);
    M_DuplicateLayer =
        action(tr("복제"), QKeySequence(Qt::CTRL | Qt::Key_J), &TMain::M_DuplicateLayerClick);
    M_MergeDown = action(tr("아래 레이어와 합치기"), QKeySequence(Qt::CTRL | Qt::Key_E),
                         &TMain::M_MergeDownClick);
    M_FlattenLayers =
        action(tr("보이는 레이어 합치기"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
               &TMain::M_FlattenLayersClick);
    N3 = new QAction(this);
    N3->setSeparator(true);
    M_RenameLayer = action(tr("이름 바꾸기"), QKeySequence(Qt::Key_F2), &TMain::M_RenameLayerClick);
    M_Layer = MainMenu->addMenu(tr("레이어"));
    N10 = new QAction(this);
    N10->setSeparator(true);
    M_NewLayer = new QAction(tr("새 레이어"), this);
    connect(M_NewLayer, &QAction::triggered, this, [this] { AddLayerBtnClick(M_NewLayer); });
    M_DeleteLayer = new QAction(tr("레이어 삭제"), this);
    connect(M_DeleteLayer, &QAction::triggered, this, [this] { DelLayerBtnClick(M_DeleteLayer); });
    M_Layer->addActions({M_LayerUp, M_LayerDown, M_DuplicateLayer, M_MergeDown, M_FlattenLayers, N3,
                         M_RenameLayer, N10, M_NewLayer, M_DeleteLayer});

    const auto button = [this](const QString& caption, QAction* command, const QRect& bounds) {
        auto* created = new TSpeedButton(centralWidget());
        created->setText(caption);
        created->setFocusPolicy(Qt::NoFocus);
        created->setFont(font());
        created->setToolTip(command->text() + QStringLiteral(" (") +
                            command->shortcut().toString(QKeySequence::NativeText) +
                            QStringLiteral(")"));
        FAnchors->Place(created, bounds, akRight | akBottom);
        connect(created, &QToolButton::clicked, command, &QAction::trigger);
        return created;
    };
    // Two rows of two and the flattening below, each caption whole at the layout's font.
    LayerUpBtn = button(tr("위로"), M_LayerUp, QRect(512, 272, 37, 22));
    LayerDownBtn = button(tr("아래로"), M_LayerDown, QRect(550, 272, 46, 22));
    DuplicateLayerBtn =
        button(tr("복제", "the narrow button"), M_DuplicateLayer, QRect(512, 296, 37, 22));
    MergeDownBtn = button(tr("합치기"), M_MergeDown, QRect(550, 296, 46, 22));
    FlattenLayersBtn = button(tr("보이는 것 병합"), M_FlattenLayers, QRect(512, 320, 84, 22));

    LayerListBox->OnMoveRow = [this](QObject* sender, int from, int to) {
        LayerListBoxMoveRow(sender, from, to);
    };
    LayerListBox->OnRename = [this](QObject* sender, int row, const QString& text) {
        LayerListBoxRename(sender, row, text);
    };
}

void TMain::FormCreate(QObject*) {
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    RscDir = AppDir + QStringLiteral("Rsc/");
    OpenDlg->setDirectory(RscDir);
    SaveDlg->setDirectory(RscDir);
    RememberDialogFolder(*OpenDlg, QStringLiteral("Open"));
    RememberDialogFolder(*SaveDlg, QStringLiteral("Save"));

    LayerList = new TImageLayerList(Document, ScreenPanel);
    ScreenPanel->layout()->addWidget(LayerList);
    LayerList->OnMouseDown = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                    int y) {
        ImageMouseDown(sender, button, shift, x, y);
        TrackDrag({x, y});
    };
    LayerList->OnMouseMove = [this](QObject* sender, TShiftState shift, int x, int y) {
        ImageMouseMove(sender, shift, x, y);
    };
    LayerList->OnMouseUp = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) {
        ImageMouseUp(sender, button, shift, x, y);
        TrackDrag({x, y});
    };
    LayerList->OnViewChange = [this] { ViewChanged(); };
    LayerList->OnPointer = [this](bool over, TPoint pixel) { PointerMoved(over, pixel); };

    Document.AddListener(*this);
    // Told after the resize that met the limit has finished, not from inside it.
    Document.Stack().Frame().OnGrowRefused = [this] {
        QTimer::singleShot(0, this, [] { TApplication::ShowMessage(PictureNotGrown()); });
    };

    UpdateLayerList();
    UpdateEditMenu();
    UpdatePictureMenu();
    UpdateStatusBar();
    FRecent->Update();
    LayerListBox->SetItemIndex(0);
    ToolType = tkRectSelect;
    ColorPanel->SetColor(CurrentColor);
}

// The views go before the document they show, and the filter that asks the tool engine before
// the engine: the controls it watches outlive the window's members.
void TMain::FormDestroy(QObject*) {
    for (QFileDialog** dialog : {&OpenDlg, &SaveDlg, &PaletteOpenDlg, &PaletteSaveDlg})
        FreeAndNil(*dialog);
    FreeAndNil(FGestureFilter);
    Document.RemoveListener(*this);
    Document.Stack().Frame().OnGrowRefused = nullptr;
    FreeAndNil(FloatPart);
    FreeAndNil(TextBox);
    FreeAndNil(LayerList);
    ToolEngine.Reset();
}

// An undo may bring back the other size mode.
void TMain::HistoryChanged() {
    UpdateEditMenu();
    UpdatePictureMenu();
    UpdateStatusBar();
}

void TMain::LayersChanged() {
    UpdateLayerList();
}
