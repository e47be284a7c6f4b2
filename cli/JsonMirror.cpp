#include "JsonMirror.h"

#include "model/Cp1251.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kInfoKeys = {"author", "organization", "date"};
constexpr std::array<const char*, 7> kItemKeys = {"childList", "kind", "choiceOne", "newLine",
                                                  "tab",       "name", "text"};

Json ItemToJson(const TemplateItem& item) {
    Json json = Json::object();
    json["childList"] = item.childList;
    json["kind"] = item.kind;
    json["choiceOne"] = item.choiceOne;
    json["newLine"] = item.newLine;
    json["tab"] = item.tab;
    json["name"] = cp1251::ToUtf8(item.name);
    json["text"] = cp1251::ToUtf8(item.text);
    return json;
}

// The first problem found while reading the mirror; caught at the top so that
// the checks below read as straight-line code.
struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ImportError(where + ": " + what);
}

std::string Found(const Json& value) { return std::string("found ") + value.type_name(); }

// The code point that starts at `offset` of valid UTF-8 (the parser has checked it).
char32_t CodePointAt(std::string_view utf8, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && offset + i < utf8.size(); ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

std::string CodePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

const Json& Member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) Fail(where, "missing");
    return *it;
}

void RefuseUnknownKeys(const Json& object, std::span<const char* const> known, const std::string& prefix) {
    for (const auto& [key, value] : object.items()) {
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || key == k;
        if (!isKnown) Fail(prefix + key, "unknown field");
    }
}

ByteString ReadString(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    if (!value.is_string()) Fail(where, "must be a string, " + Found(value));
    const std::string& utf8 = value.get_ref<const std::string&>();
    ByteString bytes;
    std::size_t badIndex = 0;
    if (!cp1251::FromUtf8(utf8, bytes, &badIndex))
        Fail(where, "character " + CodePointName(CodePointAt(utf8, badIndex)) +
                        " cannot be written in Windows-1251");
    if (bytes.size() > MaxStringBytes)
        Fail(where, std::to_string(bytes.size()) + " bytes in Windows-1251, at most " +
                        std::to_string(MaxStringBytes) + " fit");
    return bytes;
}

std::int64_t ReadInteger(const Json& object, const char* key, const std::string& where, std::int64_t low,
                         std::int64_t high) {
    const Json& value = Member(object, key, where);
    if (!value.is_number_integer()) Fail(where, "must be an integer, " + Found(value));
    const std::string range = " is out of range " + std::to_string(low) + ".." + std::to_string(high);
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(high)) Fail(where, std::to_string(number) + range);
        return static_cast<std::int64_t>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) Fail(where, std::to_string(number) + range);
    return number;
}

std::uint8_t ReadByte(const Json& object, const char* key, const std::string& where) {
    return static_cast<std::uint8_t>(ReadInteger(object, key, where, 0, 255));
}

