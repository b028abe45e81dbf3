#pragma once
// A list whose rows carry check boxes. Writes from code fire no event; OnClick fires when
// the user changes the selected row (mouse or keys), OnClickCheck when the user toggles a
// box (clicking it, or the space bar on the selected row). A click on the box of an
// unselected row selects it first, so OnClick comes before OnClickCheck.

#include <QListWidget>
#include <functional>

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    int Count() const { return count(); }
    QString Text(int row) const;
    // Replaces a row's text, keeping its check mark and the selection.
    void SetText(int row, const QString& text);
    void Add(const QString& text);
    // Removes a row; when it was the selected one, no row is selected afterwards.
    void Delete(int row);

    bool Checked(int row) const;
    void SetChecked(int row, bool checked);

    // The selected row, -1 for none; setting a number that is no row selects none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> OnClickCheck;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    // Holds user events back while code writes to the list.
    class TUpdate;
    int FUpdating = 0;
};
