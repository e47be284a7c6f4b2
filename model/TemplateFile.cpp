// The template file: signature 0xD0, the three information strings, the list
// count, then every list as an item count and its item records.
#include "model/ByteCodec.h"
#include "model/SafeFileWrite.h"
#include "model/Template.h"
#include "model/TemplateRepair.h"

#include <string>

namespace {

constexpr std::uint8_t kSignature = 0xD0;

bool Fits16(std::size_t n) { return n <= 0xFFFFu; }

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

}  // namespace

bool Template::SaveToBytes(std::vector<std::uint8_t>& out, std::string* error) const {
    // Sizing first checks every 16-bit field, so that nothing is written for a
    // template the format cannot hold, and lets the bytes go out in one buffer.
    if (!Fits16(author.size()) || !Fits16(organization.size()) || !Fits16(date.size())) {
        SetError(error, "an information string is longer than 65535 bytes");
        return false;
    }
    if (!Fits16(m_lists.size())) {
        SetError(error, "the template has more than 65535 lists");
        return false;
    }
    std::size_t size = 1 + 6 + author.size() + organization.size() + date.size() + 2;
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        const ItemList& list = m_lists[l];
        if (!Fits16(list.size())) {
            SetError(error, "list " + std::to_string(l) + " has more than 65535 items");
            return false;
        }
        size += 2;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TemplateItem& item = list[i];
            if (!Fits16(item.name.size()) || !Fits16(item.text.size())) {
                SetError(error, "list " + std::to_string(l) + ", item " + std::to_string(i) +
                                    ": a string is longer than 65535 bytes");
                return false;
            }
            size += bytecodec::kItemRecordFixed + item.name.size() + item.text.size();
        }
    }

    out.resize(size);
    bytecodec::Writer w(out.data());
    w.U8(kSignature);
    w.String(author);
    w.String(organization);
    w.String(date);
    w.U16(static_cast<std::uint16_t>(m_lists.size()));
    for (const ItemList& list : m_lists) {
        w.U16(static_cast<std::uint16_t>(list.size()));
        for (const TemplateItem& item : list) {
            w.U32(static_cast<std::uint32_t>(item.childList));
            w.ItemTail(item);
        }
    }
    return true;
}

bool Template::Save(const std::string& path, std::string* error) const {
    std::vector<std::uint8_t> bytes;
    if (!SaveToBytes(bytes, error)) return false;
    return WriteFileReplacing(path, bytes, error);
}

bool Template::LoadFromBytes(std::span<const std::uint8_t> bytes, LoadReport* report) {
    LoadReport local;
    LoadReport& r = report != nullptr ? *report : local;
    r = LoadReport{};

    bytecodec::Reader in(bytes);
    std::uint8_t signature = 0;
    if (!in.U8(signature) || signature != kSignature) {
        r.error = bytes.empty() ? "the file is empty" : "the file does not begin with the template signature";
        return false;
    }
    // Loading replaces whatever the template held, so list i of the file is
    // always list i of the template.
    m_lists.clear();

    const auto fail = [&](const std::string& what) {
        r.ok = false;
        r.error = "the file ends too early: " + what;
        r.errorOffset = in.Offset();
        RepairTemplate(*this, r.repairs);
        return false;
    };
    // Each string replaces the old value only when it was read completely.
    if (!in.String(author)) return fail("author");
    if (!in.String(organization)) return fail("organization");
    if (!in.String(date)) return fail("date");
    std::uint16_t listCount = 0;
    if (!in.U16(listCount)) return fail("list count");

    m_lists.reserve(listCount);
    for (std::size_t l = 0; l < listCount; ++l) {
        ItemList& list = m_lists.emplace_back();
        std::uint16_t itemCount = 0;
        if (!in.U16(itemCount)) return fail("item count of list " + std::to_string(l));
        list.reserve(itemCount);
        for (std::size_t i = 0; i < itemCount; ++i) {
            TemplateItem item;
            std::uint32_t childList = 0;
            if (!in.U32(childList) || !in.ItemTail(item))
                return fail("list " + std::to_string(l) + ", item " + std::to_string(i));
            item.childList = static_cast<std::int32_t>(childList);
            list.push_back(std::move(item));
        }
    }
    r.ok = true;
    RepairTemplate(*this, r.repairs);
    return true;
}

bool Template::Load(const std::string& path, LoadReport* report) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        if (report != nullptr) {
            *report = LoadReport{};
            report->error = error;
        }
        return false;
    }
    return LoadFromBytes(bytes, report);
}
