// Build-time helper: draws the icons that desktop icon themes install from the
// program's own 16-colour pictures, kept as XPM sources. A picture is only ever
// enlarged or reduced by whole factors, pixel by pixel, so every size keeps the
// hard edges of the pictures: no size is blurred by interpolation.
//
//   talver-icon-export application SIZE OUT.png PICTURE.xpm...
//       the program's picture, as large as whole factors allow, centred
//   talver-icon-export document SIZE OUT.png PICTURE.xpm...
//       a page with a folded corner that carries the program's picture (the
//       icon of a template file)
#include <QGuiApplication>
#include <QImage>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// A picture enlarged by `up` or reduced by `down` (one of them is 1).
struct PixelScale {
    const QImage* picture = nullptr;
    int up = 1;
    int down = 1;
    int Size() const { return picture->width() * up / down; }
};

// The largest whole-factor copy of one of the pictures that fits `box`; at an
// equal size the larger source wins, as it holds more detail.
std::optional<PixelScale> Fit(const QList<QImage>& pictures, int box) {
    std::optional<PixelScale> best;
    for (const QImage& picture : pictures) {
        const int side = picture.width();
        PixelScale candidate{&picture, 1, 1};
        if (side <= box)
            candidate.up = box / side;
        else
            for (candidate.down = 2; side / candidate.down > box; candidate.down *= 2) {
            }
        if (side % candidate.down != 0) continue;
        if (!best || candidate.Size() > best->Size() ||
            (candidate.Size() == best->Size() && side > best->picture->width()))
            best = candidate;
    }
    return best;
}

// Copies the scaled picture onto `canvas` at (left, top), keeping transparent
// pixels transparent. A reduction samples the middle of each block.
void Paint(QImage& canvas, const PixelScale& scale, int left, int top) {
    const int size = scale.Size();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int sx = scale.down > 1 ? x * scale.down + scale.down / 2 : x / scale.up;
            const int sy = scale.down > 1 ? y * scale.down + scale.down / 2 : y / scale.up;
            const QRgb pixel = scale.picture->pixel(sx, sy);
            if (qAlpha(pixel) != 0 && canvas.rect().contains(left + x, top + y))
                canvas.setPixel(left + x, top + y, pixel);
        }
}

void FillRect(QImage& canvas, int left, int top, int width, int height, QRgb colour) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (canvas.rect().contains(x, y)) canvas.setPixel(x, y, colour);
}

QImage Application(const QList<QImage>& pictures, int size) {
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    if (const auto scale = Fit(pictures, size)) {
        const int offset = (size - scale->Size()) / 2;
        Paint(canvas, *scale, offset, offset);
    }
    return canvas;
}

// The page is drawn in units of a sixteenth of the icon, so that every size
// has the same proportions and whole-pixel lines.
QImage Document(const QList<QImage>& pictures, int size) {
    const QRgb outline = qRgb(0x80, 0x80, 0x80);
    const QRgb paper = qRgb(0xFF, 0xFF, 0xFF);
    const QRgb fold = qRgb(0xC0, 0xC0, 0xC0);
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);

    const int unit = size >= 32 ? size / 16 : 1;
    const int left = (size - 12 * size / 16) / 2;
    const int right = size - left;  // one past the page
    const int corner = 4 * unit;    // side of the folded corner
    FillRect(canvas, left, 0, right - left, size, outline);
    FillRect(canvas, left + unit, unit, right - left - 2 * unit, size - 2 * unit, paper);
    // The folded corner: beyond its diagonal the page is cut away, the diagonal
    // and the fold's two inner edges are lines, and the fold shows its underside.
    for (int y = 0; y < corner; ++y)
        for (int dx = 0; dx < corner; ++dx) {
            const int d = dx - y;
            canvas.setPixel(right - corner + dx, y, d >= unit ? qRgba(0, 0, 0, 0) : d >= 0 ? outline : fold);
        }
    FillRect(canvas, right - corner - unit, 0, unit, corner + unit, outline);
    FillRect(canvas, right - corner - unit, corner, corner + unit, unit, outline);

    if (const auto scale = Fit(pictures, size * 3 / 4)) {
        const int picture = scale->Size();
        Paint(canvas, *scale, (size - picture) / 2, size - unit - picture - (size - picture) / 8);
    }
    return canvas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (std::strcmp(argv[1], "application") != 0 && std::strcmp(argv[1], "document") != 0)) {
        std::fprintf(stderr, "usage: talver-icon-export application|document SIZE OUT.png PICTURE.xpm...\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "talver-icon-export: the size %s is not between 16 and 1024\n", argv[2]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QList<QImage> pictures;
    for (int i = 4; i < argc; ++i) {
        const QImage picture(QString::fromLocal8Bit(argv[i]));
        if (picture.isNull() || picture.width() != picture.height()) {
            std::fprintf(stderr, "talver-icon-export: %s is no square picture\n", argv[i]);
            return 1;
        }
        pictures << picture.convertToFormat(QImage::Format_ARGB32);
    }
    const bool document = std::strcmp(argv[1], "document") == 0;
    const QImage icon = document ? Document(pictures, size) : Application(pictures, size);
    if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "talver-icon-export: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
