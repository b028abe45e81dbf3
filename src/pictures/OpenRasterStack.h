#pragma once
// An OpenRaster file's stack.xml: the picture's size and its layers, top first, with each
// layer's picture entry, name, place, opacity, blend mode (composite-op), visibility and
// whether it is the selected one.
//
// Reading keeps nested <stack>s (groups) as their layers in one flat list: a layer's x and y
// add its groups' (the outermost stack is the image, whose own x and y are not applied), its
// opacity is its own times its groups' (the outermost stack's included), it is visible when
// it and every stack around it are, and its name is the names of the groups around it and
// its own joined by "/" ("outer/inner/layer"; a group without a name adds nothing). What the
// flat list cannot hold is noted, for the window to tell once per load.

#include "platform/BlendMode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// One layer of the flat list.
struct TOpenRasterLayer {
    // The groups' names and the layer's own, joined by "/".
    QString Name;
    // The archive entry holding its picture, as written.
    QString Source;
    // Its place in the picture, its groups' offsets added; each offset is within 32 bits.
    qint64 X = 0;
    qint64 Y = 0;
    // Its own opacity times its groups', each from 0 to 1 (an absent or unreadable one is 1,
    // one outside 0..1 is clamped).
    double Opacity = 1;
    // Its own opacity alone.
    double OwnOpacity = 1;
    // composite-op as written; empty when the layer has none.
    QString CompositeOp;
    // The mode it names (Normal without one, BlendModeFromName otherwise); nothing for a mode
    // the editor does not know, which is composited as Normal and written back as it was read.
    std::optional<TBlendMode> Mode = TBlendMode::Normal;
    // Shown: not hidden itself (visibility="hidden") nor inside a hidden stack.
    bool Visible = true;
    // selected="true": the layer the other program had current.
    bool Selected = false;
};

// What a read could not keep, each at most once however often the file holds it.
struct TOpenRasterNotes {
    // A group whose composite-op is not Normal: its layers are blended one by one instead.
    bool GroupMode = false;
    // A group with isolation="isolate", which its layers, kept one by one, cannot be.
    bool GroupIsolation = false;
    // A layer's or group's composite-op outside the modes the editor knows (TBlendMode).
    bool UnknownMode = false;
    // An element of a stack that is neither a layer nor a stack (<text>, <filter> and the
    // like), left out.
    bool NotAPicture = false;

    bool Any() const { return GroupMode || GroupIsolation || UnknownMode || NotAPicture; }
    bool operator==(const TOpenRasterNotes&) const = default;
};

struct TOpenRasterStack {
    int Width = 0;
    int Height = 0;
    // Top first, as stack.xml lists them.
    std::vector<TOpenRasterLayer> Layers;
    TOpenRasterNotes Notes;
};

// Reads stack.xml. Raises EInvalidOpenRaster (OpenRasterFile.h) for a document without an
// <image>, a size outside 1..MaxBitmapSide, an x or y beyond 32 bits, stacks nested deeper
// than 1,024 levels, groups' names that would make the layers' names longer together than
// stack.xml may be, or XML that is not well formed; ETooManyLayers once more than
// MaxLayerCount layers are found, before the rest is read. Elements of other kinds are
// skipped, and the layers of a second outermost stack are read after the first's.
TOpenRasterStack ReadOpenRasterStack(const QByteArray& xml);

// stack.xml for stack, its layers in one stack: each layer's name, src, visibility, x, y and
// opacity, then its composite-op unless it is Normal (a mode the editor does not know is
// written as it was read), then selected="true" on a selected layer.
QByteArray WriteOpenRasterStack(const TOpenRasterStack& stack);

// One sentence for each thing notes holds, in the window's language, for the note the window
// shows after a load.
QStringList OpenRasterNoteTexts(const TOpenRasterNotes& notes);
