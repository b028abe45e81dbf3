/*
 * Fills a read-only table from the given rows once, in the constructor, and closes through the
 * dialog's reject.
 */
#include "window/KeysDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TKeysDialog::TKeysDialog(const std::vector<std::pair<QString, QString>>& rows, QWidget* parent)
    : QDialog(parent), FTable(new QTableWidget(int(rows.size()), 2, this)) {
    setWindowTitle(tr("단축키"));
    FTable->setHorizontalHeaderLabels({tr("동작"), tr("키")});
    FTable->verticalHeader()->hide();
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < int(rows.size()); ++row) {
        // The table takes ownership of its items.
        FTable->setItem(row, 0, new QTableWidgetItem(rows[std::size_t(row)].first));
        FTable->setItem(row, 1, new QTableWidgetItem(rows[std::size_t(row)].second));
    }
    // Columns are fitted before rows, because a wrapped text's height depends on its column's
    // width; the dialog's width below is then taken from the fitted header.
    FTable->resizeColumnsToContents();
    FTable->resizeRowsToContents();
    FTable->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("닫기"));
    // Close has the reject role, so the button box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(FTable->horizontalHeader()->length() + 48, 480);
}
