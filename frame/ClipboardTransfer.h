// Copied subtrees on the system clipboard: the one clipboard format they travel
// in, and the insertion of a parsed subtree beside a tree item. The bytes of the
// block are ClipBlock's; the commands that use this are the main frame's.
#pragma once

#include "model/ClipBlock.h"
#include "model/Template.h"
#include "tree/TreeItem.h"

#include <cstddef>
#include <functional>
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

// Whether `subtree` may go in as the next sibling of the item at `target`: the
// item exists, its list has room for one more item, and the child lists that
// the subtree brings keep the template within MaxListCount. Checked before the
// first insertion, so that a refused paste changes nothing.
bool FitsBeside(const Template& tmpl, ItemAddress target, const ClipSubtree& subtree);

// Inserts one item into model and tree: CTemplateTree::InsertCopiedItem.
using InsertCopied = std::function<TreeItem(const TemplateItem& source, TreeItem target, bool asChild)>;

// Inserts the top item as the next sibling of `target` and every other node as
// the last child of its parent's new tree item, in block order, without
// recursion. Returns the new top item (none when it was refused); stops at the
// first refused item. `inserted` counts the items that went in, and is kept up
// to date while an exception from `insert` passes through.
TreeItem InsertSubtree(const ClipSubtree& subtree, TreeItem target, const InsertCopied& insert, std::size_t& inserted);

}  // namespace clipboard
