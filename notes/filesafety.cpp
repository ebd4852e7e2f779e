#include "notes/filesafety.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int RenameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: test first; no other program of ours
    // works in this folder (one program per notes file).
    struct stat st;
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

// Whether name is prefix followed by "<digits>.<digits>", and the pid in it.
bool MatchesLeftover(const char* name, const std::string& prefix, long* pid)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* p = name + prefix.size();
    char* end;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    *pid = std::strtol(p, &end, 10);
    if (*end != '.' || !std::isdigit(static_cast<unsigned char>(end[1])))
        return false;
    for (p = end + 1; *p; p++)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// A new file with exactly the given mode; the umask may take bits away at
// the creation, never add any, so the file is never wider than mode.
int CreateWithMode(const char* path, mode_t mode)
{
    int fd = notesFileCreate(path, mode);
    if (fd >= 0 && fchmod(fd, mode) != 0) {
        int err = errno;
        close(fd);
        unlink(path);
        errno = err;
        return -1;
    }
    return fd;
}

// Writes the pieces to fd one after the other, many in one call; 0 or the
// errno of the failure.
int WriteAll(int fd, const std::vector<std::string_view>& pieces)
{
    size_t next = 0;  // the first piece not wholly written
    size_t done = 0;  // bytes of it already written
    std::vector<iovec> iov;
    while (next < pieces.size()) {
        iov.clear();
        for (size_t i = next; i < pieces.size() && iov.size() < IOV_MAX; i++) {
            size_t skip = i == next ? done : 0;
            if (pieces[i].size() > skip)
                iov.push_back(
                    {const_cast<char*>(pieces[i].data()) + skip, pieces[i].size() - skip});
        }
        if (iov.empty())
            break;
        ssize_t put = writev(fd, iov.data(), static_cast<int>(iov.size()));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        // Past what went out, whole pieces first.
        size_t left = static_cast<size_t>(put);
        while (next < pieces.size() && left >= pieces[next].size() - done) {
            left -= pieces[next].size() - done;
            next++;
            done = 0;
        }
        done += left;
    }
    return 0;
}

int CreateFile(const char* path, mode_t mode)
{
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

}  // namespace

int (*notesFileSync)(int fd) = fsync;
int (*notesFileCreate)(const char* path, mode_t mode) = CreateFile;
int (*notesFileLink)(const char* from, const char* to) = link;
int (*renameNoReplace)(const char* from, const char* to) = RenameNoReplace;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash ? slash : 1);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    // As the kernel does, a chain of more than 40 links is a loop.
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/' && current.find('/') != std::string::npos)
            target = FolderOf(current) + "/" + target;
        current = target;
    }
    return current;
}

std::string FreshName(const std::string& path, const char* suffix)
{
    static unsigned counter = 0;
    return path + suffix + std::to_string(getpid()) + "." + std::to_string(++counter);
}

void SyncFolderOf(const std::string& path)
{
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        notesFileSync(fd);
        close(fd);
    }
}

int CopyFile(const char* from, const char* to)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st;
    if (fstat(in, &st) != 0) {
        int err = errno;
        close(in);
        return err;
    }
    int out = CreateWithMode(to, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got && !err;) {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                err = errno;
            else if (put > 0)
                done += put;
        }
        if (err)
            break;
    }
    if (!err && notesFileSync(out) != 0)
        err = errno;
    if (close(out) != 0 && !err)
        err = errno;
    close(in);
    if (err)
        unlink(to);
    return err;
}

int KeepAside(const std::string& path, std::string& kept)
{
    kept = path + ".unreadable";
    for (unsigned n = 1; n < 10000; n++) {
        if (renameNoReplace(path.c_str(), kept.c_str()) == 0) {
            SyncFolderOf(path);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        kept = path + ".unreadable." + std::to_string(n);
    }
    return EEXIST;
}

void RemoveLeftovers(const std::string& file)
{
    std::string folder = FolderOf(file);
    std::string base = NameOf(file);
    std::string ours = base + ".tmp.";
    std::string backups = base + ".bak.tmp.";
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        long pid = 0;
        if (!MatchesLeftover(e->d_name, ours, &pid) && !MatchesLeftover(e->d_name, backups, &pid))
            continue;
        // Another program's save may still be writing its file.
        if (pid != getpid() && pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

int WriteNotesFile(const std::string& file, const std::vector<std::string_view>& pieces,
                   int* backupErr, const FileIdentity* seen, FileIdentity* written,
                   bool* replaced)
{
    RemoveLeftovers(file);
    struct stat old;
    bool hadOld = lstat(file.c_str(), &old) == 0;

    // A new file follows the umask; the temporary file of an existing one
    // has that file's mode from its first byte, so it is never readable by
    // anyone the notes file keeps out.
    std::string temp;
    int fd = -1;
    bool keepMode = hadOld && S_ISREG(old.st_mode);
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        temp = FreshName(file, ".tmp.");
        fd = keepMode ? CreateWithMode(temp.c_str(), old.st_mode & 07777)
                      : notesFileCreate(temp.c_str(), 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int err = WriteAll(fd, pieces);
    if (!err && notesFileSync(fd) != 0)
        err = errno ? errno : EIO;
    struct stat st;
    if (!err && written && fstat(fd, &st) == 0)
        *written = FileIdentity::Of(st);
    if (close(fd) != 0 && !err)
        err = errno ? errno : EIO;
    if (err) {
        unlink(temp.c_str());
        return err;
    }

    // Checked as late as possible: the file may have been replaced while this
    // one was written.
    hadOld = lstat(file.c_str(), &old) == 0;
    if (seen && hadOld && !(FileIdentity::Of(old) == *seen)) {
        unlink(temp.c_str());
        if (replaced)
            *replaced = true;
        return 0;
    }

    // The backup name first gets a second link to the old file; only once the
    // new file is in place does that link replace the old backup.
    std::string backup = file + ".bak";
    std::string backupTemp;
    if (hadOld) {
        backupTemp = FreshName(backup, ".tmp.");
        if (notesFileLink(file.c_str(), backupTemp.c_str()) != 0) {
            *backupErr = errno;
            if (CopyFile(file.c_str(), backupTemp.c_str()) == 0)
                *backupErr = 0;
        }
    }
    if (rename(temp.c_str(), file.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        if (hadOld && !*backupErr)
            unlink(backupTemp.c_str());
        *backupErr = 0;
        return err;
    }
    if (hadOld && !*backupErr && rename(backupTemp.c_str(), backup.c_str()) != 0)
        *backupErr = errno;
    if (hadOld)
        unlink(backupTemp.c_str());  // left over when the rename failed or had nothing to do
    SyncFolderOf(file);
    return 0;
}
