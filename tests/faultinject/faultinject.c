/* A test tool, loaded with LD_PRELOAD: fails the N-th call of one group of
 * system calls, counting only the calls that touch one folder, as a full disk,
 * a failing device or a signal would. Driven by the environment:
 *   TALVER_FAULT_DIR    the folder whose files count (an absolute path)
 *   TALVER_FAULT_GROUP  open, read, write, sync, close, name, owner, xattr-read, xattr-write
 *   TALVER_FAULT_AT     the call to fail, 1 for the first; 0 or unset fails none
 *   TALVER_FAULT_ERRNO  EIO, ENOSPC, EDQUOT, EACCES, EINTR, ENOMEM, or "short" (a read
 *                       or write that moves half the bytes it was asked for)
 *   TALVER_FAULT_COUNT  a file that receives, at exit, how many calls of the group counted
 * A descriptor counts when it was opened in the folder (by its path, or relative
 * to a descriptor of the folder). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

enum { kMaxFd = 4096 };

static const char* g_dir;
static size_t g_dirLength;
static const char* g_group = "";
static long g_at;
static int g_errno = EIO;
static int g_short;
static long g_count;
static unsigned char g_watched[kMaxFd];

static int ErrnoNamed(const char* name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                 {"EACCES", EACCES}, {"EINTR", EINTR},   {"ENOMEM", ENOMEM}};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i)
        if (strcmp(known[i].name, name) == 0) return known[i].value;
    return EIO;
}

__attribute__((constructor)) static void Configure(void) {
    g_dir = getenv("TALVER_FAULT_DIR");
    g_dirLength = g_dir != NULL ? strlen(g_dir) : 0;
    const char* group = getenv("TALVER_FAULT_GROUP");
    if (group != NULL) g_group = group;
    const char* at = getenv("TALVER_FAULT_AT");
    g_at = at != NULL ? strtol(at, NULL, 10) : 0;
    const char* error = getenv("TALVER_FAULT_ERRNO");
    g_short = error != NULL && strcmp(error, "short") == 0;
    if (error != NULL && !g_short) g_errno = ErrnoNamed(error);
}

__attribute__((destructor)) static void ReportCount(void) {
    const char* file = getenv("TALVER_FAULT_COUNT");
    if (file == NULL) return;
    FILE* out = fopen(file, "w");
    if (out == NULL) return;
    fprintf(out, "%ld\n", g_count);
    fclose(out);
}

/* The next definition of `name`, the C library's. dlsym gives an object
 * pointer, which ISO C does not convert to a function pointer: it is copied. */
#define REAL(name, type)                      \
    static type real;                         \
    if (real == NULL) {                       \
        void* found = dlsym(RTLD_NEXT, name); \
        memcpy(&real, &found, sizeof found);  \
    }

static int InFolder(const char* path) {
    return g_dirLength > 0 && path != NULL && strncmp(path, g_dir, g_dirLength) == 0 &&
           (path[g_dirLength] == '/' || path[g_dirLength] == '\0');
}

static int Watched(int fd) {
    return fd >= 0 && fd < kMaxFd && g_watched[fd];
}

static void Watch(int fd, int watched) {
    if (fd >= 0 && fd < kMaxFd) g_watched[fd] = (unsigned char)(watched != 0);
}

static int AtInFolder(int dirfd, const char* path) {
    if (path != NULL && path[0] == '/') return InFolder(path);
    return dirfd == AT_FDCWD ? 0 : Watched(dirfd);
}

/* Whether this call of `group`, which touches the folder, is the one to fail. */
static int Strike(const char* group, int touches) {
    if (!touches || strcmp(group, g_group) != 0) return 0;
    ++g_count;
    return g_at > 0 && g_count == g_at;
}

/* The failure of a call that cannot be made short. */
#define FAIL_WITH_ERRNO(result)          \
    do {                                 \
        errno = g_short ? EIO : g_errno; \
        return result;                   \
    } while (0)

static int OpenedIn(int fd, int touches) {
    if (fd >= 0) Watch(fd, touches);
    return fd;
}

