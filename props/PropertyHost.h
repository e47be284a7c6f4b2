// What the property pane needs of the window that holds it (the main frame).
// A pane without a host stores information edits but hands item edits to nobody.
#pragma once

#include "model/Template.h"
#include "model/TemplateHistory.h"

#include <QString>

class PropertyHost {
public:
    // Every change of an item control, with all five values (flags 0 or 1).
    virtual void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                                    int tab) = 0;
    // An information field holds `value` now: the host writes it into the
    // template (through its history) and marks the template changed.
    virtual void OnInfoEdited(InfoField field, const ByteString& value) = 0;
    // A short note in the status bar's message pane, e.g. a refused character.
    virtual void ShowStatusNote(const QString& note) = 0;

protected:
    ~PropertyHost() = default;
};
