// Copied subtrees on the system clipboard: the one clipboard format they travel
// in and the data that carry a subtree. The bytes of the block are ClipBlock's,
// how a parsed block goes in is SubtreePaste's; the commands that use this are
// the main frame's.
#pragma once

#include "model/ClipBlock.h"
#include "model/Template.h"

#include <cstddef>
#include <memory>

class QMimeData;
class QString;

namespace clipboard {

// The name under which Qt hands the format to the window system: the bare name
// everywhere. X11 takes any string as a selection target; on Windows Qt registers
// a clipboard format of exactly that name, so every program that registers the
// name reads the same data. (Qt's "application/x-qt-windows-mime;value=" wrapper
// is understood only when reading: a copy under it would register the whole
// wrapped string, which no other program asks for.)
QString MimeType(const QString& formatName);

// Clipboard data holding exactly one format: the block of the subtree at
// `address`, padded with zeros to at least `minimumBytes`. Null when the subtree
// cannot be written (no such item, a count or length wider than 16 bits).
std::unique_ptr<QMimeData> SubtreeMimeData(const Template& tmpl, ItemAddress address, const QString& mimeType,
                                           std::size_t minimumBytes);

// Adds the readable copy of the subtree at `address` beside the block, as plain
// text and as HTML, for a paste into a word processor or an e-mail. The
// editor's own paste reads the block alone.
void AddReadableForms(QMimeData& data, const Template& tmpl, ItemAddress address);

}  // namespace clipboard
