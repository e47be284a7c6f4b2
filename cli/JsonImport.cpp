#include "JsonImport.h"

#include "model/Cp1251.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

using Json = nlohmann::json;

// What a value must be where it stands.
enum class Shape : std::uint8_t { Object, Array, String, Integer, Fraction };

std::string ShapeWords(Shape shape) {
    switch (shape) {
    case Shape::Object: return "an object";
    case Shape::Array: return "an array";
    case Shape::String: return "a string";
    case Shape::Integer: return "an integer";
    case Shape::Fraction: break;
    }
    return "a number";
}

struct FieldRule {
    const char* key;
    Shape shape;
    std::int64_t low = 0;  // for integers
    std::int64_t high = 0;
};

// In the order in which a missing field is reported.
constexpr std::array<FieldRule, 4> kTopFields = {{
    {"author", Shape::String},
    {"organization", Shape::String},
    {"date", Shape::String},
    {"lists", Shape::Array},
}};
enum TopField : std::size_t { kAuthor, kOrganization, kDate, kLists };

constexpr std::array<FieldRule, 7> kItemFields = {{
    {"childList", Shape::Integer, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
    {"kind", Shape::Integer, 0, 255},
    {"choiceOne", Shape::Integer, 0, 255},
    {"newLine", Shape::Integer, 0, 255},
    {"tab", Shape::Integer, 0, 255},
    {"name", Shape::String},
    {"text", Shape::String},
}};
enum ItemField : std::size_t { kChildList, kKind, kChoiceOne, kNewLine, kTab, kName, kText };

template <std::size_t N>
std::size_t FindField(const std::array<FieldRule, N>& fields, const std::string& key) {
    for (std::size_t i = 0; i < N; ++i)
        if (key == fields[i].key) return i;
    return N;
}

std::string CodePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

// A number as the text spelt it, shortened when it runs on for a line or more.
std::string ShownNumber(const std::string& spelling) {
    constexpr std::size_t kShown = 24;
    if (spelling.size() <= kShown + 8) return spelling;
    return spelling.substr(0, kShown) + "... (" + std::to_string(spelling.size()) + " characters)";
}

// Digits only, with an optional sign: a number too large for 64 bits still
// names an integer, which the parser hands over as a floating-point value.
bool SpeltAsInteger(const std::string& spelling) {
    return spelling.find_first_of(".eE") == std::string::npos;
}

// "[json.exception.parse_error.101] parse error at ..." without the library's tag.
std::string WithoutLibraryTag(std::string message) {
    if (const auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos)
        message.erase(0, end + 2);
    return message;
}

// The SAX handler. It walks a fixed shape, top object > "lists" > list arrays >
// item objects, so a place in that shape and two indices say where the parser
// is; anything off the shape stops the parse at once with the reason, so no
// value that is not kept is ever skipped over or stored.
class TemplateBuilder : public nlohmann::json_sax<Json> {
public:
    explicit TemplateBuilder(Template& out) : m_out(out), m_lists(out.MutableLists()) {}

    const std::string& Error() const { return m_error; }

    bool null() override { return Mismatch("null"); }
    bool boolean(bool) override { return Mismatch("boolean"); }
    bool binary(binary_t&) override { return Mismatch("binary data"); }

    bool number_integer(number_integer_t value) override {
        if (!Arrive("number", Shape::Integer)) return false;
        return Integer(value < 0 ? Signed(value) : Unsigned(static_cast<std::uint64_t>(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (!Arrive("number", Shape::Integer)) return false;
        return Integer(Unsigned(value));
    }
    bool number_float(number_float_t, const string_t& spelling) override {
        if (!SpeltAsInteger(spelling)) return Mismatch("number");
        return OutOfRange(spelling);
    }

    bool string(string_t& utf8) override {
        if (!Arrive("string", Shape::String)) return false;
        ByteString bytes;
        std::size_t badIndex = 0;
        if (!cp1251::FromUtf8(utf8, bytes, &badIndex))
            return Fail(ValuePath(), "character " + CodePointName(cp1251::DecodeUtf8(utf8, badIndex)) +
                                         " cannot be written in Windows-1251");
        if (bytes.size() > MaxStringBytes)
            return Fail(ValuePath(), std::to_string(bytes.size()) + " bytes in Windows-1251, at most " +
                                         std::to_string(MaxStringBytes) + " fit");
        StoreString(std::move(bytes));
        return ValueDone();
    }

    bool start_object(std::size_t) override {
        if (!Arrive("object", Shape::Object)) return false;
        if (m_place == Place::Document) {
            m_place = Place::Top;
        } else {
            m_lists.back().emplace_back();
            m_itemSeen = 0;
            m_place = Place::Item;
        }
        return true;
    }

    bool key(string_t& key) override {
        if (m_place == Place::Top) {
            m_field = FindField(kTopFields, key);
            if (!KeyAllowed(m_field, kTopFields.size(), m_topSeen, key)) return false;
            m_place = Place::TopValue;
        } else {
            m_field = FindField(kItemFields, key);
            if (!KeyAllowed(m_field, kItemFields.size(), m_itemSeen, key)) return false;
            m_place = Place::ItemValue;
        }
        return true;
    }

    bool end_object() override {
        if (m_place == Place::Item) {
            for (std::size_t f = 0; f < kItemFields.size(); ++f)
                if ((m_itemSeen & (1u << f)) == 0) return Fail(ItemPath() + "." + kItemFields[f].key, "missing");
            m_place = Place::Items;
            return true;
        }
        for (std::size_t f = 0; f < kTopFields.size(); ++f)
            if ((m_topSeen & (1u << f)) == 0) return Fail(kTopFields[f].key, "missing");
        m_place = Place::Done;
        return true;
    }

    bool start_array(std::size_t) override {
        if (!Arrive("array", Shape::Array)) return false;
        if (m_place == Place::TopValue) {
            m_lists.clear();
            m_place = Place::Lists;
        } else {
            m_lists.emplace_back();
            m_place = Place::Items;
        }
        return true;
    }

    bool end_array() override {
        if (m_place == Place::Items) {
            m_place = Place::Lists;
            return true;
        }
        m_place = Place::Top;
        return true;
    }

    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        // 406: a number too large even for a double. It is out of range wherever
        // a number may stand, and elsewhere it is of the wrong type.
        if (e.id == 406) return OutOfRange(lastToken);
        if (m_error.empty()) m_error = "not valid JSON: " + WithoutLibraryTag(e.what());
        return false;
    }

private:
    enum class Place : std::uint8_t {
        Document,   // before the top-level value
        Top,        // in the top object, between its members
        TopValue,   // after a key of the top object
        Lists,      // in the "lists" array
        Items,      // in one list
        Item,       // in an item object, between its members
        ItemValue,  // after a key of an item
        Done,
    };

    // A checked integer, held wide enough for every 64-bit value of either sign.
    struct WideInteger {
        bool negative;
        std::uint64_t magnitude;
        std::string Spelling() const { return (negative ? "-" : "") + std::to_string(magnitude); }
    };
    static WideInteger Signed(std::int64_t value) { return {true, 0 - static_cast<std::uint64_t>(value)}; }
    static WideInteger Unsigned(std::uint64_t value) { return {false, value}; }

    bool Fail(const std::string& where, const std::string& what) {
        m_error = where + ": " + what;
        return false;
    }

    std::string ListPath() const { return "lists[" + std::to_string(m_lists.size() - 1) + "]"; }
    std::string ItemPath() const { return ListPath() + "[" + std::to_string(m_lists.back().size() - 1) + "]"; }

    // Where the value now arriving goes, or where the last one came from.
    std::string ValuePath() const {
        switch (m_place) {
        case Place::Document: return "top level";
        case Place::TopValue: return kTopFields[m_field].key;
        case Place::Lists: return "lists[" + std::to_string(m_lists.size()) + "]";
        case Place::Items: return ListPath() + "[" + std::to_string(m_lists.back().size()) + "]";
        case Place::ItemValue: return ItemPath() + "." + kItemFields[m_field].key;
        default: break;
        }
        return "top level";
    }

    Shape Expected() const {
        switch (m_place) {
        case Place::Document: return Shape::Object;
        case Place::TopValue: return kTopFields[m_field].shape;
        case Place::Lists: return Shape::Array;
        case Place::Items: return Shape::Object;
        case Place::ItemValue: return kItemFields[m_field].shape;
        default: break;
        }
        return Shape::Object;
    }

    // Every value passes here first. An element of "lists" or of a list counts
    // against the format's limit before its type is looked at, so a list too long
    // is named as such whatever it holds.
    bool Arrive(const char* found, Shape shape) {
        if (m_place == Place::Lists && m_lists.size() >= MaxListCount)
            return Fail("lists", std::to_string(m_lists.size() + 1) + " lists, at most " +
                                     std::to_string(MaxListCount) + " fit");
        if (m_place == Place::Items && m_lists.back().size() >= MaxItemsPerList)
            return Fail(ListPath(), std::to_string(m_lists.back().size() + 1) + " items, at most " +
                                        std::to_string(MaxItemsPerList) + " fit");
        if (m_place == Place::Done) {
            m_error = "not valid JSON: more than one document";  // the parser stops before this
            return false;
        }
        const Shape expected = Expected();
        if (shape != expected) return Fail(ValuePath(), "must be " + ShapeWords(expected) + ", found " + found);
        return true;
    }

    bool Mismatch(const char* found) { return Arrive(found, Shape::Fraction); }

    // A number that no 64-bit integer holds: out of range for an integer field.
    bool OutOfRange(const std::string& spelling) {
        if (!Arrive("number", Shape::Integer)) return false;
        const FieldRule& rule = kItemFields[m_field];
        return Fail(ValuePath(), ShownNumber(spelling) + " is out of range " + std::to_string(rule.low) + ".." +
                                     std::to_string(rule.high));
    }

    bool Integer(const WideInteger& value) {
        const FieldRule& rule = kItemFields[m_field];
        const bool fits = value.negative ? value.magnitude <= 0 - static_cast<std::uint64_t>(rule.low)
                                         : value.magnitude <= static_cast<std::uint64_t>(rule.high);
        if (!fits)
            return Fail(ValuePath(), value.Spelling() + " is out of range " + std::to_string(rule.low) + ".." +
                                         std::to_string(rule.high));
        const std::int64_t number =
            value.negative ? -static_cast<std::int64_t>(value.magnitude) : static_cast<std::int64_t>(value.magnitude);
        TemplateItem& item = m_lists.back().back();
        switch (m_field) {
        case kChildList: item.childList = static_cast<std::int32_t>(number); break;
        case kKind: item.kind = static_cast<std::uint8_t>(number); break;
        case kChoiceOne: item.choiceOne = static_cast<std::uint8_t>(number); break;
        case kNewLine: item.newLine = static_cast<std::uint8_t>(number); break;
        case kTab: item.tab = static_cast<std::uint8_t>(number); break;
        default: break;
        }
        return ValueDone();
    }

    void StoreString(ByteString bytes) {
        if (m_place == Place::TopValue) {
            (m_field == kAuthor         ? m_out.author
             : m_field == kOrganization ? m_out.organization
                                        : m_out.date) = std::move(bytes);
            return;
        }
        TemplateItem& item = m_lists.back().back();
        (m_field == kName ? item.name : item.text) = bytes;
    }

    bool ValueDone() {
        m_place = m_place == Place::TopValue ? Place::Top : Place::Item;
        return true;
    }

    bool KeyAllowed(std::size_t field, std::size_t fieldCount, std::uint32_t& seen, const std::string& key) {
        const std::string where = m_place == Place::Top ? key : ItemPath() + "." + key;
        if (field == fieldCount) return Fail(where, "unknown field");
        if ((seen & (1u << field)) != 0) return Fail(where, "appears twice");
        seen |= 1u << field;
        return true;
    }

    Template& m_out;
    std::vector<ItemList>& m_lists;
    Place m_place = Place::Document;
    std::size_t m_field = 0;  // of the value now expected, in kTopFields or kItemFields
    std::uint32_t m_topSeen = 0;
    std::uint32_t m_itemSeen = 0;
    std::string m_error;
};

// The pieces of the text as one run of characters for the parser. The parser
// takes a NUL byte for the end of its input, so a document followed by a NUL
// and anything at all would pass; the reader notes where the first NUL it hands
// over stands (a NUL inside the document is a syntax error of its own), in
// lines and columns as the parser counts them.
class PieceReader {
public:
    explicit PieceReader(const TextPieces& next) : m_next(next) { Refill(); }

    bool AtEnd() const { return m_at == m_piece.size(); }
    char Current() const { return m_piece[m_at]; }
    void Advance() {
        const char c = m_piece[m_at];
        if (c == '\0' && m_nulLine == 0) {
            m_nulLine = m_line;
            m_nulColumn = m_column + 1;
        }
        if (c == '\n') {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
        if (++m_at == m_piece.size()) Refill();
    }

    // "" when no NUL was read.
    std::string NulMessage() const {
        if (m_nulLine == 0) return {};
        return "not valid JSON: parse error at line " + std::to_string(m_nulLine) + ", column " +
               std::to_string(m_nulColumn) + ": a NUL byte after the end of the document";
    }

private:
    void Refill() {
        m_piece = m_next();
        m_at = 0;
    }

    const TextPieces& m_next;
    std::string_view m_piece;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 0;
    std::size_t m_nulLine = 0;
    std::size_t m_nulColumn = 0;
};

// What the parser's input adapter walks: an input iterator over a PieceReader;
// the default one is the end.
class PieceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    PieceIterator() = default;
    explicit PieceIterator(PieceReader& reader) : m_reader(&reader) {}

    char operator*() const { return m_reader->Current(); }
    PieceIterator& operator++() {
        m_reader->Advance();
        return *this;
    }
    bool operator==(const PieceIterator& other) const { return AtEnd() == other.AtEnd(); }

private:
    bool AtEnd() const { return m_reader == nullptr || m_reader->AtEnd(); }
    PieceReader* m_reader = nullptr;
};

}  // namespace

bool TemplateFromJsonPieces(const TextPieces& next, Template& out, std::string& error) {
    out = Template();
    TemplateBuilder builder(out);
    PieceReader reader(next);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(PieceIterator(reader), PieceIterator(), &builder);
    } catch (const Json::exception& e) {
        // The handler reports every parse error itself; this is for the library's
        // own surprises, which must not end the tool.
        error = "not valid JSON: " + WithoutLibraryTag(e.what());
        return false;
    }
    if (!parsed) {
        error = builder.Error().empty() ? std::string("not valid JSON") : builder.Error();
        return false;
    }
    error = reader.NulMessage();
    return error.empty();
}

bool TemplateFromJsonText(std::string_view text, Template& out, std::string& error) {
    bool given = false;
    return TemplateFromJsonPieces(
        [&]() -> std::string_view {
            if (given) return {};
            given = true;
            return text;
        },
        out, error);
}
