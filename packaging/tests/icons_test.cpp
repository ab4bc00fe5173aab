/*
 * Checks the icon files shipped with the app by loading them with Qt. The PNG test needs each
 * image to be square at its listed size and every visible pixel to be pure black, so the shape
 * lives only in the alpha channel. The ICO and ICNS test counts the images each container holds.
 * For ICNS it walks the chunks by hand, so the expected chunk types and their order are pinned
 * exactly.
 */
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Joins the directory that the build defines as PARLEYBIRD_ICON_DIR with a file name.
QString icon(const char* name) { return QStringLiteral(PARLEYBIRD_ICON_DIR "/") + QLatin1String(name); }

// The tray uses the 32 x 32 image as a macOS template: one colour, shape in the alpha.
TEST(BundleIcons, PngsHaveTheirSizeAndAreOneColourOnTransparent) {
    const struct {
        const char* name;
        int size;
    } cases[] = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};
    for (const auto& c : cases) {
        // Format_ARGB32 is not premultiplied, so the colour channels read back unscaled by alpha.
        const QImage image = QImage(icon(c.name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(c.size, c.size)) << c.name;
        int opaque = 0;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Pixels with partial alpha count toward neither total, but they must still be
                // black.
                if (qAlpha(pixel) == 0) ++transparent;
                if (qAlpha(pixel) == 255) ++opaque;
                if (qAlpha(pixel) > 0) {
                    // The OR of the three channels is zero only when red, green and blue are all
                    // zero.
                    ASSERT_EQ(qRed(pixel) | qGreen(pixel) | qBlue(pixel), 0) << c.name;
                }
            }
        }
        // Integer division sets the floors. For 32 x 32 the image needs more than 102 opaque
        // pixels and more than 341 fully transparent ones.
        EXPECT_GT(opaque, c.size * c.size / 10) << c.name;
        EXPECT_GT(transparent, c.size * c.size / 3) << c.name;
    }
}

TEST(BundleIcons, IcoAndIcnsHoldEverySize) {
    QImageReader ico(icon("icon.ico"), "ico");
    ASSERT_TRUE(ico.canRead()) << ico.errorString().toStdString();
    EXPECT_EQ(ico.imageCount(), 6);

    QFile icns_file(icon("icon.icns"));
    ASSERT_TRUE(icns_file.open(QIODevice::ReadOnly));
    const QByteArray icns = icns_file.readAll();
    // The container starts with the four bytes "icns", then a big-endian total length that must
    // equal the file size.
    ASSERT_TRUE(icns.startsWith("icns"));
    EXPECT_EQ(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));
    QStringList types;
    // Each chunk is a 4-byte type followed by a 4-byte big-endian length that counts those 8
    // header bytes. The loop stops when fewer than 8 bytes remain.
    for (qsizetype at = 8; at + 8 <= icns.size();) {
        const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
        // A length under 8 would make "at" stop moving or run backwards, so the walk halts there
        // instead of looping.
        ASSERT_GE(length, 8u);
        types << QString::fromLatin1(icns.mid(at, 4));
        // Each chunk's payload must decode as a PNG of non-zero width.
        EXPECT_TRUE(QImage::fromData(icns.mid(at + 8, length - 8), "PNG").width() > 0) << types.last().toStdString();
        at += length;
    }
    EXPECT_EQ(types, (QStringList{"icp4", "icp5", "icp6", "ic07", "ic08", "ic09", "ic10"}));
}

}  // namespace
