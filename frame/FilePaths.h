// How the frame names template files: the name shown in the title, and the
// form of a path that the model's file functions take.
#pragma once

#include "frame/RecentFileList.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>

// The part of `path` after its last separator ("/" for Posix; "\" and "/" for
// Windows), or the whole path when it has none.
QString FileNameOfPath(const QString& path, PathStyle style = kNativePathStyle);

// `path` as the model's Load and Save expect it: UTF-8 on Windows, elsewhere
// the very bytes the file system holds (NativeFromPath).
std::string ModelPath(const QString& path);

// A file name as the file system holds it (bytes, on Linux) in a QString and
// back, without loss: the bytes that are not UTF-8 (a Windows-1251 name from an
// old archive) become the code points U+DC80..U+DCFF, which no UTF-8 text
// decodes to, and turn back into the same bytes, as Python's "surrogateescape"
// does. QFile::decodeName would make them U+FFFD, and the name could not be found.
QString PathFromNative(const QByteArray& bytes);
QByteArray NativeFromPath(const QString& path);

// `name` as a person reads it: each byte that is not UTF-8 shown as U+FFFD.
QString ShownFileName(const QString& name);

// The local file that a dropped `url` names, as a native path; its bytes kept
// as the file system holds them.
QString LocalPathOfUrl(const QUrl& url);
