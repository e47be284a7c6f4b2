// Build-time helper: writes the application icon, kept as XPM source, as the PNG
// files that desktop icon themes install.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talver-icon-export IN.xpm OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "talver-icon-export: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
