// The window in each of its languages: which language a start chooses, every text the window
// and its dialogs show translated into English (and none of English left in Korean), the
// English window driven through its menus, and the Help menu.

#include "WidgetDriver.h"

#include "TempFolder.h"
#include "controls/TApplication.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "controls/UiLanguage.h"
#include "window/EditorSettings.h"
#include "window/NoteLabel.h"
#include "window/RecoveryDialog.h"
#include "window/ToolOptionsBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>
#include <set>

namespace {

// The static_cast checks nothing, so this relies on the test program having created its
// application object as a TApplication. The fixtures use it to switch translations for the whole
// process.
TApplication& App() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

// Looks at single UTF-16 units, which is enough because the three ranges (syllables, jamo,
// compatibility jamo) lie in the basic plane. "파일" returns true at its first unit, U+D30C; "Zoom
// In" runs through to false, as does an empty text. One Hangul character in a longer English
// sentence is enough for true.
bool HasHangul(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) ||
            (u >= 0x3130 && u <= 0x318F))
            return true;
    }
    return false;
}

// Every text the widget and the widgets in it show: captions, titles, tool tips, menu items,
// list entries, column headings, a spin box's suffix, a file dialog's filters and labels.
void CollectTexts(const QWidget* root, QStringList& texts) {
    // Empty texts are dropped here, so the callers below need no checks of their own. Repeated
    // texts are kept; the tests remove duplicates before they report.
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts << text;
    };
    // findChildren returns descendants at any depth but not root itself, so root is put in first.
    // Visibility is not looked at: a hidden child's texts are collected as well.
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        // A title set on a child widget is not shown as a window title, so it is read from windows
        // alone.
        if (widget->isWindow())
            add(widget->windowTitle());
        add(widget->toolTip());
        // The items of a menu and the titles on a menu bar are actions of those widgets, so this
        // loop covers both. An action without a tool tip of its own answers with one made from its
        // text.
        for (const QAction* action : widget->actions()) {
            add(action->text());
            add(action->toolTip());
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            add(menu->title());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        if (const auto* box = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                add(box->itemText(i));
        // Trimmed because a suffix usually carries a space to set it off from the number: " %" is
        // collected as "%". One made of spaces alone becomes empty and is dropped by add.
        if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
            add(spin->prefix().trimmed());
            add(spin->suffix().trimmed());
        }
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            add(line->placeholderText());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            add(group->title());
        // A view may have no model yet, hence the second condition. A model that names no headings
        // answers with column numbers, which hold no letters of either language and so disturb
        // neither test.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
            view && view->model())
            for (int column = 0; column < view->model()->columnCount(); ++column)
                add(view->model()->headerData(column, Qt::Horizontal).toString());
        // item() is null for a cell that was not given an item, so empty cells are passed over.
        if (const auto* table = qobject_cast<const QTableWidget*>(widget))
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (const QTableWidgetItem* item = table->item(row, column))
                        add(item->text());
        // The dialog is asked for its filters and labels directly, so each is collected in full
        // however its child widgets present it.
        if (const auto* dialog = qobject_cast<const QFileDialog*>(widget)) {
            for (const QString& filter : dialog->nameFilters())
                add(filter);
            for (const QFileDialog::DialogLabel label :
                 {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                  QFileDialog::Accept, QFileDialog::Reject})
                add(dialog->labelText(label));
        }
        // The box's text may be collected a second time from the label that shows it. That does no
        // harm: the tests ask whether a text is present and remove duplicates from their reports.
        if (const auto* box = qobject_cast<const QMessageBox*>(widget)) {
            add(box->text());
            add(box->informativeText());
        }
    }
}

