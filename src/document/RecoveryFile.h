#pragma once
// The recovery file: the whole unsaved document as the editor keeps it aside while work is
// under way, so that a crash loses at most the last interval. Over TStream, TBitmap and
// TTileSurface only.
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
//   layers                        the layer file's form (LayerFile.h): count (at most
//                                 MaxLayerCount), then per layer the visibility byte and a
//                                 BMP holding every pixel of the picture's size
//   layer names                   per layer, bottom first: u32 length, then that many UTF-8
//                                 bytes (none for a layer without a name of its own)
//   piece flag                    u8: 0 no floating piece, 1 one follows
//   piece                         left, top (i32 each, relative to the canvas, each within
//                                 MaxPieceMargin of the picture), its picture as a BMP holding
//                                 every pixel, a u32 outline point count (at most
//                                 MaxOutlinePoints) and that many points (x, y as i32,
//                                 relative to the piece and within its picture; none for a
//                                 rectangular piece)
// Nothing may follow.
//
// Version 1, the editor's first, has no layer names and only mode 0; it is still read, and
// its layers come back without names.
//
// Version 3 keeps layers as tiles and grows by appending what changed. After the magic and
// the version come sections, each one whole state of the work:
//   body length                   u64, then the body, then the commit record: "TSRC" and the
//                                 body length again. A section without its commit record is
//                                 a write cut short: the first one makes the file damaged,
//                                 a later one and all after it are left out, so the file
//                                 reads as the last section committed.
//   body                          u8 kind (0: whole, only first; 1: changes, only later),
//                                 the file name, picture size, mode and current index as in
//                                 version 2, the layer count (at most MaxLayerCount), per
//                                 layer: the visibility byte, its opacity (u8) and blend mode
//                                 (u8, TBlendMode, below BlendModeCount), its name (u32 length,
//                                 bytes), its width and height (i32 each, the picture's), its
//                                 source (u32: the index of the previous section's layer it starts
//                                 from, each used once at most, or NoRecoverySource for a
//                                 layer starting blank; always that in a whole section), a
//                                 u32 tile count and the tiles in rising order of row, then
//                                 column: column and row (u16 each), a form byte and its
//                                 pixels: 0 blank (only over a source), 1 the tile's 64 x 64
//                                 premultiplied B, G, R, A words (16384 bytes), 2 one word
//                                 for every pixel; then the piece flag and piece as in
//                                 version 2. A layer holds its source's tiles with these
//                                 replacing theirs. Colours above their alpha are read as
//                                 the alpha.

#include "platform/BlendMode.h"
#include "platform/Errors.h"
#include "platform/LayerFile.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class TLayerStack;
class TStream;

constexpr std::uint32_t RecoveryFileVersion = 2;
constexpr std::uint32_t TiledRecoveryFileVersion = 3;
constexpr std::uint32_t NoRecoverySource = 0xFFFFFFFFu;
constexpr std::uint32_t MaxRecoveryNameBytes = 16 * 1024;
// The most points a free-form piece's outline keeps in the file, far more than a drawn
// outline has. Cutting the piece out again costs its rows times its points, so a file may
// not ask for more; a longer outline is written as a rectangular piece, whose pixels are the
// same.
constexpr std::uint32_t MaxOutlinePoints = 1u << 20;
// How far the piece may float beyond the picture's edges, in pixels: more than a drag can
// take it, and little enough that no coordinate arithmetic on it can overflow.
constexpr int MaxPieceMargin = 65535;
static_assert(MaxPieceMargin < std::numeric_limits<int>::max() / 8);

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
    // Every layer of the picture's size.
    std::vector<TLayerRecord> Layers;
    // One per layer, in the same order; empty for a layer without a name of its own.
    std::vector<std::string> LayerNames;
    // What tells the layers apart from one snapshot to the next (the layer objects), so that
    // a write of changes finds each layer's tiles of the last write; empty when unknown.
    std::vector<const void*> LayerIds;
    // One per layer, or empty for every layer plain (opacity 255, TBlendMode::Normal): versions
    // 1 and 2 keep neither.
    std::vector<std::uint8_t> LayerOpacities;
    std::vector<TBlendMode> LayerModes;
    std::unique_ptr<TRecoveryPiece> Piece;
};