TemplateItem ReadItem(const Json& json, const std::string& where) {
    if (!json.is_object()) Fail(where, "must be an object, " + Found(json));
    const std::string prefix = where + ".";
    TemplateItem item;
    item.childList = static_cast<std::int32_t>(ReadInteger(json, "childList", prefix + "childList",
                                                           std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
    item.kind = ReadByte(json, "kind", prefix + "kind");
    item.choiceOne = ReadByte(json, "choiceOne", prefix + "choiceOne");
    item.newLine = ReadByte(json, "newLine", prefix + "newLine");
    item.tab = ReadByte(json, "tab", prefix + "tab");
    item.name = ReadString(json, "name", prefix + "name");
    item.text = ReadString(json, "text", prefix + "text");
    RefuseUnknownKeys(json, kItemKeys, prefix);
    return item;
}

const Json& ReadArray(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    if (!value.is_array()) Fail(where, "must be an array, " + Found(value));
    return value;
}

void CheckCount(std::size_t count, std::size_t limit, const char* what, const std::string& where) {
    if (count > limit)
        Fail(where, std::to_string(count) + " " + what + ", at most " + std::to_string(limit) + " fit");
}

void ReadTemplate(const Json& json, Template& out) {
    if (!json.is_object()) Fail("top level", "must be an object, " + Found(json));
    out.author = ReadString(json, "author", "author");
    out.organization = ReadString(json, "organization", "organization");
    out.date = ReadString(json, "date", "date");

    const Json& lists = ReadArray(json, "lists", "lists");
    CheckCount(lists.size(), MaxListCount, "lists", "lists");
    std::vector<ItemList>& target = out.MutableLists();
    target.clear();
    target.reserve(lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string listWhere = "lists[" + std::to_string(i) + "]";
        const Json& list = lists[i];
        if (!list.is_array()) Fail(listWhere, "must be an array, " + Found(list));
        CheckCount(list.size(), MaxItemsPerList, "items", listWhere);
        ItemList& items = target.emplace_back();
        items.reserve(list.size());
        for (std::size_t j = 0; j < list.size(); ++j)
            items.push_back(ReadItem(list[j], listWhere + "[" + std::to_string(j) + "]"));
    }

    static constexpr std::array<const char*, 4> kTopKeys = {"author", "organization", "date", "lists"};
    RefuseUnknownKeys(json, kTopKeys, "");
}

// Names the place of the first key that appears twice in one object. A SAX
// pass of its own keeps this linear: the library's parse callback rescans the
// enclosing array after every object, which costs seconds for a long list.
class DuplicateKeyFinder : public nlohmann::json_sax<Json> {
public:
    const std::string& Duplicate() const { return m_duplicate; }

    bool null() override { return Element(); }
    bool boolean(bool) override { return Element(); }
    bool number_integer(number_integer_t) override { return Element(); }
    bool number_unsigned(number_unsigned_t) override { return Element(); }
    bool number_float(number_float_t, const string_t&) override { return Element(); }
    bool string(string_t&) override { return Element(); }
    bool binary(binary_t&) override { return Element(); }
    bool start_object(std::size_t) override {
        m_frames.push_back({true, {}, {}, 0});
        return true;
    }
    bool key(string_t& key) override {
        Frame& frame = m_frames.back();
        frame.key = key;
        if (!frame.keys.insert(key).second) {
            m_duplicate = Path();
            return false;  // the first one is all that is reported
        }
        return true;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override {
        m_frames.push_back({false, {}, {}, 0});
        return true;
    }
    bool end_array() override { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        bool isObject;
        std::set<std::string> keys;
        std::string key;
        std::size_t index;  // elements of an array seen so far
    };

    bool Element() {
        if (!m_frames.empty() && !m_frames.back().isObject) ++m_frames.back().index;
        return true;
    }
    bool End() {
        m_frames.pop_back();
        return Element();
    }
    std::string Path() const {
        std::string path;
        for (const Frame& frame : m_frames) {
            if (frame.isObject)
                path += (path.empty() ? "" : ".") + frame.key;
            else
                path += "[" + std::to_string(frame.index) + "]";
        }
        return path;
    }

    std::vector<Frame> m_frames;
    std::string m_duplicate;
};

}  // namespace

Json TemplateToJson(const Template& tmpl) {
    Json json = Json::object();
    json[kInfoKeys[0]] = cp1251::ToUtf8(tmpl.author);
    json[kInfoKeys[1]] = cp1251::ToUtf8(tmpl.organization);
    json[kInfoKeys[2]] = cp1251::ToUtf8(tmpl.date);
    Json lists = Json::array();
    for (const ItemList& list : tmpl.Lists()) {
        Json items = Json::array();
        for (const TemplateItem& item : list) items.push_back(ItemToJson(item));
        lists.push_back(std::move(items));
    }
    json["lists"] = std::move(lists);
    return json;
}

std::string JsonText(const Json& json) { return json.dump(2) + "\n"; }

std::optional<Json> ParseJsonText(std::string_view text, std::string& error) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string message = e.what();
        if (const auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos)
            message.erase(0, end + 2);
        error = "not valid JSON: " + message;
        return std::nullopt;
    }
    DuplicateKeyFinder finder;
    Json::sax_parse(text, &finder);
    if (!finder.Duplicate().empty()) {
        error = finder.Duplicate() + ": appears twice";
        return std::nullopt;
    }
    return json;
}

bool TemplateFromJson(const Json& json, Template& out, std::string& error) {
    try {
        ReadTemplate(json, out);
        return true;
    } catch (const ImportError& e) {
        error = e.what();
        return false;
    }
}