// Collects the texts of every window that comes up while it lives: the dialogs and message
// boxes a command opens, as they are shown.
class TShownTexts : public QObject {
public:
    // A filter on the application object sees the events of the widgets in the program, so no
    // dialog has to be known beforehand. This matters for dialogs a command creates and destroys
    // before it returns: their texts are copied while they are still there.
    TShownTexts() { QCoreApplication::instance()->installEventFilter(this); }
    ~TShownTexts() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList Texts;

protected:
    // The filter runs before the window handles its own Show event, so texts a window fills in
    // while handling it are not yet there to collect. The cast and isWindow() leave out watched
    // objects that are no widgets, and child widgets, whose texts come with their window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                CollectTexts(widget, Texts);
        // False lets the event go on to the window; true would swallow the Show.
        return false;
    }
};

// The languages named by their own names, shown so whatever the window speaks.
const QStringList Endonyms{QStringLiteral("한국어"), QStringLiteral("English")};

// The window and everything it can show, walked as a user gets there: the menus and controls,
// each tool's options, the notes, every dialog and message box of the commands.
class TranslationCoverageTest : public MainWindowTest {
protected:
    // Holds the files the walk writes and the names it types. A fixture object is made for each
    // test, so missing.ilf is not there when the walk asks for it.
    TTempFolder Dir;

    QString InDir(const char* name) { return QString::fromStdString(Dir.Path(name)); }

    // The answers are given in the order the action's dialogs come up: Type for a file dialog,
    // then Close for the message that follows it. The driver has to exist before the action
    // starts, since a modal dialog keeps the action from returning. EXPECT rather than ASSERT lets
    // the walk go on after a failed step and still collect the rest.
    void Run(std::function<void()> action, std::vector<TModalAnswer> answers) {
        TModalDriver user(std::move(answers));
        EXPECT_TRUE(user.Run(action));
    }

