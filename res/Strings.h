// The program's texts: the string table by id, and the fixed texts of its
// message boxes, dialogs and profile, each written once.
#pragma once

#include <QString>
#include <QStringView>

namespace res {

// The string with this id, as the string table holds it: for a command with a
// prompt the prompt, a line feed and the tooltip. Empty for an unknown id.
QString LoadString(int id);

QString AppTitle();     // 57344: the application's name, caption of its message boxes
QString FrameTitle();   // 128: the main window's title
QString IdleMessage();  // 57345: the status bar while no prompt is shown

// Settings of the build, shown in the about box.
QString ContactEmail();
QString CreditLine();
QString VersionText();  // "1.0.0.1"

// What `talver --help` prints: how to start the program, in Russian.
QString UsageText();

namespace text {
inline constexpr QStringView kSaveQuestion = u"Документ изменен. Сохранить?";
inline constexpr QStringView kWarningCaption = u"Предупреждение.";
inline constexpr QStringView kRichEditError = u"RichEdit Error";
inline constexpr QStringView kFileFilter = u"Файлы шаблонов (*.tlv)";
inline constexpr QStringView kDefaultExtension = u"tlv";
inline constexpr QStringView kInitialFileName = u"Talver1.tlv";
inline constexpr QStringView kClipboardFormat = u"VelmoraTree";
// The caption of the floating toolbar: the View menu's name for it.
inline constexpr QStringView kToolbarCaption = u"Панель инструментов";
// A command that would pass the template's limits changes nothing and says so.
inline constexpr QStringView kLimitNote =
    u"Не выполнено: в шаблоне не больше 65535 списков, в списке не больше 65535 элементов";
}  // namespace text

// Where the settings profile lives.
namespace profile {
inline constexpr QStringView kOrganization = u"ProVelmora";
inline constexpr QStringView kRecentFileSection = u"Recent File List";
inline constexpr QStringView kRecentFileEntry = u"File%1";  // numbered from 1
inline constexpr QStringView kSettingsSection = u"Settings";
inline constexpr QStringView kPreviewPages = u"PreviewPages";
// The folder in which a file was last chosen, read or written: where the file
// dialogs start when the template does not come from a file.
inline constexpr QStringView kLastFolder = u"Last Folder";
// Whether the names and texts are spell checked (1, the default) or not (0).
inline constexpr QStringView kSpellCheck = u"Spell Check";
}  // namespace profile

}  // namespace res
