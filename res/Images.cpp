#include "res/Images.h"

#include "res/resource.h"

#include <QImage>
#include <QPixmapCache>
#include <QString>

namespace res {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;      // transparent colour of the tree images
constexpr QRgb kLightGrey = 0xFFC0C0C0u;  // transparent colour of the toolbar and menu images

// The pictures are 16-colour bitmaps with a colour that stands for "no pixel",
// as masked image lists treat them; the alpha channel carries that here.
QPixmap LoadMasked(const QString& path, QRgb transparent) {
    const QString key = QStringLiteral("talver:") + path;
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QImage image(path);
    if (image.isNull()) return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

QPixmap TreeImage(int index) {
    if (index < 0 || index > 7) return {};
    return LoadMasked(QStringLiteral(":/res/images/tree%1.xpm").arg(IDB_TREE_FIRST + index), kWhite);
}

QIcon TreeItemIcon(int normal) {
    QIcon icon;
    icon.addPixmap(TreeImage(normal), QIcon::Normal);
    icon.addPixmap(TreeImage(normal + 1), QIcon::Selected);
    return icon;
}

QPixmap ToolbarImage(int index) {
    if (index < 0 || index > 10) return {};
    return LoadMasked(QStringLiteral(":/res/images/toolbar%1.xpm").arg(index, 2, 10, QLatin1Char('0')), kLightGrey);
}

QPixmap MenuImage(int bitmapId) {
    if (bitmapId < IDB_MENU_FIRST || bitmapId > IDB_MENU_FIRST + 10) return {};
    return LoadMasked(QStringLiteral(":/res/images/menu%1.xpm").arg(bitmapId), kLightGrey);
}

QIcon AppIcon() {
    QIcon icon;
    // The icon's transparent parts are already "None" in its pictures.
    icon.addPixmap(QPixmap(QStringLiteral(":/res/images/icon128_32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/res/images/icon128_16.xpm")));
    return icon;
}

QCursor HandCursor() {
    const QPixmap hand(QStringLiteral(":/res/images/cursor%1.xpm").arg(IDC_HAND_CURSOR));
    if (hand.isNull()) return QCursor(Qt::PointingHandCursor);
    return QCursor(hand, 5, 0);
}

}  // namespace res
