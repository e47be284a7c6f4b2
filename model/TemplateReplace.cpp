/*
 * New strings are worked out on copies first and reach the template only through the history. Both
 * entry points build a TextReplacer, let Replaced compute an item's new fields and counts, and
 * pass a changed result to Apply. The sweep over the whole template finishes its walk before the
 * first write. The addresses it gathered stay usable because the writes set properties and move no
 * item.
 */
#include "model/TemplateReplace.h"

#include "model/TemplateWalk.h"

#include <vector>

namespace {

// An item's strings once replaced, and what that took.
struct ItemReplacement {
    ItemAddress address = 0;
    ByteString name;
    ByteString text;
    ReplaceReport report;
    bool changes = false;
};

// The label is a section's name and anything else's text; a parameter's name
// is never shown and never touched.
ItemReplacement Replaced(const TextReplacer& replacer, const ReplaceSpec& spec, ItemAddress address,
                         const TemplateItem& item) {
    // Both strings start as copies because Apply writes both, so a field that is skipped or not
    // chosen goes back as it was.
    ItemReplacement result{address, ByteString(item.name), ByteString(item.text), {}, false};
    const bool section = item.kind == ItemKind::Section;
    const auto replaceField = [&](std::string_view now, ByteString& into) {
        ByteString out;
        const std::size_t count = replacer.ReplaceIn(now, out);
        if (count == 0) return;
        // Tested after the search, so that only a field with a match counts as skipped.
        if (!spec.replacementStorable) {
            ++result.report.skippedUnstorable;
            return;
        }
        if (out.size() > MaxStringBytes) {
            ++result.report.skippedTooLong;
            return;
        }
        into = std::move(out);
        result.report.replaced += count;
        result.changes = true;
    };
    if (section && spec.fields.label) replaceField(item.name, result.name);
    // Outside sections label and text are the same field. One joined condition keeps it from being
    // replaced twice: "a" to "aa" would otherwise give "aaaa".
    if (spec.fields.text || (!section && spec.fields.label)) replaceField(item.text, result.text);
    return result;
}

bool Apply(Template& tmpl, TemplateHistory& history, const ItemReplacement& r) {
    const TemplateItem* item = tmpl.ItemAt(r.address);
    return item && history.SetItemProperties(tmpl, r.address, r.name, r.text, item->choiceOne, item->newLine, item->tab,
                                             kNoMerge);
}

}  // namespace

// The copied spec still holds views, so the needle and replacement bytes must outlive the
// replacer.
TextReplacer::TextReplacer(const ReplaceSpec& spec) : m_spec(spec), m_folded(spec.needle) {
}

std::size_t TextReplacer::Next(std::string_view text, std::size_t from) const {
    return m_spec.matchCase ? text.find(m_spec.needle, from) : m_folded.Position(text, from);
}

std::size_t TextReplacer::ReplaceIn(std::string_view text, ByteString& out) const {
    // An empty needle would match at `done` without advancing it, and the loop would not end.
    if (m_spec.needle.empty()) return 0;
    std::size_t count = 0;
    std::size_t done = 0;  // text[0, done) is in `result`
    ByteString result;
    // The search goes on in the source, not in the result, so a replacement containing the needle
    // is not matched again. With "aa" to "b", "aaa" matches at 0, `done` becomes 2 and the result
    // is "ba".
    for (std::size_t at = Next(text, 0); at != std::string_view::npos; at = Next(text, done)) {
        if (count == 0) result.reserve(text.size());
        result.append(text.substr(done, at - done));
        result.append(m_spec.replacement);
        done = at + m_spec.needle.size();
        ++count;
    }
    if (count == 0) return 0;
    result.append(text.substr(done));
    out = std::move(result);
    return count;
}

bool TextReplacer::FoundIn(const TemplateItem& item) const {
    const bool section = item.kind == ItemKind::Section;
    const auto in = [&](std::string_view s) { return Next(s, 0) != std::string_view::npos; };
    // The field choice must stay the same as in Replaced, or the sweep would pass over items that
    // have something to replace.
    return (section && m_spec.fields.label && in(item.name)) ||
           ((m_spec.fields.text || (!section && m_spec.fields.label)) && in(item.text));
}

ReplaceReport ReplaceInItem(Template& tmpl, TemplateHistory& history, ItemAddress address, const ReplaceSpec& spec) {
    const TemplateItem* item = tmpl.ItemAt(address);
    if (!item || spec.needle.empty()) return {};
    const TextReplacer replacer(spec);
    const ItemReplacement r = Replaced(replacer, spec, address, *item);
    // When the write fails the skip counts are dropped too.
    if (r.changes && !Apply(tmpl, history, r)) return {};
    return r.report;
}

ReplaceReport ReplaceEverywhere(Template& tmpl, TemplateHistory& history, const ReplaceSpec& spec) {
    ReplaceReport total;
    if (spec.needle.empty() || !spec.fields.Any()) return total;
    const TextReplacer replacer(spec);
    // Gathered first: the walk reads the template that the changes then write.
    std::vector<ItemReplacement> changes;
    TemplateWalk(tmpl).List(0, [&](const WalkStep& step) {
        if (!replacer.FoundIn(step.item)) return true;
        ItemReplacement r = Replaced(replacer, spec, step.address, step.item);
        // Skips count at once, replacements only after their write succeeds.
        total.skippedTooLong += r.report.skippedTooLong;
        total.skippedUnstorable += r.report.skippedUnstorable;
        if (r.changes) changes.push_back(std::move(r));
        return true;
    });
    const TemplateHistory::StepGroup oneStep(history, EditKind::Properties);
    for (const ItemReplacement& r : changes)
        if (Apply(tmpl, history, r)) total.replaced += r.report.replaced;
    return total;
}
