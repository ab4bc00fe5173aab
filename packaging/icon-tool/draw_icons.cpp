// Draws the parleybird mark (a perched bird, one colour on transparent, so macOS can use
// it as a template image) and writes every bundle icon into the folder given:
// 32x32.png, 128x128.png, 128x128@2x.png, icon.icns and icon.ico.
// Run by hand when the mark changes; the results are committed.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtEndian>

#include <cstdio>

namespace {

// The mark on a 100 x 100 grid.
QPainterPath bird() {
    // The ellipse is built at the origin so the rotation turns it about its own centre; it is then
    // moved to (46, 58).
    QPainterPath body;
    body.addEllipse(QPointF(0, 0), 30, 19);
    body = QTransform().translate(46, 58).rotate(-18).map(body);

    QPainterPath head;
    head.addEllipse(QPointF(70, 35), 13, 13);

    QPainterPath beak;
    beak.moveTo(80, 30);
    beak.lineTo(96, 37);
    beak.lineTo(80, 42);
    beak.closeSubpath();

    QPainterPath tail;
    tail.moveTo(24, 60);
    tail.lineTo(4, 56);
    tail.lineTo(12, 74);
    tail.lineTo(30, 71);
    tail.closeSubpath();

    QPainterPath legs;
    legs.addRect(40, 72, 4, 20);
    legs.addRect(52, 70, 4, 22);
    legs.addRect(32, 90, 32, 4);  // the perch

    QPainterPath eye;
    eye.addEllipse(QPointF(73, 32), 3, 3);

    QPainterPath wing;
    wing.moveTo(30, 56);
    wing.cubicTo(42, 44, 58, 46, 64, 56);
    wing.cubicTo(54, 54, 42, 56, 30, 60);
    wing.closeSubpath();

    // Joins the solid parts into one path, then cuts the eye and the wing outline out of it as
    // transparent holes.
    return body.united(head).united(beak).united(tail).united(legs).subtracted(eye).subtracted(wing);
}

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // Filling with transparent first leaves everything outside the mark at alpha zero.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales the 100-unit grid to the image: for example, size 32 gives a factor of 0.32.
    painter.scale(size / 100.0, size / 100.0);
    painter.fillPath(bird(), Qt::black);
    return image;
}

QByteArray png(int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image as PNG into the in-memory buffer rather than a file.
    draw(size).save(&buffer, "PNG");
    return bytes;
}

void append_be32(QByteArray& out, quint32 value) {
    // Lengths in the icns container are stored big-endian.
    const quint32 be = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&be), 4);
}

void append_le(QByteArray& out, quint32 value, int bytes) {
    // Writes the given count of bytes lowest first: for example, value 1 over 2 bytes gives 01 00.
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// Apple icon image: PNG payloads under their size's type code.
QByteArray icns() {
    const QList<QPair<QByteArray, int>> types{{"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128},
                                              {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
    QByteArray entries;
    for (const auto& [type, size] : types) {
        const QByteArray data = png(size);
        entries += type;
        // Each entry's length counts its 4-byte type and 4-byte length as well as the PNG, hence
        // the +8.
        append_be32(entries, quint32(data.size() + 8));
        entries += data;
    }
    QByteArray out("icns");
    // The file length likewise includes the 8-byte header in front of all the entries.
    append_be32(out, quint32(entries.size() + 8));
    return out + entries;
}

// Windows icon: a directory of PNG images (supported since Windows Vista).
QByteArray ico() {
    const QList<int> sizes{16, 24, 32, 48, 64, 256};
    QByteArray header;
    // The header holds reserved 0, then type 1, then the image count, each 2 bytes.
    append_le(header, 0, 2);
    append_le(header, 1, 2);
    append_le(header, quint32(sizes.size()), 2);
    QByteArray images;
    // Image data starts after the 6-byte header and one 16-byte entry per size: 6 + 16 × 6 = 102
    // for six sizes.
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (int size : sizes) {
        const QByteArray data = png(size);
        // Width and height are single bytes, so 256 is written as 0.
        append_le(header, size >= 256 ? 0 : quint32(size), 1);
        append_le(header, size >= 256 ? 0 : quint32(size), 1);
        append_le(header, 0, 2);   // no palette, reserved
        append_le(header, 1, 2);   // planes
        append_le(header, 32, 2);  // bits per pixel
        append_le(header, quint32(data.size()), 4);
        append_le(header, offset, 4);
        // Each following image starts where this one ends.
        offset += quint32(data.size());
        images += data;
    }
    return header + images;
}

bool write(const QDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    // A short write counts as a failure, as does a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The && chain stops at the first failed write, so later files are not attempted.
    const bool ok = write(folder, QStringLiteral("32x32.png"), png(32)) && write(folder, QStringLiteral("128x128.png"), png(128)) &&
                    write(folder, QStringLiteral("128x128@2x.png"), png(256)) && write(folder, QStringLiteral("icon.icns"), icns()) &&
                    write(folder, QStringLiteral("icon.ico"), ico());
    return ok ? 0 : 1;
}
