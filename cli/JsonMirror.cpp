/*
 * Writes a template as JSON text straight from its fields. WriteTemplateJson and the Append
 * helpers add to one buffer held by a PieceWriter, which goes to the caller's writer when full and
 * once more at the end. TemplateJsonText gathers those pieces into a string and TemplateToJson
 * parses that string, so layout and key order are settled in one place.
 */
#include "JsonMirror.h"

#include "model/Cp1251.h"

#include <array>
#include <cstdio>

namespace {

// Collects the text and hands it on a megabyte at a time.
class PieceWriter {
public:
    // Fullness is tested only after an item, so the buffer runs past kPiece; the extra quarter
    // absorbs that without a reallocation unless the last item is very large. The writer is kept
    // by reference and must outlive this object.
    explicit PieceWriter(const TextWriter& write) : m_write(write) { m_text.reserve(kPiece + kPiece / 4); }

    std::string& Text() { return m_text; }
    // After each item: passes the text on once a piece is full.
    bool Flushed() { return m_text.size() < kPiece || Flush(); }
    // An empty buffer succeeds without calling the writer. The text is dropped even when writing
    // fails, so a caller must stop on false.
    bool Flush() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_text.data());
        const bool ok = m_text.empty() || m_write({bytes, m_text.size()});
        m_text.clear();
        return ok;
    }

private:
    static constexpr std::size_t kPiece = 1 << 20;
    const TextWriter& m_write;
    std::string m_text;
};

// The UTF-8 of every byte from 0x80 on, worked out once.
const std::array<std::string, 128>& Utf8OfUpperHalf() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (std::size_t b = 0; b < t.size(); ++b) {
            const char byte = static_cast<char>(0x80 + b);
            // Entry b holds byte 0x80 + b: Windows-1251 0xC0 sits at index 0x40 as the two bytes
            // D0 90.
            t[b] = cp1251::ToUtf8(std::string_view(&byte, 1));
        }
        return t;
    }();
    return table;
}

// A Windows-1251 string as a JSON string in UTF-8, escaped as nlohmann's
// serializer escapes it (short forms where JSON has them, \u00xx for the other
// control characters, everything else as it is).
void AppendString(std::string& out, std::string_view windows1251) {
    out += '"';
    for (const char byte : windows1251) {
        // Where char is signed, 0xC0 would be negative and pass the test for control characters
        // below.
        const auto b = static_cast<unsigned char>(byte);
        // Each `continue` moves the loop on to the next byte, past the range tests.
        switch (b) {
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (b < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else if (b < 0x80) {
            out += byte;
        } else {
            out += Utf8OfUpperHalf()[b - 0x80];
        }
    }
    out += '"';
}

void AppendField(std::string& out, const char* indentAndKey, std::int64_t value, bool last = false) {
    out += indentAndKey;
    out += std::to_string(value);
    out += last ? "\n" : ",\n";
}

void AppendItem(std::string& out, const TemplateItem& item) {
    out += "      {\n";
    AppendField(out, "        \"childList\": ", item.childList);
    AppendField(out, "        \"kind\": ", item.kind);
    AppendField(out, "        \"choiceOne\": ", item.choiceOne);
    AppendField(out, "        \"newLine\": ", item.newLine);
    AppendField(out, "        \"tab\": ", item.tab);
    out += "        \"name\": ";
    AppendString(out, item.name);
    out += ",\n        \"text\": ";
    AppendString(out, item.text);
    out += "\n      }";
}

}  // namespace

bool WriteTemplateJson(const Template& tmpl, const TextWriter& write) {
    PieceWriter writer(write);
    std::string& out = writer.Text();
    out += "{\n  \"author\": ";
    AppendString(out, tmpl.author);
    out += ",\n  \"organization\": ";
    AppendString(out, tmpl.organization);
    out += ",\n  \"date\": ";
    AppendString(out, tmpl.date);
    out += ",\n  \"lists\": ";
    const std::vector<ItemList>& lists = tmpl.Lists();
    if (lists.empty()) out += "[]";
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // The separator precedes each list but the first, so no comma trails the last one.
        out += l == 0 ? "[\n    " : ",\n    ";
        // An empty list is complete as "[]"; going on would add a closing bracket that nothing
        // opened.
        if (lists[l].empty()) {
            out += "[]";
            continue;
        }
        for (std::size_t i = 0; i < lists[l].size(); ++i) {
            out += i == 0 ? "[\n" : ",\n";
            AppendItem(out, lists[l][i]);
            if (!writer.Flushed()) return false;
        }
        out += "\n    ]";
    }
    if (!lists.empty()) out += "\n  ]";
    out += "\n}\n";
    // Hands over what remains since the last full piece; for a small template that is the whole
    // text.
    return writer.Flush();
}

std::string TemplateJsonText(const Template& tmpl) {
    std::string text;
    WriteTemplateJson(tmpl, [&text](std::span<const std::uint8_t> piece) {
        text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    });
    return text;
}

Json TemplateToJson(const Template& tmpl) {
    return Json::parse(TemplateJsonText(tmpl));
}

std::string JsonText(const Json& json) {
    return json.dump(2) + "\n";
}
