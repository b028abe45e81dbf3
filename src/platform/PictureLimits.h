#pragma once
// Limits every reader of a picture holds a file to before it builds anything.

// The most layers a picture may have: far more than any real work uses, and few enough that
// the layer list and the history stay quick. A file naming more is refused as a whole.
constexpr int MaxLayerCount = 4096;
