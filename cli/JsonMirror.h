// The template as JSON, field for field, for scripts and version control:
//   {"author", "organization", "date",
//    "lists": [[{"childList", "kind", "choiceOne", "newLine", "tab", "name", "text"}, ...], ...]}
// Lists in index order, items in position order, strings decoded from
// Windows-1251. The code page mapping is lossless (0x98 <-> U+0098) and JSON
// escapes NUL as \u0000, so every template survives the round trip byte for byte.
#pragma once

#include "model/Template.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Keys stay in the order written, so the text diffs well.
using Json = nlohmann::ordered_json;

Json TemplateToJson(const Template& tmpl);
// Two-space indented, one field a line, ending in a newline.
std::string JsonText(const Json& json);

// Parses JSON text. nullopt with `error` set for a syntax error (with line and
// column) and for a key that appears twice in one object, which a plain parse
// would resolve by silently dropping one of the values.
std::optional<Json> ParseJsonText(std::string_view text, std::string& error);

// Builds a template from the mirror. On the first problem returns false with
// `error` naming where it is and what is wrong, e.g.
//   "lists[2][5].text: character U+4E2D cannot be written in Windows-1251";
// `out` may then hold part of the mirror. Checks types, ranges, the 16-bit counts and
// lengths of the file format, and refuses fields it does not know, so that a
// misspelt key cannot be lost without a word. The child-list links are not
// checked here (see ImportedTreeCheck.h).
bool TemplateFromJson(const Json& json, Template& out, std::string& error);
