// What tells one version of a file from another without reading it: its
// device, inode, size and modification time. A sync engine that puts
// another machine's notes in place changes at least one of them.
#pragma once

#include <sys/stat.h>

#include <string>

struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};

    static FileIdentity Of(const struct stat& st)
    {
        FileIdentity id;
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
        return id;
    }
    // The file at path now (links followed); !exists when there is none.
    static FileIdentity At(const std::string& path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? Of(st) : FileIdentity{};
    }
    bool operator==(const FileIdentity& o) const
    {
        if (exists != o.exists)
            return false;
        return !exists || (dev == o.dev && ino == o.ino && size == o.size &&
                           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec);
    }
};
