// The template as JSON, field for field, for scripts and version control:
//   {"author", "organization", "date",
//    "lists": [[{"childList", "kind", "choiceOne", "newLine", "tab", "name", "text"}, ...], ...]}
// Lists in index order, items in position order, strings decoded from
// Windows-1251. The code page mapping is lossless (0x98 <-> U+0098) and JSON
// escapes NUL as \u0000, so every template survives the round trip byte for byte.
// Reading it back: JsonImport.h.
#pragma once

#include "model/Template.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The text, written as it is produced: two-space indented, keys in the order
// above, one field a line, ending in a newline; exactly what nlohmann's dump(2)
// makes of the same document, without ever holding the document or the whole
// text. `write` receives the text in pieces of about a megabyte and returns false
// once writing failed, which ends the export with false.
using TextWriter = std::function<bool(std::span<const std::uint8_t>)>;
bool WriteTemplateJson(const Template& tmpl, const TextWriter& write);
std::string TemplateJsonText(const Template& tmpl);

// The same document as a value, for code that takes JSON apart (keys stay in the
// order written, so the text diffs well).
using Json = nlohmann::ordered_json;
Json TemplateToJson(const Template& tmpl);
// Two-space indented, one field a line, ending in a newline.
std::string JsonText(const Json& json);
