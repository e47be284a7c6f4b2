/*
 * Builds the sample template that export tests write out, and reads the copies back through
 * outside programs. The Read functions and PdfInfo only put together a command line; RunReader
 * runs it and returns the output with its exit code. SampleDeepLines lists the text expected from
 * part of ExportSample, so the two have to change together.
 */
#include "ExportTestSupport.h"

#include "tests/support/Cp1251Text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

Template ExportSample() {
    Template tmpl;
    std::vector<ItemList>& lists = tmpl.MutableLists();
    tmpl.author = Cp("Иванов И. И.");
    tmpl.organization = Cp("ООО «Ромашка» & <сыновья>");
    TemplateItem contract;
    contract.name = Cp("Договор");
    contract.text = Cp("Первая строка\r\nВторая строка");
    contract.childList = 1;
    TemplateItem surname;
    surname.kind = ItemKind::Parameter;
    surname.text = Cp("Фамилия");
    surname.newLine = 1;
    surname.tab = 1;
    TemplateItem deep;
    deep.name = Cp("Уровень 2");
    deep.childList = 2;
    lists.resize(8);
    lists[0] = {contract};
    lists[1] = {surname, deep};
    // Each level gets its own list: level 3 is in lists[2] and points to list 3, which holds level
    // 4. Level 8 ends the chain with 0, meaning no children.
    for (std::uint16_t level = 3; level <= 8; ++level) {
        TemplateItem item;
        item.name = Cp("Уровень ") + std::to_string(level);
        item.childList = level < 8 ? level : 0;
        lists[level - 1] = {item};
    }
    // Byte 0x98 has no character in Windows-1251, so it is added raw; SampleDeepLines expects it
    // as "[x98]".
    lists[7][0].text = Cp("знак ") + "\x98" + Cp(" здесь");
    lists[7][0].choiceOne = 0;
    return tmpl;
}

QStringList SampleDeepLines() {
    return {"Уровень 2", "Уровень 3",        "Уровень 4",
            "Уровень 5", "Уровень 6",        "Уровень 7",
            "Уровень 8", "знак [x98] здесь", "(выбор: все подразделы)"};
}

QStringList Lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    return lines;
}

void KeepForLinuxReaders(const QString& path, const QString& name) {
#ifdef _WIN32
    const QString folder = qEnvironmentVariable("TALVER_READ_ON_LINUX");
    if (folder.isEmpty()) return;
    const QString copy = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) ADD_FAILURE() << "cannot keep a copy in " << copy.toStdString();
#else
    static_cast<void>(path);
    static_cast<void>(name);
#endif
}

ReaderRun RunReader(const QString& program, const QStringList& arguments) {
    ReaderRun run;
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start leaves `started` false; one that crashes gets exit code -1
    // below. Neither wait has a time limit.
    if (!process.waitForStarted(-1)) return run;
    run.started = true;
    process.waitForFinished(-1);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

ReaderRun ReadHtml(const QString& path) {
    return RunReader(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TALVER_EXPORT_READER), "html", path});
}

ReaderRun ReadOdt(const QString& path) {
    return RunReader(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TALVER_EXPORT_READER), "odt", path});
}

ReaderRun ReadPdf(const QString& path, int first, int last) {
    QStringList arguments;
    // A `first` of 0 or less reads the whole document. The final "-" sends the text to standard
    // output.
    if (first > 0) arguments << "-f" << QString::number(first) << "-l" << QString::number(last);
    arguments << "-enc"
              << "UTF-8" << path << "-";
    return RunReader(QStringLiteral("pdftotext"), arguments);
}

ReaderRun PdfInfo(const QString& path) {
    return RunReader(QStringLiteral("pdfinfo"), {path});
}
