// The tree's create and delete commands through the frame's history: each
// change they make to the template is one step that undo takes back.
#pragma once

#include "model/TemplateHistory.h"
#include "tree/TemplateChanges.h"

class HistoryTemplateChanges final : public TemplateChanges {
public:
    explicit HistoryTemplateChanges(TemplateHistory& history) : m_history(history) {}

    bool InsertItem(Template& tmpl, ItemAddress address, bool asChild, std::uint8_t kind, ItemAddress& newAddress,
                    bool& siblingsShifted) override {
        return m_history.InsertItem(tmpl, address, asChild, kind, newAddress, siblingsShifted);
    }
    // The history finds the emptied list's parent by itself.
    void DeleteItem(Template& tmpl, ItemAddress address, std::optional<ItemAddress>) override {
        m_history.DeleteItem(tmpl, address, m_deleteAs);
    }

    // While one lives, deletions are recorded as `kind` (the delete of a cut).
    class DeletesAs {
    public:
        DeletesAs(HistoryTemplateChanges& changes, EditKind kind) : m_changes(changes), m_was(changes.m_deleteAs) {
            changes.m_deleteAs = kind;
        }
        ~DeletesAs() { m_changes.m_deleteAs = m_was; }
        DeletesAs(const DeletesAs&) = delete;
        DeletesAs& operator=(const DeletesAs&) = delete;

    private:
        HistoryTemplateChanges& m_changes;
        EditKind m_was;
    };

private:
    TemplateHistory& m_history;
    EditKind m_deleteAs = EditKind::Delete;
};
