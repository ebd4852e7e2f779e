#include "output/outputdevice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

const OutputDevice outputDevices[OUTPUT_DEVICE_COUNT] = {
    {"PRN", "PRN (The default printer, usually LPT1)", nullptr},
    {"LPT1", "LPT1 (First parallel port)", "/dev/lp0"},
    {"LPT2", "LPT2 (Second parallel port)", "/dev/lp1"},
    {"LPT3", "LPT3 (Third parallel port)", "/dev/lp2"},
    {"NUL", "NUL (The bit bucket)", "/dev/null"},
};

namespace {

const long PRINT_QUEUE = 0;

bool InTable(long index)
{
    return index >= 0 && index < OUTPUT_DEVICE_COUNT;
}

// The spooler's settings for the child: lp reads the job from its standard
// input; its "request id" chatter goes nowhere; its signals are the default
// ones whatever this process has blocked or ignored.
class SpoolerSpawn {
public:
    explicit SpoolerSpawn(int fdJob)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fdJob, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpoolerSpawn()
    {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpoolerSpawn(const SpoolerSpawn&) = delete;
    SpoolerSpawn& operator=(const SpoolerSpawn&) = delete;

    // Starts lp from the search path with no arguments: nothing the user
    // typed reaches its command line. 0 or the errno of the failed start.
    int Start(pid_t* pid)
    {
        char name[] = "lp";
        char* argv[] = {name, nullptr};
        return posix_spawnp(pid, name, &actions, &attr, argv, environ);
    }

private:
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

FILE* OpenPrintQueue(pid_t* pidSpooler)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    int error;
    {
        SpoolerSpawn spawn(fds[0]);
        error = spawn.Start(pidSpooler);
    }
    close(fds[0]);
    if (error != 0) {
        close(fds[1]);
        errno = error;
        return nullptr;
    }
    FILE* pf = fdopen(fds[1], "wb");
    if (!pf) {
        error = errno;
        close(fds[1]);
        WaitSpooler(*pidSpooler);
        errno = error;
        return nullptr;
    }
    return pf;
}

// A port that is not there must fail, not turn into a new regular file in
// /dev, so the device file is opened without being created.
FILE* OpenDeviceFile(const char* path)
{
    int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE* pf = fdopen(fd, "wb");
    if (!pf) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return pf;
}

}  // namespace

const char* OutputDeviceName(long index)
{
    return InTable(index) ? outputDevices[index].name : "";
}

FILE* OpenOutputDevice(long index, pid_t* pidSpooler)
{
    *pidSpooler = -1;
    if (index == PRINT_QUEUE) {
        FILE* pf = OpenPrintQueue(pidSpooler);
        if (!pf)
            *pidSpooler = -1;
        return pf;
    }
    if (InTable(index) && outputDevices[index].path)
        return OpenDeviceFile(outputDevices[index].path);
    return std::fopen(OutputDeviceName(index), "wb");
}

int WaitSpooler(pid_t pidSpooler)
{
    int status = 0;
    while (waitpid(pidSpooler, &status, 0) < 0)
        if (errno != EINTR)
            return errno;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}