    // A mouse event on the canvas with keys held, as the window system delivers it.
    static void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held,
                     Qt::KeyboardModifiers keys) {
        QWidget* view = Main->LayerList;
        const QPointF local(at);
        // Qt reports the button that caused the event apart from those held: a move has no causing
        // button, while a press and a release name the left one. The caller passes held as it is
        // after the event, so the release comes with NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, view->mapToGlobal(local), button, held, keys);
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack
        // and its effect is complete when Send returns.
        QApplication::sendEvent(view, &event);
    }

    // The order of the steps matters, since each leaves its state to the next. The commands run
    // first on an untouched picture, where one answer is enough; the stroke drawn later makes the
    // same load command ask about unsaved work, and the added layer makes a save ask about
    // merging. The list returned may hold a text many times.
    QStringList Walk() {
        TShownTexts shown;
        QStringList texts;
        CollectTexts(Main.get(), texts);
        // The options panel follows the chosen tool, so its texts are collected after each choice.
        for (TSpeedButton* TMain::*tool :
             {&TMain::RectSelectBtn, &TMain::SpeedButton6, &TMain::PenBtn, &TMain::SpeedButton2,
              &TMain::FillBtn, &TMain::SpeedButton3, &TMain::SpeedButton4, &TMain::SpeedButton5,
              &TMain::SpeedButton7, &TMain::SpeedButton1, &TMain::WandBtn, &TMain::TextBtn}) {
            Choose(tool);
            CollectTexts(Main->ToolOptionsPanel, texts);
        }
        // Run takes its answers by value and moves from its own copy, so this one list can serve
        // many calls.
        const auto dismiss = std::vector<TModalAnswer>{TModalAnswer::Dismiss()};
        // The handlers share one signature, which lets a single loop call them through member
        // pointers. They are called directly with a null sender. Main is static, so the lambda
        // captures the command and nothing of the fixture.
        for (void (TMain::*command)(QObject*) :
             {&TMain::M_LoadClick, &TMain::M_SaveClick, &TMain::M_SaveAsClick,
              &TMain::M_LoadImageClick, &TMain::M_SaveImageClick, &TMain::M_ExportPictureClick,
              &TMain::M_LoadPaletteClick, &TMain::M_SavePaletteClick, &TMain::M_NewPictureClick,
              &TMain::M_CanvasSizeClick, &TMain::M_PictureSizeClick, &TMain::M_KeysClick})
            Run([command] { (Main.get()->*command)(nullptr); }, dismiss);
        Run([] { Main->M_AboutClick(nullptr); }, {TModalAnswer::Close()});
        Run([] { Main->ColorPanelClick(nullptr); }, {TModalAnswer::Choose(clBlack, false)});
        Run([] { Main->M_LanguageClick(nullptr, QStringLiteral("en")); }, {TModalAnswer::Close()});
        // An empty setting stands for following the system, so the "en" chosen on the line above
        // is not carried over to whatever reads the setting next.
        StoreLanguageSetting({});

        // A file that is not there, and one that is damaged.
        Run([] { Main->M_LoadClick(nullptr); },
            {TModalAnswer::Type(InDir("missing.ilf")), TModalAnswer::Close()});
        {
            // The block ends the file's life before the load below: closing it writes out the
            // buffered bytes, so the command reads the whole damaged content.
            QFile damaged(InDir("damaged.ilf"));
            EXPECT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a layer file at all");
        }
        Run([] { Main->M_LoadClick(nullptr); },
            {TModalAnswer::Type(InDir("damaged.ilf")), TModalAnswer::Close()});
        // A picture named for a format that cannot be written.
        Run([] { Main->M_SaveImageClick(nullptr); },
            {TModalAnswer::Type(InDir("picture.xyz")), TModalAnswer::Close()});

        // Unsaved work: the question before a load; two layers: the question before a save
        // that merges them.
        Choose(&TMain::PenBtn);
        // The stroke changes the picture, which is what makes the load on the next line ask first.
        // One Dismiss is given there, so the command has to end at that question.
        Mouse.Gesture(Main->LayerList, {{10, 10}, {40, 30}});
        Run([] { Main->M_LoadClick(nullptr); }, dismiss);
        Main->AddLayerBtnClick(nullptr);
        Run([] { Main->M_SaveAsClick(nullptr); },
            {TModalAnswer::Type(InDir("merged.png")), TModalAnswer::Dismiss()});

        // The selection modes the keys make, shown in the status bar during a selection.
        Choose(&TMain::RectSelectBtn);
        // The drags go through Send because the keys must be held in every event of the gesture.
        // The status bar is read after each of the three combinations, before the next one can
        // replace its text.
        for (const Qt::KeyboardModifiers keys :
             {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
              Qt::ShiftModifier | Qt::AltModifier}) {
            Send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, keys);
            Send(QEvent::MouseMove, {30, 30}, Qt::LeftButton, keys);
            Send(QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton, keys);
            CollectTexts(Main->statusBar(), texts);
        }
        // Drops the selection the three drags left, so that what the canvas answers below depends
        // on the layers alone.
        Main->M_SelectNone->trigger();

        // The notes: drawing on a hidden layer, picking where no layer covers.
        for (int row = 0; row < Main->LayerListBox->count(); ++row)
            ClickBox(row);
        Choose(&TMain::PenBtn);
        Mouse.Gesture(Main->LayerList, {{60, 60}});
        // Read straight after the gesture, because the same label is used for the note of the next
        // one.
        CollectTexts(Main->NoteLabel, texts);
        // With the boxes of both layers clicked off, no layer covers (60, 60), so the pick ends in
        // a note instead of a colour.
        Choose(&TMain::SpeedButton1);
        Mouse.Gesture(Main->LayerList, {{60, 60}});
        CollectTexts(Main->NoteLabel, texts);
        // The whole window a second time: the first pass saw it fresh, this one after the drawing,
        // the added layer and the hidden layers have changed its state.
        CollectTexts(Main.get(), texts);

        // Built directly with one made-up entry, so that its list has a row and its texts can be
        // collected without a real recovery. The collector is still installed and takes them when
        // exec shows the dialog.
        TRecoveryDialog recovery({{QStringLiteral("work.ilf"), QDateTime::currentDateTime(), 4096}},
                                 QStringLiteral("note"), Main.get());
        Run([&recovery] { recovery.exec(); }, dismiss);
        return texts + shown.Texts;
    }
};

