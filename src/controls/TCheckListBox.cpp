#include "controls/TCheckListBox.h"

#include <QMouseEvent>

class TCheckListBox::TUpdate {
public:
    explicit TUpdate(TCheckListBox& list) : FList(list) { ++FList.FUpdating; }
    ~TUpdate() { --FList.FUpdating; }

private:
    TCheckListBox& FList;
};

namespace {
constexpr int RowHeight = 14;
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    // Selection follows the current row only after the row became current, so the user's
    // change is reported once the selection is in place.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FUpdating && OnClick)
            OnClick(this);
    });
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!FUpdating && OnClickCheck)
            OnClickCheck(this);
    });
}

QString TCheckListBox::Text(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

void TCheckListBox::SetText(int row, const QString& text) {
    TUpdate guard(*this);
    if (QListWidgetItem* it = item(row))
        it->setText(text);
}

void TCheckListBox::Add(const QString& text) {
    TUpdate guard(*this);
    auto* it = new QListWidgetItem(text, this);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    it->setSizeHint(QSize(0, RowHeight));
}

void TCheckListBox::Delete(int row) {
    TUpdate guard(*this);
    const int selected = ItemIndex();
    delete takeItem(row);
    if (selected == row)
        SetItemIndex(-1);
    else
        SetItemIndex(selected > row ? selected - 1 : selected);
}

bool TCheckListBox::Checked(int row) const {
    const QListWidgetItem* it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int row, bool checked) {
    TUpdate guard(*this);
    if (QListWidgetItem* it = item(row))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::ItemIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void TCheckListBox::SetItemIndex(int row) {
    TUpdate guard(*this);
    if (item(row)) {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

// Only the left button chooses rows. A press on the box of an unselected row selects the
// row before the box toggles; the item view alone would toggle the box and leave the
// selection where it was.
void TCheckListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidgetItem* it = itemAt(event->position().toPoint());
    if (it && !it->isSelected())
        setCurrentItem(it, QItemSelectionModel::ClearAndSelect);
    QListWidget::mousePressEvent(event);
}

// The user moves the selection from row to row but never clears it: a Ctrl+click on the
// selected row or a click below the last row leaves it where it is.
QItemSelectionModel::SelectionFlags TCheckListBox::selectionCommand(const QModelIndex& index,
                                                                    const QEvent*) const {
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}
