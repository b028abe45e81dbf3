// The Help menu: the user guide, the table of keys, the version and licence, and the language
// the next start speaks.

#include "window/Tessaro_Main.h"

#include "controls/TApplication.h"
#include "window/EditorSettings.h"
#include "window/KeysDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// A menu item's text as a row of the key table names it: no mnemonic, no "...".
QString Command(const QAction& action) {
    QString text = action.text();
    text.remove(QLatin1Char('&'));
    // The mnemonic mark is gone by now: "&Save as..." ends up as "Save as".
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text;
}

// An action with two shortcuts keeps one row, as in "Ctrl+Y, Ctrl+Shift+Z", with the keys named as
// the platform names them.
QString Keys(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts << key.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(", "));
}

} // namespace

// MainMenu must exist before this runs, as the finished menu is hung on it.
void TMain::CreateHelpCommands() {
    M_Guide = new QAction(tr("사용 설명서"), this);
    connect(M_Guide, &QAction::triggered, this, [this] { M_GuideClick(M_Guide); });
    M_Keys = new QAction(tr("단축키"), this);
    connect(M_Keys, &QAction::triggered, this, [this] { M_KeysClick(M_Keys); });
    M_About = new QAction(tr("Tessaro 정보"), this);
    connect(M_About, &QAction::triggered, this, [this] { M_AboutClick(M_About); });
    N12 = new QAction(this);
    N12->setSeparator(true);

    // The languages are named in their own language, whichever the window speaks.
    M_Language = new QMenu(tr("언어"), this);
    // The group is exclusive, as QActionGroup is by default: checking one language unchecks the
    // one before.
    auto* languages = new QActionGroup(this);
    const QString chosen = LanguageSetting();
    // Each entry pairs the address of a member with its item's text and language code, so the loop
    // can fill the members.
    const std::pair<QAction**, std::pair<QString, QString>> items[] = {
        {&M_LanguageSystem, {tr("시스템 설정에 따름"), QString()}},
        {&M_LanguageKorean, {QStringLiteral("한국어"), QStringLiteral("ko")}},
        {&M_LanguageEnglish, {QStringLiteral("English"), QStringLiteral("en")}}};
    for (const auto& [member, item] : items) {
        // With the group as its parent the action joins it and is owned by it.
        auto* action = new QAction(item.first, languages);
        action->setCheckable(true);
        action->setChecked(item.second == chosen);
        // Setting the check mark in code does not emit triggered, so marking an item here or below
        // stores no setting. The code is captured by copy because items ends with this function.
        connect(action, &QAction::triggered, this,
                [this, action, code = item.second] { M_LanguageClick(action, code); });
        M_Language->addAction(action);
        *member = action;
    }
    // A stored code that matches none of the items, say "fr", would leave the menu without a mark;
    // the system item is then shown as chosen and the setting itself stays as it is.
    if (languages->checkedAction() == nullptr)
        M_LanguageSystem->setChecked(true);

    M_Help = MainMenu->addMenu(tr("도움말"));
    // N12 goes last, which puts the separator between the commands and the language submenu.
    M_Help->addActions({M_Guide, M_Keys, M_About, N12});
    M_Help->addMenu(M_Language);
}

// The first folder that has the page wins, the shared documentation before the one beside the
// program. AppDir has to end in a separator, as the folders are simply appended: "/opt/t/bin/"
// with "ko" tries "/opt/t/bin/../share/doc/tessaro/guide/ko/index.html", and the canonical path
// returned has the ".." resolved. Without a page the result is empty.
QString TMain::GuidePage(const QString& Code) const {
    const QString page = Code + QStringLiteral("/index.html");
    for (const QString& folder : {AppDir + QStringLiteral("../share/doc/tessaro/guide/"),
                                  AppDir + QStringLiteral("guide/")})
        if (QFileInfo(folder + page).isFile())
            return QFileInfo(folder + page).canonicalFilePath();
    return {};
}