int open(const char* path, int flags, ...) {
    typedef int (*Fn)(const char*, int, ...);
    REAL("open", Fn)
    va_list args;
    va_start(args, flags);
    const mode_t mode = ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    if (Strike("open", InFolder(path))) FAIL_WITH_ERRNO(-1);
    return OpenedIn(real(path, flags, mode), InFolder(path));
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dirfd, const char* path, int flags, ...) {
    typedef int (*Fn)(int, const char*, int, ...);
    REAL("openat", Fn)
    va_list args;
    va_start(args, flags);
    const mode_t mode = ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? (mode_t)va_arg(args, int) : 0;
    va_end(args);
    const int touches = AtInFolder(dirfd, path);
    if (Strike("open", touches)) FAIL_WITH_ERRNO(-1);
    return OpenedIn(real(dirfd, path, flags, mode), touches);
}
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));

FILE* fopen(const char* path, const char* mode) {
    typedef FILE* (*Fn)(const char*, const char*);
    REAL("fopen", Fn)
    if (Strike("open", InFolder(path))) FAIL_WITH_ERRNO(NULL);
    FILE* file = real(path, mode);
    if (file != NULL) Watch(fileno(file), InFolder(path));
    return file;
}
FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));

ssize_t read(int fd, void* into, size_t size) {
    typedef ssize_t (*Fn)(int, void*, size_t);
    REAL("read", Fn)
    if (Strike("read", Watched(fd))) {
        if (g_short && size > 1) return real(fd, into, size / 2);
        if (!g_short) FAIL_WITH_ERRNO(-1);
    }
    return real(fd, into, size);
}

size_t fread(void* into, size_t size, size_t count, FILE* file) {
    typedef size_t (*Fn)(void*, size_t, size_t, FILE*);
    REAL("fread", Fn)
    if (Strike("read", Watched(fileno(file))) && !g_short) {
        /* As stdio reports a failed read: the stream's error flag and errno. */
        file->_flags |= _IO_ERR_SEEN;
        errno = g_errno;
        return 0;
    }
    return real(into, size, count, file);
}

ssize_t write(int fd, const void* from, size_t size) {
    typedef ssize_t (*Fn)(int, const void*, size_t);
    REAL("write", Fn)
    if (Strike("write", Watched(fd))) {
        if (g_short && size > 1) return real(fd, from, size / 2);
        if (!g_short) FAIL_WITH_ERRNO(-1);
    }
    return real(fd, from, size);
}

int fsync(int fd) {
    typedef int (*Fn)(int);
    REAL("fsync", Fn)
    if (Strike("sync", Watched(fd))) FAIL_WITH_ERRNO(-1);
    return real(fd);
}

int close(int fd) {
    typedef int (*Fn)(int);
    REAL("close", Fn)
    const int touches = Watched(fd);
    Watch(fd, 0);
    const int result = real(fd);
    /* Linux closes the descriptor even when close reports a failure. */
    if (Strike("close", touches)) FAIL_WITH_ERRNO(-1);
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    typedef int (*Fn)(int, const char*, int, const char*, int);
    REAL("linkat", Fn)
    if (Strike("name", AtInFolder(toDir, to))) FAIL_WITH_ERRNO(-1);
    return real(fromDir, from, toDir, to, flags);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    typedef int (*Fn)(int, const char*, int, const char*);
    REAL("renameat", Fn)
    if (Strike("name", AtInFolder(toDir, to))) FAIL_WITH_ERRNO(-1);
    return real(fromDir, from, toDir, to);
}

int fchown(int fd, uid_t owner, gid_t group) {
    typedef int (*Fn)(int, uid_t, gid_t);
    REAL("fchown", Fn)
    if (Strike("owner", Watched(fd))) FAIL_WITH_ERRNO(-1);
    return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
    typedef int (*Fn)(int, mode_t);
    REAL("fchmod", Fn)
    if (Strike("owner", Watched(fd))) FAIL_WITH_ERRNO(-1);
    return real(fd, mode);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
    typedef ssize_t (*Fn)(const char*, char*, size_t);
    REAL("listxattr", Fn)
    if (Strike("xattr-read", InFolder(path))) FAIL_WITH_ERRNO(-1);
    return real(path, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    typedef ssize_t (*Fn)(const char*, const char*, void*, size_t);
    REAL("getxattr", Fn)
    if (Strike("xattr-read", InFolder(path))) FAIL_WITH_ERRNO(-1);
    return real(path, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    typedef int (*Fn)(int, const char*, const void*, size_t, int);
    REAL("fsetxattr", Fn)
    if (Strike("xattr-write", Watched(fd))) FAIL_WITH_ERRNO(-1);
    return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) {
    typedef int (*Fn)(int, const char*);
    REAL("fremovexattr", Fn)
    if (Strike("xattr-write", Watched(fd))) FAIL_WITH_ERRNO(-1);
    return real(fd, name);
}
