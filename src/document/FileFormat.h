#pragma once
// The format of the file a picture belongs to, which "저장하기" writes it back in.

#include <string>

enum class TFileKind { LayerFile, OpenRaster, Picture };

struct TFileFormat {
    TFileKind Kind = TFileKind::LayerFile;
    // A picture's format as its content named it when read, or as a save chose it by the
    // name's extension: "png", "jpeg", "bmp", "gif", …; empty for the layered kinds.
    std::string Picture;
    // The quality a JPEG is written back at.
    int Quality = -1;
    // Whether partly transparent pixels became opaque or transparent when it was read, so
    // that writing it back would lose them.
    bool SoftEdgesReduced = false;

    bool operator==(const TFileFormat&) const = default;
};