void TMain::M_GuideClick(QObject*) {
    // The guide in the language the window speaks, which a translation says.
    const QString code = tr("ko", "the language code of the user guide to open");
    // No other language is tried: a missing page ends in the message even if the guide exists in
    // another one.
    const QString page = GuidePage(code);
    if (page.isEmpty()) {
        TApplication::ShowMessage(tr("사용 설명서를 찾을 수 없습니다."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        TApplication::ShowMessage(tr("사용 설명서를 브라우저로 열 수 없습니다: %1").arg(page));
}

// Rows from the actions come first, in the window's order, and read the shortcuts as they are now;
// actions without a key are left out.
std::vector<std::pair<QString, QString>> TMain::KeyTable() const {
    std::vector<std::pair<QString, QString>> rows;
    // The window holds every action that has a key, menu items and tool keys alike.
    for (const QAction* action : actions())
        if (!action->shortcuts().isEmpty())
            rows.emplace_back(Command(*action), Keys(action->shortcuts()));
    // A modifier on its own is written with its joiner, as "Shift+", so the texts below can be put
    // straight after it.
    const QString shift = QKeySequence(Qt::SHIFT).toString(QKeySequence::NativeText);
    const QString ctrl = QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText);
    const QString alt = QKeySequence(Qt::ALT).toString(QKeySequence::NativeText);
    const auto key = [](Qt::Key k) { return QKeySequence(k).toString(QKeySequence::NativeText); };
    // These rows are written by hand, not taken from actions: a gesture or key changed where it is
    // handled must be changed here too. One key may fill several rows, as Return does.
    const std::pair<QString, QString> gestures[] = {
        {tr("떠 있는 조각을 한 픽셀 옮기기"), tr("화살표")},
        {tr("떠 있는 조각을 열 픽셀 옮기기"), shift + tr("화살표")},
        {tr("떠 있는 조각 내려놓기"), key(Qt::Key_Return)},
        {tr("떠 있는 조각을 제자리로"), key(Qt::Key_Escape)},
        {tr("떠 있는 조각 버리기"), key(Qt::Key_Delete)},
        {tr("선택한 픽셀 지우기"), key(Qt::Key_Delete)},
        {tr("선택에 더하기"), shift + tr("끌기")},
        {tr("선택에서 빼기"), alt + tr("끌기")},
        {tr("선택과 겹치는 곳"), shift + alt + tr("끌기")},
        {tr("정사각형, 원, 45° 단위 직선"), shift + tr("끌기")},
        {tr("앞 획의 끝에서 직선으로"), shift + tr("누르기")},
        {tr("둘째 색으로 그리기"), tr("오른쪽 단추")},
        {tr("포인터를 중심으로 확대, 축소"), ctrl + tr("휠")},
        {tr("옆으로 스크롤"), shift + tr("휠")},
        {tr("그림 끌어 옮기기"), tr("가운데 단추 끌기, Space와 왼쪽 단추 끌기")},
        {tr("굵기 상자에서 창으로 돌아가기"), key(Qt::Key_Return)},
        {tr("글자 상자에서 줄 바꾸기"), key(Qt::Key_Return)},
        {tr("글자 놓기"), ctrl + key(Qt::Key_Return) + tr(", 상자 밖 누르기, 다른 도구")},
        {tr("글자 상자 닫기"), key(Qt::Key_Escape)}};
    for (const auto& row : gestures)
        rows.push_back(row);
    return rows;
}

void TMain::M_KeysClick(QObject*) {
    // The table is built anew for each opening, and exec holds this function until the dialog
    // closes, so the dialog can live on the stack.
    TKeysDialog dialog(KeyTable(), this);
    dialog.exec();
}

void TMain::M_AboutClick(QObject*) {
    // The three values go in through one arg call, so a "%" sequence inside one of them is not
    // replaced again. qVersion names the Qt library running, not the one compiled against.
    TApplication::ShowMessage(
        tr("Tessaro %1\n레이어를 쌓아 그리는 그림 편집기\n\n라이선스: %2\nQt %3")
            .arg(QStringLiteral(TESSARO_VERSION), QStringLiteral(TESSARO_LICENSE),
                 QString::fromLatin1(qVersion())));
}

void TMain::M_LanguageClick(QObject*, const QString& Code) {
    // Picking the language already set stores nothing and shows no message.
    if (Code == LanguageSetting())
        return;
    // Only the setting changes here; the window keeps its present texts, hence the message about
    // restarting.
    StoreLanguageSetting(Code);
    TApplication::ShowMessage(tr("Tessaro를 다시 시작하면 고른 언어로 보입니다."));
}