// The window speaking English, for every test of the fixture: the translation is switched
// before the window is made and back to Korean after it.
class EnglishCoverageTest : public TranslationCoverageTest {
protected:
    void SetUp() override {
        // This has to come before the window is made, as widgets take their texts when they are
        // built. ASSERT leaves SetUp on failure, so no window is created and googletest skips the
        // test's body, though it still calls TearDown.
        ASSERT_TRUE(App().LoadTranslations(TUiLanguage::English, {TESSARO_TRANSLATIONS_DIR}));
        TranslationCoverageTest::SetUp();
    }
    void TearDown() override {
        TranslationCoverageTest::TearDown();
        // Translations belong to the application and outlive the window, so without this the tests
        // that follow would build English windows. Korean needs no folder to search, as it is the
        // language of the source texts.
        App().LoadTranslations(TUiLanguage::Korean, {});
    }
};

// A text without a translation falls back to its Korean source, so Hangul in the English window
// gives it away. The endonyms are excused as whole texts: "한국어" passes, a longer sentence
// containing it is reported. The second half names texts from distant corners of the walk, since a
// walk that opened nothing would pass the first half.
TEST_F(EnglishCoverageTest, EveryTextTheWindowShowsIsEnglish) {
    const QStringList texts = Walk();
    QStringList untranslated;
    for (const QString& text : texts)
        if (HasHangul(text) && !Endonyms.contains(text))
            untranslated << text;
    untranslated.removeDuplicates();
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QStringLiteral("\n")).toStdString();
    // The walk reached the dialogs and the notes.
    for (const char* seen :
         {"Keyboard Shortcuts", "Do you want to save your changes?",
          "A hidden layer cannot be drawn on", "There is no colour here", "Tolerance",
          "Intersect with selection", "Canvas Size", "Restore", "Look in:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(seen))) << seen;
    // The message surrounds this wording with other text, so filter looks for it as a substring
    // where the loop above compares whole texts.
    EXPECT_FALSE(
        texts.filter(QStringLiteral("picture.xyz is in a format that cannot be saved")).isEmpty());
}

// The English translation's texts, those that differ from their Korean source.
QStringList EnglishTexts() {
    QFile file(QStringLiteral(TESSARO_TS_DIR "/tessaro_en.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList texts;
    // A message's source element comes before its translation, so the last source read belongs to
    // the translation that follows. Equal pairs are left out, since such a text shows in the
    // Korean window rightly.
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            if (const QString text = xml.readElementText(); text != source)
                texts << text;
    }
    // readElementText raises an error on child elements, so a translation with nested forms is
    // reported here, as is a damaged file. The loop ends on an error too, because atEnd() is then
    // true.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// Korean is the window's own language: none of the English translation, nor Qt's own English,
// shows in it.
TEST_F(TranslationCoverageTest, NoEnglishIsLeftInTheKoreanWindow) {
    const QStringList english = EnglishTexts();
    // With an empty list the search below would find nothing and pass, so the test stops unless
    // the file gave a fair number of texts.
    ASSERT_GT(english.size(), 100);
    // Qt's own captions are not in the program's translation file. The ampersands are part of the
    // texts, and the comparison is exact, so "&Open" and "Open" are both listed.
    const QStringList qtEnglish{"OK",   "Cancel",   "&Open", "&Save",       "Open",
                                "Save", "Look in:", "Close", "File &name:", "Files of type:"};
    const QStringList texts = Walk();
    QStringList foreign;
    for (const QString& text : texts)
        if ((english.contains(text) || qtEnglish.contains(text)) && !Endonyms.contains(text))
            foreign << text;
    foreign.removeDuplicates();
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QStringLiteral("\n")).toStdString();
    for (const char* seen : {"단축키", "변경된 내용을 저장하시겠습니까?", "이곳에는 색이 없습니다",
                             "허용치", "선택과 겹치는 곳", "캔버스 크기", "복구", "다음에서 찾기:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(seen))) << seen;
}

// Sources are listed as override, setting, language list, locale; an empty one is passed over.
// {"ko", "en", "", "en_US.UTF-8"} is Korean by the override, {"", "en", "", "C"} English by the
// setting. An unknown code does not decide: "xx" as the setting falls through to de_DE, and a
// language that is not Korean gives English.
TEST(LanguageChoiceTest, TheOverrideTheSettingAndTheSystemChooseInThatOrder) {
    // In the language list the first entry decides, so "fr:ko" is English even on a Korean locale.
    // Under a C locale the list has no say: "en_US:de" with C.UTF-8 stays Korean, like C and POSIX
    // alone.
    const struct {
        TLanguageSources sources;
        TUiLanguage chosen;
    } cases[] = {
        {{"", "", "", ""}, TUiLanguage::Korean},
        {{"", "", "", "C"}, TUiLanguage::Korean},
        {{"", "", "", "C.UTF-8"}, TUiLanguage::Korean},
        {{"", "", "", "POSIX"}, TUiLanguage::Korean},
        {{"", "", "en_US:de", "C.UTF-8"}, TUiLanguage::Korean},
        {{"", "", "", "ko_KR.UTF-8"}, TUiLanguage::Korean},
        {{"", "", "", "en_GB.UTF-8"}, TUiLanguage::English},
        {{"", "", "", "de_DE@euro"}, TUiLanguage::English},
        {{"", "", "ko:en", "en_US.UTF-8"}, TUiLanguage::Korean},
        {{"", "", "fr:ko", "ko_KR.UTF-8"}, TUiLanguage::English},
        {{"", "", "", "en_US.UTF-8"}, TUiLanguage::English},
        {{"", "ko", "", "en_US.UTF-8"}, TUiLanguage::Korean},
        {{"", "en", "", "C"}, TUiLanguage::English},
        {{"ko", "en", "", "en_US.UTF-8"}, TUiLanguage::Korean},
        {{"en", "ko", "", ""}, TUiLanguage::English},
        {{"fr", "", "", "C"}, TUiLanguage::Korean},
        {{"", "xx", "", "de_DE.UTF-8"}, TUiLanguage::English},
    };
    for (const auto& c : cases) {
        const TLanguageSources& s = c.sources;
        EXPECT_EQ(ChooseUiLanguage(s), c.chosen)
            << "TESSARO_LANG=" << s.Override.toStdString() << " setting=" << s.Setting.toStdString()
            << " LANGUAGE=" << s.LanguageList.toStdString() << " locale=" << s.Locale.toStdString();
    }
}

// A translation that is not where it is looked for leaves the window Korean.
TEST(LanguageLoadTest, AMissingTranslationKeepsKorean) {
    TTempFolder empty;
    EXPECT_FALSE(
        App().LoadTranslations(TUiLanguage::English, {QString::fromStdString(empty.Path(""))}));
    // translate returns the source text when no translation is installed. The next two checks make
    // sure the failed load took nothing else with it: Qt's own "Cancel" still shows in Korean and
    // the default locale is still Korean.
    EXPECT_EQ(QCoreApplication::translate("TMain", "파일"), QStringLiteral("파일"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
    EXPECT_EQ(QLocale().language(), QLocale::Korean);
}

// The English window through its menus, clicked as a user clicks them.
class EnglishWindowTest : public EnglishCoverageTest {
protected:
    // Matches the shown texts exactly and returns the first hit. A missing item is recorded as a
    // failure and gives null, so the caller has to check before using it.
    QAction* Item(const QString& menu, const QString& item) {
        for (QAction* title : Main->MainMenu->actions())
            if (title->text() == menu && title->menu())
                for (QAction* action : title->menu()->actions())
                    if (action->text() == item)
                        return action;
        ADD_FAILURE() << menu.toStdString() << " > " << item.toStdString() << " not found";
        return nullptr;
    }

    // Opens menu on the menu bar and clicks item in it.
    void ChooseFromMenu(const QString& menu, const QString& item) {
        QAction* action = Item(menu, item);
        // ASSERT returns from this helper alone, not from the test that called it. Past this line
        // a title with this text and a menu is known to exist, which is why popup is used below
        // without a check.
        ASSERT_NE(action, nullptr);
        QMenu* popup = nullptr;
        for (QAction* title : Main->MainMenu->actions())
            if (title->text() == menu) {
                popup = title->menu();
                QTest::mouseClick(Main->MainMenu, Qt::LeftButton, {},
                                  Main->MainMenu->actionGeometry(title).center());
            }
        // The item's rectangle is clicked once the popup is up. The wait ends as soon as the
        // condition holds; the minute is an upper limit for slow machines.
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
    }
};

TEST_F(EnglishWindowTest, TheMenusAreEnglishAndDriveTheWindow) {
    QStringList menus;
    for (const QAction* title : Main->MainMenu->actions())
        menus << title->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Layer", "Picture", "View", "Help"}));

    ChooseFromMenu(QStringLiteral("Layer"), QStringLiteral("New Layer"));
    // A new window starts with one layer, so a count of 2 shows that the click reached the
    // command.
    ASSERT_TRUE(QTest::qWaitFor([] { return Main->Document.Stack().Count() == 2; }, 60000));
    EXPECT_EQ(Main->LayerListBox->count(), 2);

    ChooseFromMenu(QStringLiteral("View"), QStringLiteral("Zoom In"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Main->LayerList->Zoom() == 2; }, 60000));
    EXPECT_EQ(Main->ZoomLabel->text(), QStringLiteral("200%"));

    ChooseFromMenu(QStringLiteral("Picture"), QStringLiteral("Follow the Window"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !Main->M_FitToWindow->isChecked(); }, 60000));

    TModalDriver user({TModalAnswer::Dismiss()});
    // The click opens a modal dialog and does not return until it is closed, so it runs inside the
    // driver, which holds the answer ready.
    ASSERT_TRUE(user.Run([this] { ChooseFromMenu(QStringLiteral("Help"), "Keyboard Shortcuts"); }));
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].Title, QStringLiteral("Keyboard Shortcuts"));

    TModalDriver about({TModalAnswer::Close()});
    ASSERT_TRUE(about.Run([this] { ChooseFromMenu(QStringLiteral("Help"), "About Tessaro"); }));
    ASSERT_EQ(about.Seen().size(), 1u);
    // The line break belongs to the comparison: it makes the version end there, so 1.2 would not
    // be satisfied by 1.20.
    EXPECT_TRUE(about.Seen()[0].Text.startsWith(QStringLiteral("Tessaro " TESSARO_VERSION "\n")))
        << about.Seen()[0].Text.toStdString();
    EXPECT_TRUE(about.Seen()[0].Text.contains(QStringLiteral("Licence: ")));
}

// Catches what the guide's command hands to the desktop.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // QDesktopServices calls its handler by name through the meta-object system, so this must be a
    // slot of a Q_OBJECT class, and its name must match the string given to setUrlHandler.
    void Open(const QUrl& url) { Opened << url; }
};

class HelpMenuTest : public MainWindowTest {
protected:
    TTempFolder Dir;
};

TEST_F(HelpMenuTest, HelpComesLastWithItsItems) {
    const QList<QAction*> menus = Main->MainMenu->actions();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus.back()->menu(), Main->M_Help);
    EXPECT_EQ(Main->M_Help->title(), QStringLiteral("도움말"));
    QStringList items;
    for (const QAction* action : Main->M_Help->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"사용 설명서", "단축키", "Tessaro 정보", "-", "언어"}));
    QStringList languages;
    // The checked entry gets a star, so one comparison covers both the order of the entries and
    // which of them is in force.
    for (const QAction* action : Main->M_Language->actions())
        languages << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(languages, (QStringList{"시스템 설정에 따름*", "한국어", "English"}));
}

