/*
 * Cuts a path down to its file name and encodes a path for the model.
 */
#include "frame/FilePaths.h"

#include <QFile>

QString FileNameOfPath(const QString& path, PathStyle style) {
    qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    if (style == PathStyle::Windows) last = std::max(last, path.lastIndexOf(QLatin1Char('\\')));
    // A path ending in a separator gives an empty name.
    return last < 0 ? path : path.mid(last + 1);
}

std::string ModelPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
