// The writing side of output: opening the chosen target, writing notes to it
// and closing it, with every failure shown to the user.
#include <pthread.h>
#include <signal.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"
#include "notes/note.h"
#include "output/outputdevice.h"
#include "output/outputdialog.h"
#include "output/outputtarget.h"

namespace {

// Writing into a pipe whose reader has gone raises SIGPIPE, which would end
// the program. While one lives, this thread's writes get EPIPE instead, and
// a signal raised meanwhile is taken back before the old mask returns.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
        // If SIGPIPE was already blocked, the destructor leaves both the mask and any pending
        // signal as they are, since they belong to whoever blocked it.
        wasBlocked = sigismember(&previous, SIGPIPE) == 1;
    }
    ~SigpipeBlock()
    {
        int savedErrno = errno;
        if (!wasBlocked) {
            timespec none{};
            // The zero timeout makes this a poll: it takes a pending SIGPIPE and ends with -1 once
            // none is left. Unblocking first would deliver the signal.
            while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
            }
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
        errno = savedErrno;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeOnly;
    sigset_t previous;
    bool wasBlocked = false;
};

const char* StoredFileName()
{
    const char* name = theSettings->GetString(PI_PRINT_FILENAME);
    return name ? name : "";
}

// A count of 0 succeeds, since fwrite then returns 0, so a note with empty text is no error.
bool WriteBytes(FILE* pf, const char* bytes, size_t count)
{
    return std::fwrite(bytes, 1, count, pf) == count;
}

}  // namespace

FILE* OutputDialog::Open()
{
    std::string name;
    FILE* pf;
    pid_t pid = -1;
    if (theSettings->GetLong(PI_PRINT_STYLE) == 1) {
        long device = theSettings->GetLong(PI_PRINT_DEVICE);
        name = OutputDeviceName(device);
        if (strcasecmp(name.c_str(), "NUL") == 0) {
            ErrorBox("DEVICE ERROR", "Device \"%s\" is full! ;-)", name.c_str());
            return nullptr;
        }
        pf = OpenOutputDevice(device, &pid);
    } else {
        name = OutputFileName(StoredFileName());
        // This has to come before fopen, because mode "wb" empties an existing file as it opens
        // it.
        if (IsFileOfOurs(name)) {
            ErrorBox("FILE ERROR",
                     "\"%s\" holds the notes or the settings of this program; no notes are output into it.",
                     name.c_str());
            return nullptr;
        }
        pf = std::fopen(name.c_str(), "wb");
    }
    if (!pf) {
        long error = errno;
        ErrorBox("FILE ERROR", "Could not open file/device \"%s\" (errno=%ld).", name.c_str(),
                 error);
        return nullptr;
    }
    // The members change only once the target is open, so a failed Open leaves the state of an
    // output in progress alone.
    pfOpen = pf;
    target = name;
    pidSpooler = pid;
    fWriteFailed = false;
    return pf;
}

int OutputDialog::WriteNote(FILE* pf, Note* pn)
{
    if (!pf || !pn || (pf == pfOpen && fWriteFailed))
        return 0;
    const char* text = pn->Text();
    SigpipeBlock block;
    bool ok = true;
    if (theSettings->GetFlag(PI_PRINT_HEADLINE))
        ok = std::fprintf(pf, "--- Note #%ld ---\r\n", static_cast<long>(pn->Number())) >= 0;
    if (ok && text)
        ok = WriteBytes(pf, text, std::strlen(text));
    // The first CR LF ends the text's last line and the second makes the blank line; the 4 leaves
    // out the terminating zero.
    if (ok)
        ok = WriteBytes(pf, "\r\n\r\n", 4);
    // Success may only mean that the bytes fit the stream's buffer; a full disk or a broken pipe
    // can first show up at the flush in Close.
    if (!ok) {
        ReportWriteError(errno);
        return 0;
    }
    return 1;
}

int OutputDialog::Close(FILE* pf)
{
    if (!pf)
        return 0;
    bool ours = pf == pfOpen;
    {
        SigpipeBlock block;
        errno = 0;
        bool flushed = std::fflush(pf) == 0;
        int error = errno;
        bool closed = std::fclose(pf) == 0;
        // A failed flush keeps its own errno, which fclose may overwrite: if the flush fails with
        // ENOSPC and fclose then succeeds, ENOSPC is reported. Only after a good flush does the
        // errno of fclose count.
        if (flushed)
            error = errno;
        if (!flushed || !closed)
            ReportWriteError(error);
    }
    // The wait must follow fclose: lp reads its input until the pipe's write end is closed, so
    // waiting earlier could block forever.
    if (ours && pidSpooler != -1) {
        if (int error = WaitSpooler(pidSpooler))
            ReportWriteError(error);
    }
    // Read before the reset below, this also covers a write that failed earlier in WriteNote.
    bool failed = fWriteFailed;
    if (ours) {
        pfOpen = nullptr;
        target.clear();
        pidSpooler = -1;
        fWriteFailed = false;
    }
    return failed ? 0 : 1;
}

// One box per output: the notes after a failed write would only repeat it.
void OutputDialog::ReportWriteError(int error)
{
    if (fWriteFailed)
        return;
    fWriteFailed = true;
    ErrorBox("FILE ERROR", "Could not write to file/device \"%s\" (errno=%ld).", target.c_str(),
             static_cast<long>(error));
}
