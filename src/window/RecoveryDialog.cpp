/*
 * Builds a list with one row for each work and records a choice for each. A work's index is the
 * same in the constructor's argument, FRows and FChoices, and rows are hidden rather than removed,
 * so it stays valid throughout. Row buttons lead to Decide and the two buttons below the list to
 * DecideAll; both write FChoices and may close the dialog. The caller reads the choices once the
 * dialog has ended.
 */
#include "window/RecoveryDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString RestoreText() {
    return QCoreApplication::translate("TRecoveryDialog", "복구");
}
QString DeleteText() {
    return QCoreApplication::translate("TRecoveryDialog", "삭제");
}
QString LaterText() {
    return QCoreApplication::translate("TRecoveryDialog", "나중에");
}

} // namespace

// Every choice starts as Later, so closing the dialog at any moment leaves a valid answer for each
// work not decided on.
TRecoveryDialog::TRecoveryDialog(const std::vector<TRecoveryListing>& works, const QString& notes,
                                 QWidget* parent)
    : QDialog(parent), FChoices(works.size(), TRecoveryChoice::Later), FNotes(notes) {
    setWindowTitle(QStringLiteral("Tessaro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("복구할 작업이 있습니다. 작업마다 복구할지, "
                                    "삭제할지, 나중에 다시 물을지 고르십시오."),
                                 this));
    if (!notes.isEmpty()) {
        auto* note = new QLabel(notes, this);
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(note);
    }

    auto* list = new QWidget;
    auto* grid = new QGridLayout(list);
    const QLocale locale;
    // Sized once before the loop, so the references to rows taken below stay valid.
    FRows.resize(works.size());
    for (std::size_t i = 0; i < works.size(); ++i) {
        const TRecoveryListing& work = works[i];
        TRow& row = FRows[i];
        row.Texts = {work.Name, work.Written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     locale.formattedDataSize(work.Bytes)};
        const int r = int(i);
        for (int column = 0; column < row.Texts.size(); ++column) {
            auto* label = new QLabel(row.Texts[column], list);
            grid->addWidget(label, r, column);
            row.Widgets.push_back(label);
        }
        row.Restore = new QPushButton(RestoreText(), list);
        row.Delete = new QPushButton(DeleteText(), list);
        row.Later = new QPushButton(LaterText(), list);
        const std::pair<QPushButton*, TRecoveryChoice> buttons[] = {
            {row.Restore, TRecoveryChoice::Restore},
            {row.Delete, TRecoveryChoice::Delete},
            {row.Later, TRecoveryChoice::Later}};
        // The buttons follow the three texts, in columns 3, 4 and 5.
        int column = int(row.Texts.size());
        for (const auto& [button, choice] : buttons) {
            // Push buttons in a dialog are auto-default unless told otherwise; Return would then
            // press whichever has the focus, Delete included, instead of the default button.
            button->setAutoDefault(false);
            grid->addWidget(button, r, column++);
            row.Widgets.push_back(button);
            connect(button, &QPushButton::clicked, this,
                    [this, r, choice = choice] { Decide(r, choice); });
        }
    }
    // The empty row after the last one takes the spare height, which keeps the works together at
    // the top, also when some are hidden.
    grid->setRowStretch(int(works.size()), 1);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);

    auto* all = new QHBoxLayout;
    all->addStretch();
    FDeleteAll = new QPushButton(tr("모두 삭제"), this);
    FLaterAll = new QPushButton(tr("모두 나중에"), this);
    for (QPushButton* button : {FDeleteAll, FLaterAll}) {
        button->setAutoDefault(false);
        all->addWidget(button);
    }
    connect(FDeleteAll, &QPushButton::clicked, this,
            [this] { DecideAll(TRecoveryChoice::Delete); });
    connect(FLaterAll, &QPushButton::clicked, this, [this] { DecideAll(TRecoveryChoice::Later); });
    layout->addLayout(all);
    // Return restores the newest work, as the question about one work did.
    if (!FRows.empty()) {
        FRows.front().Restore->setDefault(true);
        FRows.front().Restore->setFocus();
    }
}

QStringList TRecoveryDialog::RowTexts(int work) const {
    return FRows[std::size_t(work)].Texts;
}

QPushButton* TRecoveryDialog::Button(int work, TRecoveryChoice choice) const {
    const TRow& row = FRows[std::size_t(work)];
    switch (choice) {
    case TRecoveryChoice::Restore:
        return row.Restore;
    case TRecoveryChoice::Delete:
        return row.Delete;
    case TRecoveryChoice::Later:
        return row.Later;
    }
    // Reached only with a value outside the enumeration.
    return nullptr;
}

// Restore has no button for all works and gives nullptr, which a caller has to expect.
QPushButton* TRecoveryDialog::AllButton(TRecoveryChoice choice) const {
    switch (choice) {
    case TRecoveryChoice::Delete:
        return FDeleteAll;
    case TRecoveryChoice::Later:
        return FLaterAll;
    case TRecoveryChoice::Restore:
        break;
    }
    return nullptr;
}

// The first decision on a row stands; a further call for it changes nothing.
void TRecoveryDialog::Decide(int work, TRecoveryChoice choice) {
    TRow& row = FRows[std::size_t(work)];
    if (row.Decided)
        return;
    row.Decided = true;
    FChoices[std::size_t(work)] = choice;
    // The other rows are not touched: with three works, Delete on the first and then Restore on
    // the second leave Delete, Restore, Later.
    if (choice == TRecoveryChoice::Restore) {
        accept();
        return;
    }
    for (QWidget* widget : row.Widgets)
        widget->hide();
    // The row just decided on counts too, so the last one left closes the dialog.
    if (std::ranges::all_of(FRows, &TRow::Decided))
        accept();
}

// Fills in only the open rows: with three works, Later on the second and then Delete for all give
// Delete, Later, Delete. The rows are not marked as decided, since the dialog ends here.
void TRecoveryDialog::DecideAll(TRecoveryChoice choice) {
    for (std::size_t i = 0; i < FRows.size(); ++i)
        if (!FRows[i].Decided)
            FChoices[i] = choice;
    accept();
}
