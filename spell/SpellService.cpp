#include "spell/SpellService.h"

#include "spell/SpellTexts.h"
#include "spell/WordRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>
#include <vector>

namespace spell {
namespace {

struct Language {
    const char* name;
    bool cyrillic;
};
constexpr Language kLanguages[] = {{"ru_RU", true}, {"en_US", false}};

// A user word list is a few thousand lines; anything far larger is not one.
constexpr qint64 kLargestUserDictionary = 4 * 1024 * 1024;
constexpr char kUserDictionaryName[] = "user-dictionary.dic";

std::u16string_view View(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// A regular file, or a link to one: never a FIFO or a device, which a read would block on.
bool IsRegularFile(const QString& path) {
    return QFileInfo(path).isFile();
}

std::vector<DictionaryFiles> FindDictionaries(const QStringList& folders) {
    std::vector<DictionaryFiles> files;
    for (const Language& language : kLanguages) {
        for (const QString& folder : folders) {
            const QString base = QDir(folder).filePath(QString::fromLatin1(language.name));
            const QString affix = base + QStringLiteral(".aff");
            const QString words = base + QStringLiteral(".dic");
            if (!IsRegularFile(affix) || !IsRegularFile(words)) continue;
            files.push_back({affix.toStdString(), words.toStdString(), language.cyrillic});
            break;
        }
    }
    return files;
}

void AcceptInto(SpellChecker& checker, const QString& word) {
    checker.Accept(word.toUtf8().toStdString());
    // A word met at the start of a sentence is taken as the word itself:
    // Hunspell then knows it in small letters, capitalized and in capitals.
    const QString rest = word.mid(1);
    if (!word.isEmpty() && word[0].isUpper() && rest == rest.toLower())
        checker.Accept(word.toLower().toUtf8().toStdString());
}

void LoadUserWords(SpellChecker& checker, const QString& path) {
    QFile file(path);
    if (!IsRegularFile(path) || file.size() > kLargestUserDictionary) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kLargestUserDictionary).trimmed();
        if (!line.isEmpty()) AcceptInto(checker, QString::fromUtf8(line));
    }
}

// The whole opening, on the opening's thread: it touches nothing of the service.
std::unique_ptr<SpellChecker> OpenChecker(const QStringList& folders, const QString& userWords) {
    auto checker = std::make_unique<SpellChecker>();
    if (checker->Open(FindDictionaries(folders)) > 0) LoadUserWords(*checker, userWords);
    return checker;
}

}  // namespace

SpellService& SpellService::Instance() {
    static SpellService* service = nullptr;
    if (!service) {
        service = new SpellService(QCoreApplication::instance());
        service->StartOpening(DefaultDictionaryFolders());
        QObject::connect(service, &QObject::destroyed, [] { service = nullptr; });
    }
    return *service;
}

SpellService::SpellService(QObject* parent) : QObject(parent) {
}

SpellService::~SpellService() {
    // Before the QObject goes: the thread may still post its "ready" to it.
    m_opening.reset();
}

QStringList SpellService::DefaultDictionaryFolders() {
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries")};
#ifndef _WIN32
    folders << QStringLiteral("/usr/share/hunspell");
#endif
    return folders;
}

bool SpellService::OpenDictionaries(const QStringList& folders) {
    StartOpening(folders);
    FinishOpening();
    return m_opened;
}

void SpellService::StartOpening(const QStringList& folders, std::function<void()> first) {
    m_opening.reset();
    m_acceptedWhileOpening.clear();
    const bool wasOpen = m_opened;
    m_checker = std::make_unique<SpellChecker>();
    m_opened = false;
    const quint64 number = ++m_openingNumber;
    // The path comes from the application's name, which only this thread may read.
    auto open = [folders, first = std::move(first), userWords = UserDictionaryPath()] {
        if (first) first();
        return OpenChecker(folders, userWords);
    };
    auto ready = [this, number] {
        // Posted: the dictionaries change hands on this object's thread, between two events.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (number == m_openingNumber) FinishOpening();
            },
            Qt::QueuedConnection);
    };
    m_opening = std::make_unique<DictionaryOpening>(std::move(open), std::move(ready));
    // The words underlined by the dictionaries dropped lose their lines until the new ones are open.
    if (wasOpen) emit RulesChanged();
}

void SpellService::FinishOpening() {
    if (!m_opening) return;
    std::unique_ptr<SpellChecker> checker = m_opening->Take();
    m_opening.reset();
    m_checker = checker ? std::move(checker) : std::make_unique<SpellChecker>();
    m_opened = m_checker->DictionaryCount() > 0;
    for (const QString& word : std::as_const(m_acceptedWhileOpening)) Accept(word);
    m_acceptedWhileOpening.clear();
    // Asked for at the start, checking turned out impossible: said as switching it on would say it.
    if (m_wanted && !m_opened) emit Note(text::kNoDictionaries.toString());
    emit RulesChanged();
    emit Opened();
}

void SpellService::SetEnabled(bool on) {
    if (on && !m_opened && !IsOpening()) emit Note(text::kNoDictionaries.toString());
    if (m_wanted == on) return;
    m_wanted = on;
    emit RulesChanged();
}

QList<FlaggedWord> SpellService::UnknownWords(QStringView text) {
    QList<FlaggedWord> unknown;
    if (!m_wanted || !m_opened) return unknown;
    for (const WordSpan& span : CheckedWords(View(text))) {
        const QStringView word = text.mid(static_cast<qsizetype>(span.start), static_cast<qsizetype>(span.length));
        if (!m_checker->IsKnown(word.toUtf8().toStdString(), HasCyrillic(View(word))))
            unknown.push_back({static_cast<qsizetype>(span.start), static_cast<qsizetype>(span.length)});
    }
    return unknown;
}

QStringList SpellService::Suggestions(const QString& word) {
    QStringList suggestions;
    if (!m_opened) return suggestions;
    for (const std::string& s :
         m_checker->Suggest(word.toUtf8().toStdString(), HasCyrillic(View(word)), kSuggestionLimit))
        suggestions << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return suggestions;
}

QString SpellService::UserDictionaryPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QString::fromLatin1(kUserDictionaryName));
}

bool SpellService::AddToDictionary(const QString& word) {
    const QString path = UserDictionaryPath();
    QByteArray contents;
    if (QFile old(path); IsRegularFile(path) && old.size() <= kLargestUserDictionary && old.open(QIODevice::ReadOnly))
        contents = old.readAll();
    if (!contents.isEmpty() && !contents.endsWith('\n')) contents += '\n';
    contents += word.toUtf8() + '\n';
    // Written whole through a temporary file: a full disk leaves the old list as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    if (!saved) emit Note(text::kUserDictionaryNotSaved.arg(file.errorString()));
    Skip(word);
    return saved;
}

void SpellService::Accept(const QString& word) {
    AcceptInto(*m_checker, word);
    if (IsOpening()) m_acceptedWhileOpening << word;
}

void SpellService::Skip(const QString& word) {
    Accept(word);
    emit RulesChanged();
}

}  // namespace spell
