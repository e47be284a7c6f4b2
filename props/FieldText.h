// The boundary between what a field shows (UTF-16) and what the template stores
// (Windows-1251 bytes). Multi-line texts show every line break (CR LF, a lone CR
// or a lone LF) as LF and store a new one as CR LF.
#pragma once

#include "model/Template.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <string_view>

QString ShownLine(std::string_view stored);
QString ShownMultiLine(std::string_view stored);
// The fields only ever hold storable text; a character that slipped past them
// all the same is stored as '?' rather than dropping the whole edit.
ByteString StoredLine(QStringView shown);
ByteString StoredMultiLine(QStringView shown);

// Bytes `shown` takes once stored; a multi-line text spends two on every line break.
std::size_t StoredSize(QStringView shown, bool multiLine);

// The first character of `shown` that Windows-1251 cannot hold. In a multi-line
// text the Unicode line and paragraph separators are line breaks, not characters.
std::optional<char32_t> FirstUnstorable(QStringView shown, bool multiLine);
