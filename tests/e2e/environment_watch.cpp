// Preloaded into the game by the end-to-end test of its environment: writes down every setenv, putenv,
// unsetenv and clearenv, with how many threads the process has at that moment, which thread made the
// call and from which library, then does what was asked. A change of the environment while a second
// thread runs can crash a getenv on that thread, however rarely, so the test fails on any such line.
//
// The record goes to the file named by E2E_ENV_LOG, one line a call (and one at load and at exit):
//   <pid> <call> <variable> threads=<n> thread=<name>/<tid> from=<library>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_logPath[4096];
int (*g_setenv)(const char*, const char*, int) = nullptr;
int (*g_putenv)(char*) = nullptr;
int (*g_unsetenv)(const char*) = nullptr;
int (*g_clearenv)() = nullptr;

// Reads a small file of /proc into `buffer` without allocating; empty on failure.
void readProc(const char* path, char* buffer, size_t size)
{
    buffer[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t got = ::read(fd, buffer, size - 1);
    ::close(fd);
    buffer[got > 0 ? got : 0] = '\0';
}

long threadCount()
{
    char status[4096];
    readProc("/proc/self/status", status, sizeof status);
    const char* line = std::strstr(status, "\nThreads:");
    return line != nullptr ? std::strtol(line + std::strlen("\nThreads:"), nullptr, 10) : -1;
}

void record(const char* call, const char* name, size_t nameLength, void* caller)
{
    if (g_logPath[0] == '\0') return;
    char thread[64];
    readProc("/proc/thread-self/comm", thread, sizeof thread);
    thread[std::strcspn(thread, "\n")] = '\0';
    Dl_info info{};
    const char* library = ::dladdr(caller, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "?";
    if (const char* slash = std::strrchr(library, '/')) library = slash + 1;
    char line[1024];
    const int length =
        std::snprintf(line, sizeof line, "%d %s %.*s threads=%ld thread=%s/%d from=%s\n", static_cast<int>(::getpid()),
                      call, static_cast<int>(nameLength), name, threadCount(), thread[0] != '\0' ? thread : "?",
                      static_cast<int>(::gettid()), library);
    const int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written =
        ::write(fd, line, length > 0 && static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
    ::close(fd);
}

template <typename Function>
void bind(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void load()
{
    // Read here, on the only thread there is before main, with the real getenv.
    if (const char* path = std::getenv("E2E_ENV_LOG")) std::snprintf(g_logPath, sizeof g_logPath, "%s", path);
    bind(g_setenv, "setenv");
    bind(g_putenv, "putenv");
    bind(g_unsetenv, "unsetenv");
    bind(g_clearenv, "clearenv");
    static const char kName[] = "-";
    record("loaded", kName, 1, reinterpret_cast<void*>(&load));
}

__attribute__((destructor)) void unload()
{
    static const char kName[] = "-";
    record("exit", kName, 1, reinterpret_cast<void*>(&unload));
}

}  // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite)
{
    record("setenv", name, std::strlen(name), __builtin_return_address(0));
    return g_setenv(name, value, overwrite);
}

extern "C" int putenv(char* assignment)
{
    record("putenv", assignment, std::strcspn(assignment, "="), __builtin_return_address(0));
    return g_putenv(assignment);
}

extern "C" int unsetenv(const char* name)
{
    record("unsetenv", name, std::strlen(name), __builtin_return_address(0));
    return g_unsetenv(name);
}

extern "C" int clearenv()
{
    static const char kName[] = "-";
    record("clearenv", kName, 1, __builtin_return_address(0));
    return g_clearenv();
}