// The guide's page in the window's language, from the folder beside the program; without
// one, a message and nothing opened.
TEST_F(HelpMenuTest, TheGuideOpensItsPageInTheBrowser) {
    TUrlCatcher catcher;
    // While this is set, a file URL goes to the catcher and no browser starts. The handler is
    // registered for the whole process, so it is taken back further down.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    // The guide's path is appended directly to AppDir, hence the slash at its end.
    Main->AppDir = QString::fromStdString(Dir.Path("")) + QLatin1Char('/');
    TModalDriver none({TModalAnswer::Close()});
    ASSERT_TRUE(none.Run([] { Main->M_Guide->trigger(); }));
    EXPECT_EQ(none.Messages(), QStringList{"사용 설명서를 찾을 수 없습니다."});
    EXPECT_TRUE(catcher.Opened.isEmpty());

    ASSERT_TRUE(QDir().mkpath(Main->AppDir + "guide/ko"));
    QFile page(Main->AppDir + "guide/ko/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // An empty page is enough, as the test looks at the URL handed over and not at what the page
    // holds.
    page.close();
    Main->M_Guide->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.Opened.size(), 1);
    // canonicalFilePath resolves symbolic links, which a temporary folder's path may contain, and
    // gives an empty path for a file that does not exist.
    EXPECT_EQ(catcher.Opened[0], QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath()));
}

