#include "controls/TCheckListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <utility>

class TCheckListBox::TUpdate {
public:
    explicit TUpdate(TCheckListBox& list) : FList(list) { ++FList.FUpdating; }
    ~TUpdate() { --FList.FUpdating; }

private:
    TCheckListBox& FList;
};

namespace {
constexpr int RowHeight = 14;
// Where an item keeps its row's TRow::Edited.
constexpr int EditedRole = Qt::UserRole;
} // namespace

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
    if (QListWidgetItem* it = item(row)) {
        it->setText(text);
        it->setData(EditedRole, QVariant());
    }
}

// Rows that come or go from code end an edit: the row it was for may be another now. A new
// item gets its text, flags and check mark before the list holds it: an item made inside
// the list reports each of them, and Qt first looks for it among all the rows each time.
void TCheckListBox::SetRows(const std::vector<TRow>& rows) {
    const int wanted = int(rows.size());
    if (count() != wanted)
        CloseEditor(false);
    TUpdate guard(*this);
    if (ItemIndex() >= wanted)
        SetItemIndex(-1);
    while (count() > wanted)
        delete takeItem(count() - 1);
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem* it = item(r);
        if (it->text() != rows[std::size_t(r)].Text)
            it->setText(rows[std::size_t(r)].Text);
        if (it->data(EditedRole).toString() != rows[std::size_t(r)].Edited)
            it->setData(EditedRole, rows[std::size_t(r)].Edited);
        const Qt::CheckState state = rows[std::size_t(r)].Checked ? Qt::Checked : Qt::Unchecked;
        if (it->checkState() != state)
            it->setCheckState(state);
    }
    for (int r = count(); r < wanted; ++r) {
        auto* it = new QListWidgetItem(rows[std::size_t(r)].Text);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(rows[std::size_t(r)].Checked ? Qt::Checked : Qt::Unchecked);
        if (!rows[std::size_t(r)].Edited.isEmpty())
            it->setData(EditedRole, rows[std::size_t(r)].Edited);
        it->setSizeHint(QSize(0, RowHeight));
        addItem(it);
    }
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
    // A press beside a row's box may become a drag of the row.
    EndDrag();
    if (it && !CheckRect(row(it)).contains(event->position().toPoint())) {
        FPressRow = row(it);
        FPressAt = event->position().toPoint();
    }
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

// ---- Reordering and editing rows -----------------------------------------------------------

QRect TCheckListBox::CheckRect(int row) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(item(row));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

int TCheckListBox::DropRow(const QPoint& at) const {
    if (count() == 0)
        return -1;
    if (const QListWidgetItem* it = itemAt(at))
        return row(it);
    return at.y() < visualItemRect(item(0)).top() ? 0 : count() - 1;
}

void TCheckListBox::EndDrag() {
    const bool shown = FDragging;
    FPressRow = -1;
    FDragging = false;
    FDropRow = -1;
    if (shown)
        viewport()->update();
}

// Once the press has moved far enough it drags its row: the selection stays on it, and a
// line shows where it would land.
void TCheckListBox::mouseMoveEvent(QMouseEvent* event) {
    if (FPressRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!FDragging && (at - FPressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    FDragging = true;
    FDropRow = DropRow(at);
    viewport()->update();
    event->accept();
}

// A drag ends in OnMoveRow, raised last, after the list has left its press behind; a box
// under the release does not toggle.
void TCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!FDragging) {
        EndDrag();
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    const int from = FPressRow;
    const int to = FDropRow;
    EndDrag();
    setState(NoState);
    event->accept();
    if (from >= 0 && to >= 0 && from != to && OnMoveRow)
        OnMoveRow(this, from, to);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QListWidgetItem* it = itemAt(at);
    if (event->button() == Qt::LeftButton && it && !CheckRect(row(it)).contains(at)) {
        event->accept();
        EditText(row(it));
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        EditText(ItemIndex());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The line lies under the target row when the row moves down, over it when it moves up.
void TCheckListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!FDragging || FDropRow < 0 || FDropRow == FPressRow)
        return;
    const QRect target = visualItemRect(item(FDropRow));
    const int y = FDropRow > FPressRow ? target.bottom() : target.top();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(target.left(), y, target.right(), y);
}

void TCheckListBox::EditText(int row) {
    QListWidgetItem* it = item(row);
    if (it == nullptr)
        return;
    CloseEditor(false);
    if (FEditor == nullptr) {
        FEditor = new QLineEdit(viewport());
        FEditor->setFrame(false);
        FEditor->installEventFilter(this);
    }
    scrollToItem(it);
    const QRect rect = visualItemRect(it);
    const int left = CheckRect(row).right() + 2;
    FEditor->setGeometry(left, rect.top(), rect.right() - left + 1, rect.height());
    const QString edited = it->data(EditedRole).toString();
    FEditor->setText(edited.isEmpty() ? it->text() : edited);
    FEditor->selectAll();
    FEditedRow = row;
    FEditor->show();
    FEditor->setFocus();
}

void TCheckListBox::CloseEditor(bool confirm) {
    const int row = std::exchange(FEditedRow, -1);
    if (row < 0)
        return;
    const QString text = FEditor->text();
    const bool focused = FEditor->hasFocus();
    FEditor->hide();
    if (focused)
        setFocus();
    if (confirm && OnRename)
        OnRename(this, row, text);
}

// While the editor is open every key is its own, the window's shortcuts included; leaving
// it confirms as Enter does.
bool TCheckListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEditor || FEditedRow < 0)
        return QListWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            CloseEditor(key != Qt::Key_Escape);
            return true;
        }
        return false;
    }
    case QEvent::FocusOut:
        CloseEditor(true);
        return false;
    default:
        return false;
    }
}
