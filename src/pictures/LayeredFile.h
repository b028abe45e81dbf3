#pragma once
// The layered files a picture is opened from and saved to: the layer file
// (document/LayerStackFile.h) and OpenRaster (OpenRasterFile.h). Every command that opens or
// saves one goes through here, so that the format is decided in one place.

#include "document/FileFormat.h"

#include "pictures/OpenRasterStack.h"

#include <QString>
#include <optional>

class TLayerStack;

enum class TLayeredFormat { LayerFile, OpenRaster };

// The format a save chooses by the name's extension (any case): OpenRaster for ".ora", the
// layer file for every other name.
TLayeredFormat LayeredFormatOfName(const QString& fileName);

// Whether fileName is opened as a layered file rather than as a picture: its name ends in
// ".ilf" or ".ora" (any case), or its content is OpenRaster or begins as a layer file does
// (its count, then a record's visibility byte and "BM"), whatever its name.
bool IsLayeredFile(const QString& fileName);

// The file format of a layered format's files.
TFileFormat FileFormatOf(TLayeredFormat format);

// Replaces stack by the file's layers, deciding the format by the content, the file opened
// once: OpenRaster when it is one (its size then fixed), otherwise the layer file, which has
// no signature. A file named ".ora" that is no OpenRaster file is refused as one. Nothing when
// no file has that name (or it is a folder); a file that cannot be read raises and leaves
// the stack as it was. The format read otherwise; notes, when given, takes what an OpenRaster
// read could not keep (none for a layer file).
std::optional<TLayeredFormat> LoadLayered(const QString& fileName, TLayerStack& stack,
                                          TOpenRasterNotes* notes = nullptr);

// Writes stack's layers as format, replacing fileName with a backup (fileName + "~"), and
// counts the picture as saved. A failure raises and leaves fileName as it was.
void SaveLayered(const QString& fileName, TLayerStack& stack, TLayeredFormat format);
// The same in the format the name's extension chooses.
void SaveLayered(const QString& fileName, TLayerStack& stack);
