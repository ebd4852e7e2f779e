// Accelerator tables: loaded from the resources into a small handle table,
// attached to frames, and matched against every key pressed in a frame.
#include "core.h"
#include "handleslot.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace pm {

namespace {

struct AccelTable {
    std::vector<ACCEL> entries;   // in the resource's order; the first match wins
    std::vector<HWND> frames;     // the frames it was attached to
};

struct AccelTables {
    std::mutex mutex;
    std::vector<std::unique_ptr<AccelTable>> handles;
    std::vector<uint16_t> generations;
    size_t used = 0;       // slots holding a table
    size_t firstFree = 0;  // no free slot below this index
    size_t sweepAt = 64;   // slots in use at which tables of gone frames are looked for
};

void release(AccelTables& t, size_t index)
{
    t.handles[index].reset();
    --t.used;
    t.firstFree = std::min(t.firstFree, index);
}

AccelTables& tables()
{
    static AccelTables* t = new AccelTables;
    return *t;
}

HACCEL makeHandle(size_t index, uint16_t gen)
{
    return (static_cast<HACCEL>(gen) << 16) | static_cast<HACCEL>(index + 1);
}

// The table of a handle, or nullptr for a stale or unknown one. Caller holds
// the mutex.
AccelTable* lookup(HACCEL haccel)
{
    AccelTables& t = tables();
    size_t index = (haccel & 0xFFFF);
    if (index == 0 || index > t.handles.size())
        return nullptr;
    --index;
    if (t.generations[index] != static_cast<uint16_t>(haccel >> 16))
        return nullptr;
    return t.handles[index].get();
}

// A table goes with its frame, as it would on the original platform: the
// tables of frames that are gone are freed as new ones are loaded, once
// their number has doubled since the last look, so that loading a table for
// each of many frames never walks all of them.
void freeOrphans()
{
    AccelTables& t = tables();
    if (t.used < t.sweepAt)
        return;
    size_t live = 0;
    for (size_t i = 0; i < t.handles.size(); ++i) {
        auto& entry = t.handles[i];
        if (!entry)
            continue;
        bool anyAlive = entry->frames.empty();
        for (HWND f : entry->frames)
            anyAlive = anyAlive || win(f) != nullptr;
        if (anyAlive)
            ++live;
        else
            release(t, i);
    }
    t.sweepAt = 2 * live + 64;
}

USHORT keyModifiers(USHORT fsKC)
{
    USHORT m = 0;
    if (fsKC & KC_SHIFT)
        m |= AF_SHIFT;
    if (fsKC & KC_CTRL)
        m |= AF_CONTROL;
    if (fsKC & KC_ALT)
        m |= AF_ALT;
    return m;
}

bool matches(const ACCEL& a, USHORT mods, USHORT ch, USHORT vk)
{
    const USHORT modMask = AF_SHIFT | AF_CONTROL | AF_ALT;
    USHORT want = a.fs & modMask;
    if (a.fs & AF_VIRTUALKEY)
        return vk != 0 && vk == a.key && want == mods;
    if (a.fs & AF_SCANCODE)
        return false;
    // A character entry: letters match in either case, and Shift (which only
    // chose the character) is not compared.
    if (ch == 0)
        return false;
    auto fold = [](USHORT c) { return c < 0x80 ? static_cast<USHORT>(std::tolower(c)) : c; };
    return fold(ch) == fold(a.key) && (want & ~AF_SHIFT) == (mods & ~AF_SHIFT);
}

}  // namespace

bool translateAccel(Window* frame, USHORT fsKC, USHORT ch, USHORT vk)
{
    if (!frame || !frame->accel || (fsKC & KC_KEYUP))
        return false;
    ACCEL hit{};
    {
        std::lock_guard lock(tables().mutex);
        AccelTable* table = lookup(frame->accel);
        if (!table)
            return false;
        USHORT mods = keyModifiers(fsKC);
        bool found = false;
        for (const ACCEL& a : table->entries)
            if (matches(a, mods, ch, vk)) {
                hit = a;
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    if (hit.fs & AF_SYSCOMMAND) {
        WinPostMsg(frame->hwnd, WM_SYSCOMMAND, MPFROMSHORT(hit.cmd),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
    }
    HWND target = WinWindowFromID(frame->hwnd, FID_CLIENT);
    if (!target)
        target = frame->hwnd;
    WinPostMsg(target, WM_COMMAND, MPFROMSHORT(hit.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return true;
}

}  // namespace pm

using namespace pm;

HACCEL WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable)
{
    const ACCELTABLEDEF* def = findAccelResource(hmod, idAccelTable);
    if (!def || (!def->entries && def->count))
        return NULLHANDLE;
    auto table = std::make_unique<AccelTable>();
    table->entries.assign(def->entries, def->entries + def->count);
    AccelTables& t = tables();
    std::lock_guard lock(t.mutex);
    freeOrphans();
    size_t index = t.handles.size();
    for (size_t i = t.firstFree; i < t.handles.size(); ++i)
        if (!t.handles[i]) {
            index = i;
            break;
        }
    t.firstFree = index + 1;
    uint16_t gen = claimSlot(t.handles, t.generations, index);
    if (!gen)
        return NULLHANDLE;
    t.handles[index] = std::move(table);
    ++t.used;
    return makeHandle(index, gen);
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame)
{
    Window* w = win(hwndFrame);
    if (!w || hwndFrame == HWND_DESKTOP || hwndFrame == HWND_OBJECT)
        return FALSE;
    std::lock_guard lock(tables().mutex);
    if (haccel != NULLHANDLE) {
        AccelTable* table = lookup(haccel);
        if (!table)
            return FALSE;
        if (std::find(table->frames.begin(), table->frames.end(), hwndFrame) == table->frames.end())
            table->frames.push_back(hwndFrame);
    }
    w->accel = haccel;
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame)
{
    Window* w = win(hwndFrame);
    if (!w)
        return NULLHANDLE;
    std::lock_guard lock(tables().mutex);
    return lookup(w->accel) ? w->accel : NULLHANDLE;
}

BOOL WinDestroyAccelTable(HACCEL haccel)
{
    AccelTables& t = tables();
    std::lock_guard lock(t.mutex);
    AccelTable* table = lookup(haccel);
    if (!table)
        return FALSE;
    for (HWND f : table->frames)
        if (Window* w = win(f); w && w->accel == haccel)
            w->accel = NULLHANDLE;
    release(t, (haccel & 0xFFFF) - 1);
    return TRUE;
}
