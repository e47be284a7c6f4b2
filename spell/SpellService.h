// The one spell check of the program: the dictionaries, the user's own word
// list, the words skipped for this session and whether checking is on. Every
// decorated field asks it which of its words to underline and hears from it
// when the answer may have changed.
#pragma once

#include "spell/SpellChecker.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace spell {

// A word of a field's text, in QString positions.
struct FlaggedWord {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const FlaggedWord&, const FlaggedWord&) = default;
};

class SpellService : public QObject {
    Q_OBJECT
public:
    // The program's one service, made on first use and owned by the application object.
    static SpellService& Instance();

    // Where the dictionaries are looked for, in order: beside the program
    // ("dictionaries"), then the system's Hunspell folder.
    static QStringList DefaultDictionaryFolders();
    // Opens ru_RU and en_US from the first folder that holds each; drops what
    // was open before. False when neither was found (checking then stays off).
    bool OpenDictionaries(const QStringList& folders);
    bool HasDictionaries() const { return m_opened; }

    // Checking is on when it was asked for and a dictionary is open.
    bool IsEnabled() const { return m_wanted && m_opened; }
    void SetEnabled(bool on);

    // The unknown words of `text`; none while checking is off.
    QList<FlaggedWord> UnknownWords(QStringView text);
    static constexpr int kSuggestionLimit = 5;
    QStringList Suggestions(const QString& word);

    // Adds the word to the user's word list (and saves the list); false, with a
    // note, when the list could not be written. The word counts as known at once.
    bool AddToDictionary(const QString& word);
    // The word counts as known until the program ends.
    void Skip(const QString& word);
    // The next check of every word asks the dictionaries again, as the first does.
    void ForgetAnswers() { m_checker->ForgetAnswers(); }

    // The user's word list, in the program's data folder.
    static QString UserDictionaryPath();

signals:
    // Checking went on or off, or a word became known: fields check their words again.
    void RulesChanged();
    // Something to tell the user in the status bar.
    void Note(const QString& note);

private:
    explicit SpellService(QObject* parent);
    void LoadUserWords();
    void Accept(const QString& word);

    std::unique_ptr<SpellChecker> m_checker = std::make_unique<SpellChecker>();
    bool m_opened = false;
    bool m_wanted = true;
};

}  // namespace spell
