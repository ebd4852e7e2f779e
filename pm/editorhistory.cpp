// Documents of destroyed editors, kept for their successors.
#include "editorhistory.h"

#include <QCoreApplication>

#include <algorithm>

namespace pm {

void EditorHistories::park(HWND parent, ULONG id, std::unique_ptr<QTextDocument> doc)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !doc)
        return;
    // Only a successor made before the event loop runs again (one re-creation
    // in one message) gets it; anything later is a new editor.
    std::erase_if(parked, [&](const Parked& p) { return p.parent == parent && p.id == id; });
    parked.push_back(Parked{parent, id, std::move(doc)});
    if (dropQueued)
        return;
    dropQueued = true;
    QMetaObject::invokeMethod(
        app,
        [this] {
            dropQueued = false;
            parked.clear();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<QTextDocument> EditorHistories::take(
    HWND parent, ULONG id, const std::function<bool(const QTextDocument&)>& fits)
{
    auto it = std::find_if(parked.begin(), parked.end(),
                           [&](const Parked& p) { return p.parent == parent && p.id == id; });
    if (it == parked.end() || !fits(*it->doc))
        return nullptr;
    std::unique_ptr<QTextDocument> doc = std::move(it->doc);
    parked.erase(it);
    return doc;
}

}  // namespace pm
