// Anchor block, message queues, posting and sending, the default window
// procedure, and threads.
#include "frames.h"
#include "handleslot.h"
#include "process.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <chrono>

namespace pm {

namespace {

// This thread's queue; the reference keeps it alive until it is destroyed.
thread_local std::shared_ptr<Queue> tlQueue;

std::atomic<size_t> liveQueues{0};

size_t slotOf(HMQ hmq) { return hmq & 0xFFFF; }
uint16_t generationOf(HMQ hmq) { return static_cast<uint16_t>(hmq >> 16); }

// The queues of the GUI thread, taken under the lock: another thread may be
// adding or removing its queue at the same moment.
std::vector<std::shared_ptr<Queue>> guiQueues()
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    std::vector<std::shared_ptr<Queue>> out;
    for (auto& q : p.queues)
        if (q && q->guiThread && !q->dead)
            out.push_back(q);
    return out;
}

const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::User + 417);

// A wake-up event is made on one thread and read on the GUI thread; Qt's
// queue hands it over under locks of its own. This release/acquire pair
// states that handoff in our code too, where the thread checker sees it.
std::atomic<unsigned> wakesPosted{0};

// Lives on the GUI thread. Its event serves the sends waiting for the GUI
// thread's queue, whatever Qt loop is running at the time (modal loops too).
class Waker : public QObject {
public:
    bool event(QEvent* e) override
    {
        wakesPosted.load(std::memory_order_acquire);
        if (e->type() != WakeEventType)
            return QObject::event(e);
        for (auto& q : guiQueues())
            serveSends(q.get());
        return true;
    }
};

bool filterMatches(const QMSG& m, HWND hwnd, ULONG first, ULONG last)
{
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (first == 0 && last == 0)
        return true;
    if (m.msg == WM_QUIT)
        return true;
    return m.msg >= first && m.msg <= last;
}

bool takePosted(Queue* q, PQMSG out, HWND hwnd, ULONG first, ULONG last, bool remove)
{
    std::lock_guard lock(q->mutex);
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it)
        if (filterMatches(*it, hwnd, first, last)) {
            *out = *it;
            if (remove)
                q->posted.erase(it);
            return true;
        }
    return false;
}

}  // namespace

bool isGuiThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

Queue::Queue() { ++liveQueues; }
Queue::~Queue() { --liveQueues; }

Queue* currentQueue() { return tlQueue.get(); }
std::shared_ptr<Queue> currentQueueRef() { return tlQueue; }

std::shared_ptr<Queue> queueFromHandle(HMQ hmq)
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    size_t slot = slotOf(hmq);
    if (slot == 0 || slot > p.queues.size())
        return nullptr;
    const std::shared_ptr<Queue>& q = p.queues[slot - 1];
    if (!q || q->dead || p.queueGenerations[slot - 1] != generationOf(hmq))
        return nullptr;
    return q;
}

QueueCounts queueCounts()
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    return {p.queues.size(), liveQueues.load()};
}

MRESULT callProc(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!w || !w->proc)
        return nullptr;
    return w->proc(w->hwnd, msg, mp1, mp2);
}

void wake(Queue* q)
{
    if (!q)
        return;
    Process& p = process();
    if (q->guiThread && p.waker) {
        auto* e = new QEvent(WakeEventType);
        wakesPosted.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(p.waker, e);
    }
    {
        std::lock_guard lock(q->mutex);
    }
    q->cv.notify_all();
}

void serveSends(Queue* q)
{
    for (;;) {
        std::shared_ptr<PendingSend> s;
        {
            std::lock_guard lock(q->mutex);
            if (q->sends.empty())
                return;
            s = q->sends.front();
            q->sends.pop_front();
        }
        Window* w = win(s->hwnd);
        MRESULT r = nullptr;
        bool failed = true;
        if (w) {
            r = callProc(w, s->msg, s->mp1, s->mp2);
            failed = false;
        }
        Process& p = process();
        {
            std::lock_guard lock(p.sendMutex);
            s->result = r;
            s->failed = failed;
            s->done = true;
        }
        p.sendDone.notify_all();
    }
}

