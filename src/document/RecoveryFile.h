#pragma once
// The recovery file: the whole unsaved document as the editor keeps it aside while work is
// under way, so that a crash loses at most the last interval. Over TStream and TBitmap only.
//
// Layout, integers little-endian:
//   "TSRV"                        4 bytes, the magic
//   version                       u32, RecoveryFileVersion
//   file name length, file name   u32, then that many UTF-8 bytes: the layer file the work
//                                 belongs to, empty for none; at most MaxRecoveryNameBytes
//   picture width, height         i32 each: the layers' common size
//   picture mode                  u8: how the picture's size is kept (0: it follows the
//                                 window, 1: it is fixed)
//   current index                 i32, stored as the stack had it (it may name no layer)
//   layers                        the layer file's form (LayerFile.h): count, then per layer
//                                 the visibility byte and a 24-bit BMP
//   layer names                   per layer, bottom first: u32 length, then that many UTF-8
//                                 bytes (none for a layer without a name of its own)
//   piece flag                    u8: 0 no floating piece, 1 one follows
//   piece                         left, top (i32 each, relative to the canvas), its
//                                 picture as a BMP, a u32 outline point count and that many
//                                 points (x, y as i32, relative to the piece; none for a
//                                 rectangular piece)
// Nothing may follow.
//
// Version 1, the editor's first, has no layer names and only mode 0; it is still read, and
// its layers come back without names.

#include "platform/Errors.h"
#include "platform/LayerFile.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLayerStack;
class TStream;

constexpr std::uint32_t RecoveryFileVersion = 2;
constexpr std::uint32_t MaxRecoveryNameBytes = 16 * 1024;

// A recovery file that is not one we wrote, or is damaged ("Recovery file is not valid").
class EInvalidRecoveryFile : public EPlatformError {
public:
    EInvalidRecoveryFile() : EPlatformError("Recovery file is not valid") {}
};

struct TRecoveryPiece {
    int Left = 0;
    int Top = 0;
    std::unique_ptr<TBitmap> Bitmap;
    // The free-form outline relative to the piece; empty for a rectangle.
    std::vector<TPoint> Points;
};

struct TRecoveryState {
    std::string FileName;
    int Width = 0;
    int Height = 0;
    // The picture keeps its size whatever the window's (TLayerStack::FixedSize).
    bool FixedSize = false;
    int ItemIndex = 0;
    // Where the layers begin in the file read (a layer file's stream form from there).
    std::int64_t LayersAt = 0;
    std::vector<TLayerRecord> Layers;
    // One per layer, in the same order; empty for a layer without a name of its own.
    std::vector<std::string> LayerNames;
    std::unique_ptr<TRecoveryPiece> Piece;
};

// The stack's layers as they are now, each sharing its pixels with the layer (TBitmap::Share):
// no pixel is copied, and later drawing on the layers leaves the snapshot as it was.
TRecoveryState SnapshotDocument(const TLayerStack& stack);

// Writes state as one recovery file at the stream's position, a layer past LayerNames
// without a name; EWriteError when the stream does not take every byte. Each layer's pixels are let
// go of once written, so that drawing on a layer that is already in the file copies nothing while
// the rest is written.
void WriteRecoveryFile(TStream& stream, TRecoveryState& state);

// Reads a whole recovery file. Every size is checked before anything is allocated for it:
// names, layers and piece against the stream's remaining bytes and MemoryBudget() together.
// Raises EInvalidRecoveryFile for a wrong magic or version, a name too long, a bad picture
// size or mode, a layer name cut short, a piece flag other than 0 or 1, a piece cut short
// or bytes after the end;
// what ReadLayerFile and the BMP reader raise for the layers and the piece's picture; and
// EOutOfMemory beyond the budget. Nothing is returned then.
TRecoveryState ReadRecoveryFile(TStream& stream);