// The stack's layers as they are now, each sharing its pixels with the layer (TTileSurface::Share):
// no pixel is copied, and later drawing on the layers leaves the snapshot as it was.
TRecoveryState SnapshotDocument(const TLayerStack& stack);

// Writes state as one recovery file at the stream's position, a layer past LayerNames
// without a name; EWriteError when the stream does not take every byte. Each layer's pixels are let
// go of once written, so that drawing on a layer that is already in the file copies nothing while
// the rest is written. A piece floating beyond MaxPieceMargin is written at that margin, and
// an outline longer than MaxOutlinePoints as a rectangular piece, so the file stays readable.
void WriteRecoveryFile(TStream& stream, TRecoveryState& state);

// Writes state as one version 3 recovery file at the stream's position, each layer its tiles;
// state keeps its layers, so that it can be the previous state of a later append.
void WriteTiledRecoveryFile(TStream& stream, const TRecoveryState& state);

// What a write of changes against a previous state costs beside a whole write.
struct TRecoveryChangeCost {
    // Tiles that are not blank in the new state, and tiles written by the changes.
    std::uint64_t Tiles = 0;
    std::uint64_t ChangedTiles = 0;
    // Bytes at most: of the section of changes, and of a whole file.
    std::uint64_t ChangeBytes = 0;
    std::uint64_t WholeBytes = 0;
};
TRecoveryChangeCost RecoveryChangeCost(const TRecoveryState& previous, const TRecoveryState& state);

// Appends at the stream's position a section holding state as changes against previous, the
// state the file's last committed section holds (both keep their layers). beforeCommit, when
// given, is called once everything but the commit record is written, so that the caller can
// make those bytes durable first. EWriteError when the stream does not take every byte.
void AppendRecoveryChanges(TStream& stream, const TRecoveryState& previous,
                           const TRecoveryState& state,
                           const std::function<void()>& beforeCommit = {});

// What a recovery file holds, as far as a list of works shows it, and the memory restoring
// it takes: the layers, the stack's work layer, the piece with its lifted copy and outline.
struct TRecoverySummary {
    std::string FileName;
    int Width = 0;
    int Height = 0;
    int Layers = 0;
    bool HasPiece = false;
    std::uint64_t Bytes = 0;
};

// Reads a whole recovery file and checks every part of it, decoding no pixel and allocating
// nothing for its layers, names or outline. Raises, for a damaged file only:
// EInvalidRecoveryFile for a wrong magic or version, a name too long, a bad picture size or
// mode, more than MaxLayerCount layers, a layer picture cut short, run-length coded or of
// another size than the picture, a layer name cut short, a piece flag other than 0 or 1, a
// piece cut short or placed beyond MaxPieceMargin, an outline longer than MaxOutlinePoints
// or with a point outside the piece, or bytes after the end; EInvalidLayerFile for a layer
// count below 0; and what the BMP reader raises for headers it refuses.
// Version 3 is refused as damaged for a section body that is not sound, and when no section is
// committed; its layers come back as tiles (TLayerRecord::Tiles).
TRecoverySummary ScanRecoveryFile(TStream& stream);

// Reads a whole recovery file: first checked as ScanRecoveryFile does, raising as it does;
// then EOutOfMemory when restoring it would pass MemoryBudget(), so a file that does not fit
// now is told apart from a damaged one; only then are its pixels decoded.
TRecoveryState ReadRecoveryFile(TStream& stream);

// Puts the layers of state into stack as a load does, in its size mode (a fixed picture
// without layers keeps the size the file gives, when the stack can have it), with their names
// and the current index; the history starts anew. The layers are taken from state. Raises
// EOutOfMemory when the stack cannot take them, and stays as it was then.
void RestoreDocument(TLayerStack& stack, TRecoveryState& state);
