#pragma once
// Picture files: every import and every export of a picture, BMP by the platform's own
// reader and writer, the other formats by Qt's. An import is held to one memory rule: it is
// refused with EOutOfMemory, before anything is decoded, when the bytes it needs for each
// pixel (the picture as decoded and the copies the import makes of it) times its pixels pass
// MemoryBudget().

#include "platform/Bitmap.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

// The name the platform's file calls take for a name Qt gives (QFile's encoding of file
// names); texts built from it read as the user's name.
std::string NativeFileName(const QString& fileName);

// Whether format, as Qt names the format it finds in a picture's content
// (QImageReader::imageFormat), is one of the raster formats read here: BMP, PNG, JPEG, GIF,
// ICO/CUR, PBM/PGM/PPM, XBM/XPM, WebP, TIFF, TGA, WBMP, ICNS and MNG. Whatever else an
// installed Qt plugin reads (SVG, PDF and the like, which may name other files) is never
// decoded: every import, paste and layer is held to this list.
bool IsReadablePictureFormat(const QByteArray& format);

// The lower-case suffixes of every picture format that can be read, BMP included, sorted.
QStringList ReadablePictureSuffixes();

// Whether the platform's BMP reader takes the file: it begins with "BM", or its name ends in
// ".bmp" and no reader of a readable format knows its content (the BMP reader then says what
// is wrong with it).
bool IsBmpFile(const QString& fileName);

// Bytes an import needs for each pixel of a picture that Qt decodes into format: the
// decoded picture (16, the widest format, when the reader does not say), its 32-bit
// conversion, the imported picture and the floating piece's copy of it.
std::uint64_t ImportBytesPerPixel(QImage::Format format);

// Whether a picture of size that Qt decoded into format may be imported: within the bitmap
// limits, and its import (ImportBytesPerPixel) within MemoryBudget().
bool CanImport(const QSize& size, QImage::Format format);

// Reads the picture file fileName into target as a 32-bit picture. A BMP (IsBmpFile) is read
// by the platform's reader, pixels of exactly clKeyColor becoming black, and a file that is
// no valid BMP raises; any other format is read by ReadPicture, whose transparent pixels
// become clKeyColor. A BMP whose pixel rows are cut short keeps only its top-left part of
// at most keep's size (the canvas's, for an import), its missing rows black. An import past
// the memory rule raises EOutOfMemory with target unchanged. False when target is null, the
// file does not exist or ReadPicture cannot read it.
bool LoadPictureFile(TBitmap* target, const QString& fileName,
                     QSize keep = QSize(MaxBitmapSide, MaxBitmapSide));

// What a picture read was, beside its pixels.
struct TPictureRead {
    // The format its content is, as Qt names it ("png", "jpeg", "gif", …; "bmp" for the
    // platform's reader).
    QByteArray Format;
    // Whether some pixel was neither opaque nor transparent, and so became one of them.
    bool SoftEdges = false;
};
// The same as LoadPictureFile, telling in read what the picture was when it was read.
bool LoadPictureFile(TBitmap* target, const QString& fileName, QSize keep, TPictureRead& read);

// Reads fileName with the Qt reader its content asks for into target as an imported picture
// (ImportImage). False, target unchanged, when the content is no readable format
// (IsReadablePictureFormat), the picture cannot be decoded or its size is beyond the bitmap
// limits; raises EOutOfMemory when its import would pass MemoryBudget(). The size the file
// declares is checked before anything is decoded. Qt's allocation limit is as it was after.
bool ReadPicture(const QString& fileName, TBitmap& target);
// The same from a picture's bytes, as another program hands them over.
bool ReadPicture(const QByteArray& bytes, TBitmap& target);

// The picture formats an export writes, chosen by the name's extension (any case): BMP by
// the platform's writer, PNG, JPEG (.jpg, .jpeg) and WebP by Qt's writers where their
// plugin is there. Each as "description (*.ext ...)" for a file dialog, BMP first.
QStringList WritablePictureFilters();
// Whether an export can write fileName: its extension names one of those formats.
bool CanWritePicture(const QString& fileName);
// The message an export gives for a name whose extension no writer knows: the name and the
// formats that can be written.
QString UnwritablePictureMessage(const QString& fileName);
// Writes picture, opaque, in the format of fileName's extension, replacing fileName as
// ReplaceFile does (no backup): BMP as the 32-bit file the screen export always wrote, JPEG
// at quality 90, WebP lossless. A failure raises; a name CanWritePicture refuses raises
// EWriteError with nothing written.
void WritePicture(const TBitmap& picture, const QString& fileName);
