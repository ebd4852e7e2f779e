// Documents of destroyed editors, kept for an editor that takes a destroyed
// one's place at once: a program that re-creates its editor to change the
// scroll bars must not cost the user their undo history.
#pragma once

#include "core.h"

#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

namespace pm {

class EditorHistories {
public:
    // Keeps a destroyed editor's document (with nothing showing it) until
    // control next returns to the event loop.
    void park(HWND parent, ULONG id, std::unique_ptr<QTextDocument> doc);
    // The document kept for an editor at parent with id, when fits accepts
    // it; nullptr otherwise.
    std::unique_ptr<QTextDocument> take(HWND parent, ULONG id,
                                        const std::function<bool(const QTextDocument&)>& fits);

private:
    struct Parked {
        HWND parent;                        // where the destroyed editor was
        ULONG id;                           // and its window id
        std::unique_ptr<QTextDocument> doc; // its text with the undo history
    };
    std::vector<Parked> parked;
    bool dropQueued = false;                // the drop at the next event-loop pass is queued
};

}  // namespace pm
