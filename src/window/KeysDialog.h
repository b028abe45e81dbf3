#pragma once
// "단축키": every key of the window and what it does, in a two-column table that only shows.

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class QTableWidget;

class TKeysDialog : public QDialog {
    Q_OBJECT
public:
    // rows: what a key does, then the key, in the order shown.
    TKeysDialog(const std::vector<std::pair<QString, QString>>& rows, QWidget* parent);
    QTableWidget* Table() const { return FTable; }

private:
    QTableWidget* FTable;
};
