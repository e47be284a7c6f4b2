// View > Spell check: the switch of the program's one spell check, kept in the
// settings profile, and its notes in the status bar.
#include "frame/MainFrame.h"

#include "res/Strings.h"
#include "res/resource.h"
#include "spell/SpellService.h"

#include <QAction>
#include <QSettings>

namespace {

QString SpellCheckKey() {
    return res::profile::kSettingsSection.toString() + QLatin1Char('/') + res::profile::kSpellCheck.toString();
}

QSettings Profile() {
    return {QSettings::NativeFormat, QSettings::UserScope, res::profile::kOrganization.toString(), res::AppTitle()};
}

}  // namespace

void CMainFrame::InstallSpellCheck() {
    spell::SpellService& service = spell::SpellService::Instance();
    connect(&service, &spell::SpellService::Note, this, &CMainFrame::ShowStatusNote);
    QAction* entry = m_actions.value(ID_VIEW_SPELL_CHECK);
    entry->setCheckable(true);
    const bool wanted = Profile().value(SpellCheckKey(), true).toBool();
    service.SetEnabled(wanted);
    entry->setChecked(service.IsEnabled());
    connect(&service, &spell::SpellService::RulesChanged, entry,
            [entry, &service] { entry->setChecked(service.IsEnabled()); });
}

void CMainFrame::OnViewSpellCheck() {
    spell::SpellService& service = spell::SpellService::Instance();
    // A click on the entry has already toggled its check mark; the service decides.
    const bool on = !service.IsEnabled();
    service.SetEnabled(on);
    m_actions[ID_VIEW_SPELL_CHECK]->setChecked(service.IsEnabled());
    // Without dictionaries the profile keeps the wish; while they open, they are expected.
    if (service.HasDictionaries() || service.IsOpening()) Profile().setValue(SpellCheckKey(), on);
}
