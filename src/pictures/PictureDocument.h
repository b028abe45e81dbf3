#pragma once
// A picture file (PNG, JPEG, BMP, …) as a document of its own: read into one layer of the
// picture's own size, and written back in its format with the layers flattened.

#include "document/FileFormat.h"
#include "document/LayerStackFile.h"
#include "pictures/SoftLoss.h"

#include <QSize>
#include <QString>
#include <optional>

class TLayerStack;

// JPEG's quality when the file does not tell the one it was written at (JpegQuality.h).
constexpr int DefaultJpegQuality = 90;

struct TPictureDocument {
    // One visible layer named after the file (its name without the extension), of the
    // picture's size, holding the picture as an import does (PictureConvert.h's ImportImage).
    TLoadedLayers Layers;
    // A JPEG's quality is the one it was written at where its tables tell it.
    TFileFormat Format;
};

// Reads fileName as a picture document, by the rules and with the refusals of
// LoadPictureFile (a BMP cut short keeping at most keep): nothing when it returns false,
// raising when it raises.
std::optional<TPictureDocument> ReadPictureDocument(const QString& fileName, QSize keep);

// Whether a picture of format can be written back: BMP, PNG, JPEG, WebP and TIFF, the last
// ones where Qt has their writer. Other formats (GIF, TGA, ICO, …) are saved under another
// name.
bool CanWriteBack(const TFileFormat& format);
// The picture format a save chooses by the name's extension (any case) among those
// CanWriteBack takes; nothing for any other name.
std::optional<TFileFormat> PictureFormatOfName(const QString& fileName);
// The format of a file known by its name alone (work recovered for it): OpenRaster for
// ".ora", a picture format by PictureFormatOfName, a picture that cannot be written back for
// the extension of another readable picture format, the layer file for every other name.
TFileFormat FileFormatOfName(const QString& fileName);
// The file dialog filters of those formats, "description|patterns" each, BMP first.
QString WriteBackFilters();

// What writing stack back as format would lose, for the question asked first: the layers
// merged into one, and the soft edges reduced when the picture was read.
struct TWriteBackLoss {
    bool Flattened = false;
    bool SoftEdges = false;
    bool Any() const { return Flattened || SoftEdges; }
};
TWriteBackLoss WriteBackLoss(const TLayerStack& stack, const TFileFormat& format);
// What of the soft content writing stack back as format would lose: the partial alpha of
// the flattened picture where the format keeps no alpha (BMP, JPEG). A flattened picture
// keeps the layers' opacity and modes in its pixels.
TSoftLoss WriteBackSoftLoss(const TLayerStack& stack, const TFileFormat& format);

// Writes the visible layers, flattened, to fileName in format (CanWriteBack), replacing it
// without a backup, and counts the picture as saved. Pixels no layer covers are transparent
// where the format keeps transparency (PNG, WebP, TIFF) and white elsewhere; JPEG is written
// at format's quality, WebP lossless. A failure raises and leaves fileName as it was.
void WritePictureDocument(const QString& fileName, TLayerStack& stack, const TFileFormat& format);