// Every key of the window is a row, with what it does as its menu item says it.
TEST_F(HelpMenuTest, TheKeyTableListsEveryKey) {
    TModalDriver user({TModalAnswer::Dismiss()});
    ASSERT_TRUE(user.Run([] { Main->M_Keys->trigger(); }));
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].Title, QStringLiteral("단축키"));

    std::set<std::pair<QString, QString>> rows;
    for (const auto& row : Main->KeyTable())
        rows.insert(row);
    int keyed = 0;
    for (const QAction* action : Main->actions())
        for (const QKeySequence& key : action->shortcuts()) {
            ++keyed;
            const QString text = key.toString(QKeySequence::NativeText);
            // A row can hold several keys: "Ctrl+Y, Ctrl+Shift+Z" is split into two and each part
            // compared whole, so "P" is not taken as found in "Ctrl+P".
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                return row.second.split(QStringLiteral(", ")).contains(text);
            })) << text.toStdString();
        }
    // Without a lower limit, a window whose actions had lost their shortcuts would pass the loop
    // above.
    EXPECT_GT(keyed, 30);
    for (const std::pair<QString, QString>& row : {std::pair<QString, QString>{"불러오기", "F3"},
                                                   {"다시 실행", "Ctrl+Y, Ctrl+Shift+Z"},
                                                   {"다른 이름으로 저장", "Ctrl+Shift+S"},
                                                   {"펜", "P"},
                                                   {"떠 있는 조각 버리기", "Del"}})
        EXPECT_EQ(rows.count(row), 1u) << row.first.toStdString();
}

// The language is the next start's: the setting keeps it, the system's when none.
TEST_F(HelpMenuTest, ALanguageChosenIsKeptForTheNextStart) {
    TModalDriver user({TModalAnswer::Close()});
    ASSERT_TRUE(user.Run([] { Main->M_LanguageEnglish->trigger(); }));
    EXPECT_EQ(user.Messages(), QStringList{"Tessaro를 다시 시작하면 고른 언어로 보입니다."});
    EXPECT_EQ(LanguageSetting(), QStringLiteral("en"));
    // Feeds the stored value through the same choice a start makes, so the setting is shown to be
    // readable there and not merely written.
    EXPECT_EQ(ChooseUiLanguage(SystemLanguageSources(LanguageSetting())), TUiLanguage::English);
    TModalDriver back({TModalAnswer::Close()});
    ASSERT_TRUE(back.Run([] { Main->M_LanguageSystem->trigger(); }));
    EXPECT_EQ(LanguageSetting(), QString());
    // The settings are asked as well, since value() gives a null variant when the key is absent:
    // going back to the system removes the entry rather than storing some default.
    EXPECT_TRUE(EditorSettings().value(QStringLiteral("Language")).isNull());
}

} // namespace

#include "LanguageTest.moc"
