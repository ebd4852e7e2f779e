// The resource tables that modules register, looked up by id.
#include "core.h"

#include <QPixmap>

#include <mutex>

namespace pm {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<HMODULE, const RESOURCETABLE*> tables;
    // Icons decoded once: every note's frame shows the same one. Used on the
    // user-interface thread only, and emptied when a table changes.
    std::map<const ICONDEF*, QPixmap> icons;
};

Registry& registry()
{
    static Registry* r = new Registry;  // lives as long as the tables may be used
    return *r;
}

const RESOURCETABLE* tableOf(HMODULE hmod)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.tables.find(hmod);
    return it == r.tables.end() ? nullptr : it->second;
}

template <typename T>
const T* findById(const T* const* list, ULONG count, ULONG id)
{
    if (!list)
        return nullptr;
    for (ULONG i = 0; i < count; ++i)
        if (list[i] && list[i]->id == id)
            return list[i];
    return nullptr;
}

}  // namespace

const MENUDEF* findMenuResource(HMODULE hmod, ULONG id)
{
    const RESOURCETABLE* t = tableOf(hmod);
    return t ? findById(t->menus, t->cMenus, id) : nullptr;
}

const ACCELTABLEDEF* findAccelResource(HMODULE hmod, ULONG id)
{
    const RESOURCETABLE* t = tableOf(hmod);
    return t ? findById(t->accelTables, t->cAccelTables, id) : nullptr;
}

const DLGTEMPLATEDEF* findDialogResource(HMODULE hmod, ULONG id)
{
    const RESOURCETABLE* t = tableOf(hmod);
    return t ? findById(t->dialogs, t->cDialogs, id) : nullptr;
}

const ICONDEF* findIconResource(HMODULE hmod, ULONG id)
{
    const RESOURCETABLE* t = tableOf(hmod);
    return t ? findById(t->icons, t->cIcons, id) : nullptr;
}

QPixmap iconResourcePixmap(HMODULE hmod, ULONG id)
{
    const ICONDEF* icon = findIconResource(hmod, id);
    if (!icon || !icon->data || !icon->size)
        return QPixmap();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.icons.find(icon);
    if (it == r.icons.end()) {
        QPixmap pixmap;
        pixmap.loadFromData(icon->data, icon->size);
        it = r.icons.emplace(icon, pixmap).first;
    }
    return it->second;
}

}  // namespace pm

BOOL PmRegisterResources(HMODULE hmod, const RESOURCETABLE* table)
{
    pm::Registry& r = pm::registry();
    std::lock_guard lock(r.mutex);
    if (table)
        r.tables[hmod] = table;
    else
        r.tables.erase(hmod);
    r.icons.clear();
    return TRUE;
}
