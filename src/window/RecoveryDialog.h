#pragma once
// TRecoveryDialog: the one question at start about the work editors that ended left behind.
// It lists every work (its name, when it was last kept and the size of its file) with
// "복구", "삭제" and "나중에" on each row and "모두 삭제" and "모두 나중에" for the rest. The
// window holds one work, so "복구" on a row ends the question and keeps the works not yet
// decided on for later; "삭제" and "나중에" take their row off the list, and the question ends
// once no row is left. Return restores the first (newest) work; closing it (Escape) keeps
// the works not decided on for later. Nothing is carried out here: the choices are read
// afterwards.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QPushButton;

enum class TRecoveryChoice { Later, Restore, Delete };

// One work as the list shows it.
struct TRecoveryListing {
    QString Name;
    QDateTime Written;
    std::int64_t Bytes = 0;
};

class TRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    // notes, when not empty, are shown above the list: files that were put aside or cannot
    // be loaded now.
    TRecoveryDialog(const std::vector<TRecoveryListing>& works, const QString& notes,
                    QWidget* parent);

    int Count() const { return int(FChoices.size()); }
    // What the user chose for work; Later until decided.
    TRecoveryChoice Choice(int work) const { return FChoices[std::size_t(work)]; }
    // The texts a row shows: name, time and size.
    QStringList RowTexts(int work) const;
    QString Notes() const { return FNotes; }
    // The buttons of work's row, and those for every work not yet decided on (Delete and
    // Later only).
    QPushButton* Button(int work, TRecoveryChoice choice) const;
    QPushButton* AllButton(TRecoveryChoice choice) const;

private:
    struct TRow {
        std::vector<QWidget*> Widgets;
        QPushButton* Restore = nullptr;
        QPushButton* Delete = nullptr;
        QPushButton* Later = nullptr;
        QStringList Texts;
        bool Decided = false;
    };
    void Decide(int work, TRecoveryChoice choice);
    void DecideAll(TRecoveryChoice choice);

    std::vector<TRecoveryChoice> FChoices;
    std::vector<TRow> FRows;
    QString FNotes;
    QPushButton* FDeleteAll = nullptr;
    QPushButton* FLaterAll = nullptr;
};
