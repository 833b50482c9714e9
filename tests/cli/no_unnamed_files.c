/* Preloaded into itfcode by check_image_target.py, built twice:
 * - as it is, a system whose file systems make no files without a name: open() with O_TMPFILE
 *   fails as it does on such a file system (EOPNOTSUPP), so that itfcode's other way of writing
 *   images whole, scratch file and rename, is tested too;
 * - with NAMED_THROUGH_PROC, a Linux before 6.10 run without CAP_DAC_READ_SEARCH: files without
 *   a name are made, but linkat() with AT_EMPTY_PATH fails (ENOENT), so that they are named
 *   through /proc/self/fd instead. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#ifdef NAMED_THROUGH_PROC
static int refused(int flags) { (void)flags; return 0; }

int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
    if (flags & AT_EMPTY_PATH) {
        errno = ENOENT;
        return -1;
    }
    typedef int (*LinkAtFn)(int, const char*, int, const char*, int);
    return ((LinkAtFn)dlsym(RTLD_NEXT, "linkat"))(from_folder, from, to_folder, to, flags);
}
#else
static int refused(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }
#endif

#define WRAP(name, ...)                                                                        \
    int name(__VA_ARGS__, int flags, ...) {                                                    \
        va_list rest;                                                                          \
        va_start(rest, flags);                                                                 \
        const mode_t mode = (flags & O_CREAT) || refused(flags) ? va_arg(rest, mode_t) : 0;    \
        va_end(rest);                                                                          \
        if (refused(flags)) {                                                                  \
            errno = EOPNOTSUPP;                                                                \
            return -1;                                                                         \
        }                                                                                      \
        return FORWARD;                                                                        \
    }

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

#define FORWARD ((OpenFn)dlsym(RTLD_NEXT, "open"))(path, flags, mode)
WRAP(open, const char* path)
#undef FORWARD
#define FORWARD ((OpenFn)dlsym(RTLD_NEXT, "open64"))(path, flags, mode)
WRAP(open64, const char* path)
#undef FORWARD
#define FORWARD ((OpenAtFn)dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode)
WRAP(openat, int folder, const char* path)
#undef FORWARD
#define FORWARD ((OpenAtFn)dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode)
WRAP(openat64, int folder, const char* path)
#undef FORWARD
