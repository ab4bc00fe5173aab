#include "shell/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace pb {

// Drawn in code: a round speech bubble with a tail, the shape the menu bar tints.
QIcon default_window_icon() {
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QRectF(3, 3, 26, 22));
    const QPointF tail[] = {{9, 21}, {7, 30}, {16, 24}};
    painter.drawPolygon(tail, 3);
    painter.end();
    return QIcon(image);
}

}  // namespace pb
