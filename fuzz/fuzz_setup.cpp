/*
 * Prepares the process once for a fuzz target and handles its scratch files. FuzzSetUp must come
 * first, since it fills the shared folder path that the other functions build on or clear. Each
 * run then writes its input there and empties the folder afterwards.
 */
#include "fuzz_setup.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "pm.h"

namespace {

// Every box is answered OK at once and nothing beeps: the readers report
// damaged files with boxes, and a fuzzer has nobody to click them.
class QuietSeam : public PmSeam {
public:
    ULONG MessageBox(HWND, PCSZ, PCSZ, ULONG) override { return MBID_OK; }
    BOOL FileDialog(HWND, PFILEDLG) override { return FALSE; }
    void Beep(ULONG, ULONG) override {}
};

std::string folder;

void RemoveFolder()
{
    // rmdir removes only an empty directory, so the files go first.
    FuzzClearFolder();
    rmdir(folder.c_str());
}

}  // namespace

void FuzzSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The final 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    static QuietSeam seam;
    PmSetSeam(&seam);

    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
    if (!base)
        base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    std::string pattern = std::string(base) + "/jotta-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("jotta fuzz: mkdtemp");
        std::abort();
    }
    folder = pattern;
    std::atexit(RemoveFolder);
}

const std::string& FuzzFolder()
{
    return folder;
}

void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* pf = std::fopen(path.c_str(), "wb");
    // Empty input skips fwrite and leaves an empty file; fclose is checked because buffered bytes
    // may fail only there.
    if (!pf || (size && std::fwrite(data, 1, size, pf) != size) || std::fclose(pf) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

std::string FuzzReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void FuzzClearFolder()
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            unlink((folder + "/" + name).c_str());
    }
    closedir(d);
}
