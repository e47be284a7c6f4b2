#include "spell/DictionaryOpening.h"

#include <new>
#include <system_error>

namespace spell {

DictionaryOpening::DictionaryOpening(Open open, std::function<void()> ready)
    : m_open(std::move(open)), m_ready(std::move(ready)) {
    try {
        m_thread = std::thread(&DictionaryOpening::Run, this);
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): open them here, late rather than never.
        Run();
    } catch (const std::bad_alloc&) {
        Run();
    }
}

DictionaryOpening::~DictionaryOpening() {
    if (m_thread.joinable()) m_thread.join();
}

void DictionaryOpening::Run() {
    try {
        m_checker = m_open();
    } catch (...) {
        // Out of memory or a dictionary Hunspell could not take: the program goes on unchecked.
        m_checker.reset();
    }
    if (m_ready) m_ready();
}

std::unique_ptr<SpellChecker> DictionaryOpening::Take() {
    // Joining is what makes the thread's writes visible here.
    if (m_thread.joinable()) m_thread.join();
    return std::move(m_checker);
}

}  // namespace spell
