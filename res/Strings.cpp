/*
 * Answers a string id with its text: a small table is searched first, then the command table, and
 * the title and idle texts are lookups by fixed ids. The build's settings and the usage text have
 * no ids; the settings are converted from UTF-8.
 */
#include "res/Strings.h"

#include "res/BuildSettings.h"
#include "res/Commands.h"
#include "res/resource.h"

namespace res {
namespace {

struct StringRow {
    int id;
    QStringView text;
};

// These rows are searched before the commands, so an id present in both would give the text from
// here.
constexpr StringRow kStringTable[] = {
    {IDR_MAINFRAME, u"Тальвер - создать"},
    {AFX_IDS_APP_TITLE, u"Тальвер - создать"},
    {AFX_IDS_IDLEMESSAGE, u"Готово"},
    {ID_INDICATOR_EXT, u"EXT"},
    {ID_INDICATOR_CAPS, u"CAP"},
    {ID_INDICATOR_NUM, u"NUM"},
    {ID_INDICATOR_SCRL, u"SCRL"},
    {ID_INDICATOR_OVR, u"OVR"},
    {ID_INDICATOR_REC, u"REC"},
};

}  // namespace

// ID_FILE_NEW gives "Создать новый шаблон\nНовый шаблон", while ID_EDIT_UNDO has no tooltip and
// gives its prompt without a line feed. ID_APP_EXIT has a row with an empty prompt, so it ends
// like an unknown id, with an empty string.
QString LoadString(int id) {
    for (const StringRow& row : kStringTable)
        if (row.id == id) return row.text.toString();
    // The commands' strings live in the command table, so that each text is written once.
    if (const Command* c = FindCommand(id); c && !c->prompt.isEmpty()) {
        QString s = c->prompt.toString();
        if (!c->tooltip.isEmpty()) s += QLatin1Char('\n') + c->tooltip.toString();
        return s;
    }
    return {};
}

QString AppTitle() {
    return LoadString(AFX_IDS_APP_TITLE);
}
QString FrameTitle() {
    return LoadString(IDR_MAINFRAME);
}
QString IdleMessage() {
    return LoadString(AFX_IDS_IDLEMESSAGE);
}

QString ContactEmail() {
    return QString::fromUtf8(build::kContactEmail);
}
QString CreditLine() {
    return QString::fromUtf8(build::kCreditLine);
}
QString VersionText() {
    return QString::fromUtf8(build::kVersion);
}

QString UsageText() {
    return QStringLiteral(
        "Использование: talver [ФАЙЛ.tlv]\n"
        "               talver --help | --version\n"
        "\n"
        "Тальвер - создать: редактор шаблонов ускоренного заполнения документов.\n"
        "Открывает ФАЙЛ.tlv, если он указан, иначе начинает с нового шаблона.\n"
        "Прочие аргументы, начинающиеся с «-», не учитываются.\n"
        "\n"
        "  --help     вывести эту справку и завершиться\n"
        "  --version  вывести номер версии и завершиться\n"
        "\n"
        "Подробнее: man talver. Просмотр, проверка и преобразование шаблонов\n"
        "из командной строки: talver-tool --help.");
}

}  // namespace res
