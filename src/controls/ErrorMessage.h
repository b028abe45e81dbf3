#pragma once
// What an error box says: a first line in the window's language telling what failed, naming the
// file when a file command failed, and under it the error's own text exactly as it was raised, so
// that the platform's words ("Bitmap image is not valid", "Stream write error", ...) stay.

#include <QString>
#include <exception>

// What a file command was doing with its file.
enum class TFileAction {
    Load, // reading a layer file, or a picture to import
    Save, // writing a layer file, or a picture to export
};

// Why a command failed, in the words the first line uses.
enum class TFileFault {
    Damaged,       // the content is not what its reader takes
    NotLayerFile,  // a picture or another kind of file given to the layer file command
    Unsupported,   // a picture in a format no reader knows
    OutOfMemory,   // EOutOfMemory, std::bad_alloc
    TooManyLayers, // more layers than a picture may have
    CannotOpen,    // EFOpenError
    CannotCreate,  // EFCreateError
    DiskFull,      // a write or create that found no space left
    WriteFailed,   // EWriteError
    Unknown,       // any other exception
};

// The fault error stands for. The disk-full and layer-limit errors are known by their text
// (any class); then EOutOfMemory and std::bad_alloc, EFOpenError, EFCreateError, EWriteError;
// every other EPlatformError is a reader refusing a file's content (the BMP, layer file,
// OpenRaster and recovery readers each raise their own), so it is Damaged.
TFileFault FaultOf(const std::exception& error);

// "<name>을(를) 불러올 수 없습니다: 파일이 손상되었습니다" or "<name>을(를) 저장할 수
// 없습니다: 디스크가 가득 찼습니다" and so on, then detail on a line of its own when there is
// one. An Unknown fault, and a fault of a file's content on a save, give no reason after the
// name.
QString FileErrorMessage(TFileAction action, const QString& name, TFileFault fault,
                         const QString& detail);
// The same with error's fault and its text as the detail.
QString FileErrorMessage(TFileAction action, const QString& name, const std::exception& error);

// An error outside a file command (a layer command, a picture command, a paste):
// "작업을 마칠 수 없습니다: 메모리가 부족합니다" and the like over error's text.
QString ErrorMessage(const std::exception& error);
// The same for an exception that is no std::exception and has no text.
QString UnknownErrorMessage();
