#pragma once
// The errors the drawing surface and its file code raise. Every one carries the text the
// user sees in the application's error box.

#include "platform/PictureLimits.h"

#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture whose headers are not a BMP we accept ("Bitmap image is not valid").
class EInvalidGraphic : public EPlatformError {
public:
    EInvalidGraphic() : EPlatformError("Bitmap image is not valid") {}
};

// A layer file whose layer count is below zero ("Layer file is not valid").
class EInvalidLayerFile : public EPlatformError {
public:
    EInvalidLayerFile() : EPlatformError("Layer file is not valid") {}
};

// A file naming more layers than a picture may have ("Picture has more than 4096 layers").
class ETooManyLayers : public EPlatformError {
public:
    ETooManyLayers()
        : EPlatformError("Picture has more than " + std::to_string(MaxLayerCount) + " layers") {}
};

// A stream ended before a block that had to be there ("Stream read error").
class EReadError : public EPlatformError {
public:
    EReadError() : EPlatformError("Stream read error") {}
};

// A stream took fewer bytes than were written ("Stream write error").
class EWriteError : public EPlatformError {
public:
    EWriteError() : EPlatformError("Stream write error") {}
};

// An existing file could not be opened: "Cannot open file "<name>". <system text>".
class EFOpenError : public EPlatformError {
public:
    EFOpenError(const std::string& fileName, const std::string& reason)
        : EPlatformError("Cannot open file \"" + fileName + "\". " + reason) {}
};

// A file could not be created or emptied: "Cannot create file "<name>". <system text>".
class EFCreateError : public EPlatformError {
public:
    EFCreateError(const std::string& fileName, const std::string& reason)
        : EPlatformError("Cannot create file \"" + fileName + "\". " + reason) {}
};

// A file could not be written because its disk, or the user's share of it, is full:
// "Cannot write file "<name>". Disk full".
class EDiskFull : public EPlatformError {
public:
    explicit EDiskFull(const std::string& fileName)
        : EPlatformError("Cannot write file \"" + fileName + "\". Disk full") {}
};

// A surface could not get the memory its size needs.
class EOutOfMemory : public EPlatformError {
public:
    EOutOfMemory() : EPlatformError("Out of memory") {}
};
