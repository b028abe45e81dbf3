#include "pictures/ClipboardPicture.h"

#include "pictures/PictureConvert.h"
#include "pictures/PictureFile.h"
#include "platform/Errors.h"

#include <QImage>
#include <QMimeData>
#include <QString>

bool ReadClipboardPicture(const QMimeData* data, TBitmap& target) {
    if (data == nullptr)
        return false;
    // Qt's own type for a picture and the picture types by name, in the order offered.
    const QString qtPicture = QStringLiteral("application/x-qt-image");
    bool offered = false;
    for (const QString& type : data->formats()) {
        if (type != qtPicture && !type.startsWith(QStringLiteral("image/")))
            continue;
        const QByteArray bytes = data->data(type);
        if (bytes.isEmpty())
            continue;
        offered = true;
        if (ReadPicture(bytes, target))
            return true;
    }
    // Bytes in no format read give nothing: Qt's own picture would be those bytes decoded by
    // any plugin. Only a picture this process put there is held as a picture, with no bytes.
    if (offered || !data->data(qtPicture).isEmpty())
        return false;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    if (!CanImport(image.size(), image.format()))
        throw EOutOfMemory();
    ImportImage(image, target);
    return true;
}
