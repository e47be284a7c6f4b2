// A SpellChecker opened on a thread of its own. Hunspell takes a good part of
// the program's start to read its dictionaries, and nothing on the screen needs
// them before the user reads or types a word; so the window is built while they
// are read. Until the checker is taken, only that thread touches it; after, only
// the taker. Standard C++ only.
#pragma once

#include "spell/SpellChecker.h"

#include <functional>
#include <memory>
#include <thread>

namespace spell {

class DictionaryOpening {
public:
    using Open = std::function<std::unique_ptr<SpellChecker>()>;
    // Runs `open` on a new thread, then `ready` on that thread once the checker
    // can be taken (`ready` must not take it itself: it tells the taker's thread).
    // Where no thread can be started, both run here, before the constructor returns.
    DictionaryOpening(Open open, std::function<void()> ready);
    // Waits for the thread: what `open` reads is never left half read, and
    // `ready` never runs after the opening is gone.
    ~DictionaryOpening();
    DictionaryOpening(const DictionaryOpening&) = delete;
    DictionaryOpening& operator=(const DictionaryOpening&) = delete;

    // The checker, waiting for the thread if it still runs; null once taken, or
    // when `open` failed (threw) or gave none.
    std::unique_ptr<SpellChecker> Take();

private:
    void Run();

    Open m_open;
    std::function<void()> m_ready;
    std::unique_ptr<SpellChecker> m_checker;  // written by the thread, read after joining it
    std::thread m_thread;
};

}  // namespace spell
