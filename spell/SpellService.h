// The one spell check of the program: the dictionaries, the user's own word
// list, the words skipped for this session and whether checking is on. Every
// decorated field asks it which of its words to underline and hears from it
// when the answer may have changed. The dictionaries open on a thread of
// their own; until they are open no word is underlined, and once they are,
// every field checks its words again.
#pragma once

#include "spell/DictionaryOpening.h"
#include "spell/SpellChecker.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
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
    // The program's one service, made on first use and owned by the application
    // object; the default dictionaries start opening then (see StartOpening).
    static SpellService& Instance();
    // Waits for an opening still under way, so that a program that ends while
    // the dictionaries are read ends cleanly, a moment later.
    ~SpellService() override;

    // Where the dictionaries are looked for, in order: beside the program
    // ("dictionaries"), then the system's Hunspell folder.
    static QStringList DefaultDictionaryFolders();
    // Opens ru_RU and en_US from the first folder that holds each, with the
    // user's word list, and waits for them; drops what was open before. False
    // when neither was found (checking then stays off).
    bool OpenDictionaries(const QStringList& folders);
    // The same on a thread of its own, returning at once: what was open before
    // is dropped now, and until Opened no word is unknown. An opening still
    // under way is dropped once its thread has ended. `first` runs on that
    // thread before anything is read (tests hold the opening back with it).
    void StartOpening(const QStringList& folders, std::function<void()> first = {});
    // Waits for the opening under way, if any, and puts its dictionaries in
    // place now (as the opening itself does, between two events, once it is over).
    void FinishOpening();
    bool IsOpening() const { return m_opening != nullptr; }
    bool HasDictionaries() const { return m_opened; }

    // Checking is on when it was asked for and a dictionary is open or opening.
    bool IsEnabled() const { return m_wanted && (m_opened || IsOpening()); }
    void SetEnabled(bool on);

    // The unknown words of `text`; none while checking is off or the dictionaries still open.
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
    // The opening under way is over: the dictionaries are open, or found
    // missing (RulesChanged comes first).
    void Opened();

private:
    explicit SpellService(QObject* parent);
    void Accept(const QString& word);

    std::unique_ptr<SpellChecker> m_checker = std::make_unique<SpellChecker>();
    bool m_opened = false;
    bool m_wanted = true;
    std::unique_ptr<DictionaryOpening> m_opening;
    // Which opening the thread's "ready" is about: a dropped one's comes to nothing.
    quint64 m_openingNumber = 0;
    // Words skipped or added while an opening runs, for its dictionaries too.
    QStringList m_acceptedWhileOpening;
};

}  // namespace spell
