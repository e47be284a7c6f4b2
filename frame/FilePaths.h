// How the frame names template files: the name shown in the title, and the
// form of a path that the model's file functions take.
#pragma once

#include "frame/RecentFileList.h"

#include <QString>

#include <string>

// The part of `path` after its last separator ("/" for Posix; "\" and "/" for
// Windows), or the whole path when it has none.
QString FileNameOfPath(const QString& path, PathStyle style = kNativePathStyle);

// `path` as the model's Load and Save expect it: UTF-8 on Windows, the local
// file-name encoding elsewhere.
std::string ModelPath(const QString& path);
