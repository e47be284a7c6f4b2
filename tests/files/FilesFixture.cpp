#include "FilesFixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace filetest {

#ifdef _WIN32

// Windows keeps a read-only file read-only for administrators too: there are no
// rights to give up for the tests' purpose.
WithoutSuperuserRights::WithoutSuperuserRights() = default;
WithoutSuperuserRights::~WithoutSuperuserRights() = default;

#else

namespace {
constexpr uid_t kNobody = 65534;
}

WithoutSuperuserRights::WithoutSuperuserRights() {
    if (::geteuid() != 0) return;
    m_ok = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    m_dropped = m_ok;
}

WithoutSuperuserRights::~WithoutSuperuserRights() {
    if (!m_dropped) return;
    // The saved set-user-id is still the superuser's, so the rights come back.
    [[maybe_unused]] const int user = ::seteuid(0);
    [[maybe_unused]] const int group = ::setegid(0);
}

#endif

}  // namespace filetest
