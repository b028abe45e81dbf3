#pragma once
// The picture the clipboard offers, as a paste takes it.

#include "platform/Bitmap.h"

class QMimeData;

// Reads the picture data offers into target as an imported picture (ImportImage): the bytes
// of a picture type, which only the readable formats' readers decode (IsReadablePictureFormat)
// whatever type they are offered as, or a picture this process put there, held as a picture
// with no bytes and taken as it is. Bytes are never handed to Qt's own conversion, which
// would decode them with any installed plugin. False, target unchanged, when data holds no
// picture that can be read; raises EOutOfMemory when its import would pass MemoryBudget().
bool ReadClipboardPicture(const QMimeData* data, TBitmap& target);
