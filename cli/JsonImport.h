// Reading a template from its JSON mirror (see JsonMirror.h) in one pass over the
// text. The parser's events build the template item by item and every value is
// checked as it arrives, so no document tree is ever held: memory stays near the
// template's own size, any object costs time in proportion to its length, and the
// first fault in the text is the one named.
#pragma once

#include "model/Template.h"

#include <functional>
#include <string>
#include <string_view>

// Builds `out` from the mirror. On the first problem returns false with `error`
// naming where it is and what is wrong, e.g.
//   "lists[2][5].text: character U+4E2D cannot be written in Windows-1251",
//   "lists[0][0].kind: 1e999999 is out of range 0..255",
//   "not valid JSON: parse error at line 3, column 1: ...";
// `out` may then hold part of the mirror. Refused: anything but one JSON document
// (only whitespace may follow it), missing fields, fields it does not know (so
// that a misspelt key cannot be lost without a word), a key given twice (a plain
// parse would keep one of the values unseen), wrong types, numbers out of range
// (`childList` is 32-bit signed, `kind` and the flags 0..255), and what the
// file format cannot hold: more than 65535 lists or items in a list, strings
// over 65535 bytes in Windows-1251 or with characters it lacks. The child-list
// links are not checked here (see ImportedTreeCheck.h).
bool TemplateFromJsonText(std::string_view text, Template& out, std::string& error);

// The same for a text that arrives in pieces: `next` gives each in turn, and an
// empty one for the end. Each piece is done with before the next is asked for,
// so only the template is ever held whole.
using TextPieces = std::function<std::string_view()>;
bool TemplateFromJsonPieces(const TextPieces& next, Template& out, std::string& error);
