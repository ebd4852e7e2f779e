// DosBeep's tone: a sine of the asked pitch and length, written to ALSA's
// default device by a player thread, so the user-interface thread never waits
// for the sound card. Successive beeps (the find dialog's rising tones) queue
// up and play one after the other in the same stream.
#include "tone.h"
#include "core.h"

#include <QApplication>
#include <QMetaObject>

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

struct Tone {
    ULONG freq;
    ULONG ms;
};

// More queued sound than this is dropped: a key held down on "Do next" must
// not leave the desktop beeping for a minute.
constexpr ULONG MaxBacklogMs = 5000;
// The device stays open this long after a tone, so the next tone of a
// sequence joins the same stream instead of paying for a new one.
constexpr auto IdleClose = std::chrono::milliseconds(250);
// A short rise and fall at each end keeps a tone from clicking.
constexpr unsigned RampSamples = ToneRate / 500;  // 2 ms

void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The tone's samples: 16-bit signed mono at ToneRate, about a quarter of full
// scale. A pitch above what the rate can carry is silence of the same length.
std::vector<int16_t> samplesOf(const Tone& t)
{
    size_t n = static_cast<size_t>(static_cast<uint64_t>(t.ms) * ToneRate / 1000);
    std::vector<int16_t> out(n, 0);
    if (t.freq * 2 >= ToneRate)
        return out;
    const double step = 2.0 * std::numbers::pi * t.freq / ToneRate;
    for (size_t i = 0; i < n; ++i) {
        double gain = 1.0;
        size_t edge = std::min(i, n - 1 - i);
        if (edge < RampSamples)
            gain = static_cast<double>(edge) / RampSamples;
        out[i] = static_cast<int16_t>(std::lround(8000.0 * gain * std::sin(step * static_cast<double>(i))));
    }
    return out;
}

void ringBell()
{
    // The bell belongs to the GUI thread; it is asked for, never waited for.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

// The player's state, shared with its thread: a thread stuck in a sound
// server that does not answer is left behind at exit rather than waited for,
// and keeps what it uses alive.
class Player {
public:
    void play(const Tone& t)
    {
        {
            std::lock_guard lock(mutex);
            if (backlogMs + t.ms > MaxBacklogMs)
                return;
            backlogMs += t.ms;
            queue.push_back(t);
            busy = true;
        }
        cv.notify_all();
    }

    bool waitPlayed(ULONG timeoutMs)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !busy; });
    }

    // Asks the thread to end; true when it did within the time given.
    bool stop(std::chrono::milliseconds within)
    {
        std::unique_lock lock(mutex);
        stopping = true;
        cv.notify_all();
        return cv.wait_for(lock, within, [this] { return finished; });
    }

    void run()
    {
        snd_lib_error_set_handler(silentAlsaErrors);
        std::unique_lock lock(mutex);
        for (;;) {
            if (queue.empty() && pcm && !stopping) {
                // Wait a little for the next tone of a sequence, then let go
                // of the device so other programs and the server's power
                // saving have it.
                cv.wait_for(lock, IdleClose, [this] { return stopping || !queue.empty(); });
                if (queue.empty()) {
                    lock.unlock();
                    close(Ending::Drain);
                    lock.lock();
                }
                continue;
            }
            if (queue.empty() && !stopping) {
                busy = false;
                cv.notify_all();
                cv.wait(lock, [this] { return stopping || !queue.empty(); });
            }
            if (stopping)
                break;
            Tone t = queue.front();
            queue.pop_front();
            lock.unlock();
            bool played = write(t);
            if (!played)
                ringBell();
            lock.lock();
            backlogMs -= t.ms;
        }
        lock.unlock();
        close(Ending::Drop);
        lock.lock();
        finished = true;
        cv.notify_all();
    }

private:
    enum class Ending { Drain, Drop };

    bool open()
    {
        if (pcm)
            return true;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm = nullptr;
            return false;
        }
        // 100 ms of buffer: short enough that a tone is heard when asked.
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, ToneRate,
                               1, 100000) < 0) {
            snd_pcm_close(pcm);
            pcm = nullptr;
            return false;
        }
        return true;
    }

    void close(Ending how)
    {
        if (!pcm)
            return;
        if (how == Ending::Drain)
            snd_pcm_drain(pcm);
        else
            snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
        pcm = nullptr;
    }

    // Written in slices, so that the end of the process need not wait for
    // the rest of a long tone.
    bool write(const Tone& t)
    {
        if (!open())
            return false;
        std::vector<int16_t> samples = samplesOf(t);
        constexpr size_t Slice = ToneRate / 20;  // 50 ms
        size_t done = 0;
        int retries = 0;
        while (done < samples.size() && !stopRequested()) {
            size_t count = std::min(Slice, samples.size() - done);
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, count);
            if (n < 0) {
                // An underrun between two tones, or a suspended device.
                if (++retries > 3 || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
                    close(Ending::Drop);
                    return false;
                }
                continue;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool stopRequested()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Tone> queue;       // tones waiting to be played
    ULONG backlogMs = 0;          // their total length, the one being played included
    bool busy = false;            // tones queued, playing or the device still open
    bool stopping = false;        // the process ends
    bool finished = false;        // the thread has let go of the device
    snd_pcm_t* pcm = nullptr;     // the open device; only the player thread touches it
};

class TonePlayer {
public:
    TonePlayer() : state(std::make_shared<Player>()), thread([p = state] { p->run(); }) {}

    ~TonePlayer()
    {
        if (state->stop(std::chrono::milliseconds(500)))
            thread.join();
        else
            thread.detach();
    }

    Player* operator->() { return state.get(); }

private:
    std::shared_ptr<Player> state;
    std::thread thread;
};

TonePlayer& player()
{
    static TonePlayer p;
    return p;
}

}  // namespace

void playTone(ULONG freq, ULONG ms)
{
    if (ms == 0)
        return;
    player()->play({freq, ms});
}

bool waitTonesPlayed(ULONG timeoutMs)
{
    return player()->waitPlayed(timeoutMs);
}

}  // namespace pm