void pumpOnce(Queue* q)
{
    if (q && q->guiThread && !process().displayGone) {
        serveSends(q);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        serveSends(q);
        return;
    }
    if (!q)
        return;
    std::unique_lock lock(q->mutex);
    q->cv.wait_for(lock, std::chrono::milliseconds(200),
                   [q] { return !q->posted.empty() || !q->sends.empty(); });
    lock.unlock();
    serveSends(q);
}

}  // namespace pm

using namespace pm;

HAB WinInitialize(ULONG)
{
    Process& p = process();
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "jotta";
        static char* argv[] = {name, nullptr};
        p.app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!p.waker)
        p.waker = new Waker;
    if (!p.classesRegistered) {
        p.classesRegistered = true;
        registerAllSystemClasses();
    }
    installSessionHandlers();
    ++p.initCount;
    p.hab = 1;
    return p.hab;
}

BOOL WinTerminate(HAB hab)
{
    Process& p = process();
    if (hab != p.hab || p.initCount == 0)
        return FALSE;
    --p.initCount;
    return TRUE;
}

HAB WinQueryAnchorBlock(HWND) { return process().hab; }

HMQ WinCreateMsgQueue(HAB, LONG)
{
    if (tlQueue)
        return tlQueue->hmq;
    Process& p = process();
    auto q = std::make_shared<Queue>();
    q->thread = std::this_thread::get_id();
    q->guiThread = isGuiThread();
    std::lock_guard lock(p.tableMutex);
    // The lowest free slot, so that threads that come and go keep the table
    // (and every walk over it) as small as the queues alive at one time.
    size_t index = 0;
    while (index < p.queues.size() && p.queues[index])
        ++index;
    uint16_t gen = claimSlot(p.queues, p.queueGenerations, index);
    if (!gen)
        return NULLHANDLE;
    q->hmq = (static_cast<HMQ>(gen) << 16) | static_cast<HMQ>(index + 1);
    p.queues[index] = q;
    tlQueue = q;
    return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
    std::shared_ptr<Queue> q = queueFromHandle(hmq);
    if (!q || q != tlQueue)
        return FALSE;
    // Senders still waiting on this queue get a failure, never a hang.
    std::deque<std::shared_ptr<PendingSend>> orphans;
    {
        std::lock_guard lock(q->mutex);
        q->dead = true;
        orphans.swap(q->sends);
        q->posted.clear();
    }
    Process& p = process();
    {
        std::lock_guard lock(p.sendMutex);
        for (auto& s : orphans) {
            s->failed = true;
            s->done = true;
        }
    }
    p.sendDone.notify_all();
    // The slot is free for the next queue; the record itself goes when the
    // last window or sender holding it lets go.
    {
        std::lock_guard lock(p.tableMutex);
        p.queues[slotOf(hmq) - 1].reset();
    }
    tlQueue.reset();
    return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::shared_ptr<Queue> q = queueFromHandle(hmq);
    if (!q)
        return FALSE;
    {
        std::lock_guard lock(q->mutex);
        if (q->dead)
            return FALSE;
        q->posted.push_back(QMSG{NULLHANDLE, msg, mp1, mp2, 0, {0, 0}, 0});
    }
    wake(q.get());
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::shared_ptr<Queue> q;
    if (hwnd == NULLHANDLE) {
        q = tlQueue;
    } else {
        Process& p = process();
        std::lock_guard lock(p.tableMutex);
        Window* w = win(hwnd);
        if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
            return FALSE;
        q = w->queue;
    }
    if (!q)
        return FALSE;
    {
        std::lock_guard lock(q->mutex);
        if (q->dead)
            return FALSE;
        q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
    }
    wake(q.get());
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Process& p = process();
    std::shared_ptr<Queue> target;
    Window* w = nullptr;
    {
        std::lock_guard lock(p.tableMutex);
        w = win(hwnd);
        if (!w)
            return nullptr;
        target = w->queue;
    }
    Queue* mine = tlQueue.get();
    if (!target || target.get() == mine ||
        (target->thread == std::this_thread::get_id()))
        return callProc(w, msg, mp1, mp2);

    // Another thread's window: the call runs on that thread, and this one
    // waits, answering sends to its own windows in the meantime.
    auto s = std::make_shared<PendingSend>();
    s->hwnd = hwnd;
    s->msg = msg;
    s->mp1 = mp1;
    s->mp2 = mp2;
    {
        std::lock_guard lock(target->mutex);
        if (target->dead)
            return nullptr;
        target->sends.push_back(s);
    }
    wake(target.get());
    std::unique_lock lock(p.sendMutex);
    while (!s->done) {
        if (mine) {
            lock.unlock();
            serveSends(mine);
            lock.lock();
        }
        p.sendDone.wait_for(lock, std::chrono::milliseconds(50));
    }
    return s->failed ? nullptr : s->result;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last)
{
    Queue* q = tlQueue.get();
    if (!q || !pqmsg)
        return FALSE;
    for (;;) {
        serveSends(q);
        if (takePosted(q, pqmsg, hwndFilter, first, last, true))
            return pqmsg->msg != WM_QUIT;
        pumpOnce(q);
    }
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl)
{
    Queue* q = tlQueue.get();
    if (!q || !pqmsg)
        return FALSE;
    serveSends(q);
    if (q->guiThread)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return takePosted(q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg)
{
    if (!pqmsg)
        return nullptr;
    Window* w = win(pqmsg->hwnd);
    if (!w)
        return nullptr;
    return callProc(w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    default:
        return nullptr;
    }
}

// ---- threads ------------------------------------------------------------------

namespace {

struct ThreadRecord {
    pthread_t thread{};
    PFNTHREAD fn = nullptr;
    ULONG arg = 0;
    std::atomic<bool> finished{false};
    bool joined = false;
};

std::mutex threadsMutex;
std::map<TID, std::shared_ptr<ThreadRecord>> threads;
TID nextTid = 2;  // 1 is the main thread

void* threadStart(void* p)
{
    auto* rec = static_cast<ThreadRecord*>(p);
    rec->fn(rec->arg);
    rec->finished = true;
    // Wake a GUI thread that waits for this one.
    for (auto& q : guiQueues())
        wake(q.get());
    return nullptr;
}

}  // namespace

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG arg, ULONG, ULONG cbStack)
{
    if (!ptid || !pfn)
        return ERROR_INVALID_PARAMETER;
    auto rec = std::make_shared<ThreadRecord>();
    rec->fn = pfn;
    rec->arg = arg;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Our platform calls need more stack than the original's did (Qt, and
    // the sanitizers), so a small request gets a floor.
    size_t stack = std::max<size_t>(cbStack, 1024 * 1024);
    pthread_attr_setstacksize(&attr, stack);
    int rc = pthread_create(&rec->thread, &attr, threadStart, rec.get());
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(threadsMutex);
    TID tid = nextTid++;
    threads[tid] = rec;
    *ptid = tid;
    return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option)
{
    if (!ptid)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<ThreadRecord> rec;
    {
        std::lock_guard lock(threadsMutex);
        auto it = threads.find(*ptid);
        if (it == threads.end())
            return ERROR_INVALID_THREADID;
        rec = it->second;
    }
    if (option == DCWW_NOWAIT && !rec->finished)
        return 294;  // still running
    Queue* q = tlQueue.get();
    while (!rec->finished) {
        if (q)
            pumpOnce(q);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pthread_join(rec->thread, nullptr);
    std::lock_guard lock(threadsMutex);
    threads.erase(*ptid);
    return NO_ERROR;
}

APIRET DosSleep(ULONG msec)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
}
