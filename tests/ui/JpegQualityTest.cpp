// The quality a JPEG was written at, found from its luminance table: every quality Qt's
// writer (libjpeg) writes, and the one Pillow wrote; damaged and foreign tables tell none.

#include "pictures/JpegQuality.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

QByteArray Jpeg(int quality) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TEST(JpegQuality, EveryQualityWrittenIsFoundAgain) {
    for (int quality = 1; quality <= 100; ++quality) {
        SCOPED_TRACE(quality);
        const std::optional<int> found = JpegQuality(Jpeg(quality));
        ASSERT_TRUE(found);
        // Qualities that give the same table write the same file.
        EXPECT_EQ(Jpeg(*found), Jpeg(quality));
        EXPECT_LE(*found, quality);
    }
    EXPECT_EQ(JpegQuality(Jpeg(75)), 75);
    EXPECT_EQ(JpegQuality(Jpeg(90)), 90);
    QFile pillow(QStringLiteral(TEST_DATA_DIR "/formats/photo_pillow.jpg"));
    ASSERT_TRUE(pillow.open(QIODevice::ReadOnly));
    EXPECT_EQ(JpegQuality(pillow.readAll()), 90);
}

TEST(JpegQuality, NoQualityWithoutAStandardTable) {
    const QByteArray good = Jpeg(80);
    const qsizetype table = good.indexOf("\xff\xdb");
    ASSERT_GT(table, 0);
    QByteArray foreign = good;
    foreign[table + 5 + 10] = char(foreign[table + 5 + 10] + 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"no JPEG", QByteArray("\x89PNG\r\n\x1a\n")},
        {"cut inside the table", good.left(table + 20)},
        {"cut before the table", good.left(table)},
        {"a table of no standard quality", foreign},
        {"a segment of length 0", QByteArray("\xff\xd8\xff\xe0\x00\x00", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegQuality(c.bytes), std::nullopt);
    }
}

} // namespace
