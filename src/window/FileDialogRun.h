#pragma once
// Runs a file dialog as every file command of the window does: a file type chosen in it is
// the extension a name typed without one gets, and the file name box's completion list goes
// with the dialog.

#include <QString>
#include <optional>

class QFileDialog;

// The extension of a name filter's first pattern, "png" for "PNG image (*.png)"; empty when
// that pattern is no plain "*.extension".
QString FilterSuffix(const QString& filter);

// Runs dialog as its caller set it up; the first confirmed name, or nothing when the user
// cancels.
std::optional<QString> RunFileDialog(QFileDialog* dialog);
