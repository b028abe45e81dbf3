#pragma once
// A list whose rows carry check boxes. Writes from code fire no event; OnClick fires when
// the user changes the selected row (mouse or keys), OnClickCheck when the user toggles a
// box (clicking it, or the space bar on the selected row). A click on the box of an
// unselected row selects it first, so OnClick comes before OnClickCheck.
//
// The user may also drag a row onto another (OnMoveRow) and edit a row's text in place
// (OnRename): a double-click on the row beside its box or F2 on the selected row opens the
// editor, Enter or leaving it confirms, Escape cancels. A row may show more than the text
// its editor opens with.

#include <QListWidget>
#include <functional>
#include <vector>

class QLineEdit;

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    int Count() const { return count(); }
    QString Text(int row) const;
    // Replaces a row's text, keeping its check mark and the selection; the editor then
    // opens with that text.
    void SetText(int row, const QString& text);

    struct TRow {
        QString Text;
        bool Checked = false;
        // The text the editor opens with; empty for Text itself.
        QString Edited{};
    };
    // Makes the list show rows, in one pass whose cost per row is the same however many
    // there are: rows that stay keep their item and are written only where they differ,
    // missing rows are made whole before they join the list, surplus rows go from the end.
    // A selected row that goes leaves no row selected; the selection is otherwise kept.
    void SetRows(const std::vector<TRow>& rows);

    bool Checked(int row) const;
    void SetChecked(int row, bool checked);

    // The selected row, -1 for none; setting a number that is no row selects none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> OnClickCheck;

    // ---- Reordering and editing rows ---------------------------------------------------
    // Opens the editor on row, its text selected; nothing for a number that is no row.
    void EditText(int row);
    // The row being edited, -1 while no editor is open.
    int EditedRow() const { return FEditedRow; }
    QLineEdit* Editor() const { return FEditor; }
    // The user dropped row From onto row To (they differ). The list itself does not move.
    std::function<void(QObject* Sender, int From, int To)> OnMoveRow;
    // The user confirmed Text as row's text; the list itself keeps the text it had.
    std::function<void(QObject* Sender, int Row, const QString& Text)> OnRename;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds user events back while code writes to the list.
    class TUpdate;
    int FUpdating = 0;

    // Where row's check box lies in the viewport.
    QRect CheckRect(int row);
    // The row under a point of the viewport; above the first row 0, below the last the last.
    int DropRow(const QPoint& at) const;
    void EndDrag();
    // Closes the editor; with confirm the text goes to OnRename.
    void CloseEditor(bool confirm);

    // The row a left press began on, -1 for none, and whether it has become a drag.
    int FPressRow = -1;
    QPoint FPressAt;
    bool FDragging = false;
    int FDropRow = -1;
    QLineEdit* FEditor = nullptr;
    int FEditedRow = -1;
};
