// Qt's own dialogs and buttons speak Korean, as the window does: the translation that the
// program loads at start, loaded here by the test main through the same function.

#include "WidgetDriver.h"

#include "TempFolder.h"
#include "controls/TColorPanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <functional>

namespace {

// The texts of the buttons along the bottom of the window, sorted. A message box is gone
// once answered, so its buttons are those the driver saw.
QStringList BottomButtons(const TSeenModal& seen) {
    QStringList texts = seen.Buttons;
    if (seen.Window)
        for (const QDialogButtonBox* box : seen.Window->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* button : box->buttons())
                texts << button->text();
    texts.sort();
    return texts;
}

QStringList LabelTexts(const TSeenModal& seen) {
    QStringList texts;
    if (seen.Window)
        for (const QLabel* label : seen.Window->findChildren<QLabel*>())
            texts << label->text();
    return texts;
}

class TranslationTest : public MainWindowTest {
protected:
    TTempFolder Dir;
};

TEST(QtTranslationTest, KoreanIsTheDefaultLocaleWhateverTheSystemSays) {
    EXPECT_EQ(QLocale().language(), QLocale::Korean);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
}

// Each dialog of the editor as its command opens it: the buttons and the labels that Qt
// writes are the Korean ones.
TEST_F(TranslationTest, DialogsOfEveryCommandShowKoreanButtonsAndLabels) {
    const QString missing = QString::fromStdString(Dir.Path("none.ilf"));
    const QStringList fileLabels{QStringLiteral("다음에서 찾기:"), QStringLiteral("파일 이름(&N):"),
                                 QStringLiteral("파일 형식:")};
    struct Case {
        const char* name;
        std::function<void()> action;
        std::vector<TModalAnswer> answers;
        QStringList buttons; // sorted
        QStringList labels;  // among the window's labels
    };
    const std::vector<Case> cases = {
        {"layer file load",
         [this] { Main->M_LoadClick(Main->M_Load); },
         {TModalAnswer::Dismiss()},
         {QStringLiteral("열기(&O)"), QStringLiteral("취소")},
         fileLabels},
        {"layer file save",
         [this] { Main->M_SaveClick(Main->M_Save); },
         {TModalAnswer::Dismiss()},
         {QStringLiteral("저장(&S)"), QStringLiteral("취소")},
         fileLabels},
        {"colour",
         [this] { Main->ColorPanelClick(Main->ColorPanel); },
         {TModalAnswer::Choose(clBlack, false)},
         {QStringLiteral("취소"), QStringLiteral("확인")},
         {QStringLiteral("기본 색상(&B)"), QStringLiteral("사용자 정의 색상(&C)")}},
        {"error box",
         [this] { Main->M_LoadClick(Main->M_Load); },
         {TModalAnswer::Type(missing), TModalAnswer::Close()},
         {QStringLiteral("확인")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModalDriver user(c.answers);
        ASSERT_TRUE(user.Run(c.action));
        ASSERT_EQ(user.Seen().size(), c.answers.size());
        const TSeenModal& seen = user.Seen().back();
        EXPECT_EQ(BottomButtons(seen), c.buttons);
        const QStringList labels = LabelTexts(seen);
        for (const QString& label : c.labels)
            EXPECT_TRUE(labels.contains(label))
                << label.toStdString() << " not among " << labels.join(", ").toStdString();
    }
}

} // namespace
