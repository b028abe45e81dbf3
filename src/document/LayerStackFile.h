#pragma once
// A layer stack's layers and the layer file (platform/LayerFile.h): writing a stack's layers
// with their visibility bytes, and reading a whole file into new layers without touching any
// stack, so that a damaged file leaves the open picture as it was, and a stack's loads and
// saves of the layer file, which put what was read in place (TLayerStack::LoadLayers). File
// errors are raised.

#include "document/ImageLayer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLayerStack;
class TStream;

// Layers bottom first, as a stack holds them.
using TLayerList = std::vector<std::unique_ptr<TImageLayer>>;

// A layer file read into layers that no stack holds yet.
struct TLoadedLayers {
    // Bottom first, visible as the file says, all of the picture's size.
    TLayerList Layers;
    // The picture's size: the largest record's or the size asked for, whichever is larger;
    // the size asked for when the file holds no layers.
    int Width = 0;
    int Height = 0;
};

// Writes every layer with its visibility byte onto stream.
void SaveLayersToStream(TStream& stream, const TLayerList& layers);
// The same into a file; the previous file becomes fileName + "~".
void SaveLayersToFile(const std::string& fileName, const TLayerList& layers);
// Reads a layer file from the stream's position into layers of at least width x height;
// smaller records grow to the picture's size with clKeyColor at the right and bottom.
TLoadedLayers LoadLayersFromStream(TStream& stream, int width, int height);
// The same from a file; nothing when no file has that name (or it is a folder).
std::optional<TLoadedLayers> LoadLayersFromFile(const std::string& fileName, int width, int height);

// A stack's layers with their visibility bytes into a file, the previous file becoming
// fileName + "~"; the picture then counts as saved.
void SaveToFile(TLayerStack& stack, const std::string& fileName);
// The same onto a stream, which saves nothing.
void SaveToStream(const TLayerStack& stack, TStream& stream);
// Replaces the stack by the file's layers once the whole file has been read (see
// TLayerStack::LoadLayers). The picture takes the size of the largest record or the canvas,
// whichever is larger; smaller records grow to it with clKeyColor at the right and bottom.
// With a fixed size the picture takes the largest record's size alone. False when no file
// has that name (or it is a folder); a damaged file raises and leaves the stack as it was.
bool LoadFromFile(TLayerStack& stack, const std::string& fileName);
// The same from a stream positioned at the layer count.
void LoadFromStream(TLayerStack& stack, TStream& stream);
