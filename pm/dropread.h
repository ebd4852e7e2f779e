// The bytes of a drop, read from the drag source only when it is dropped,
// with a short time limit and a size limit, so that a source that is slow,
// silent or sends too much cannot hold the windows. Never included outside
// pm/ and its tests.
#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

class QDropEvent;

namespace pm {

// How long a drop waits for its source, all types together.
inline constexpr std::chrono::milliseconds DropReadTime{1000};

// Starts noting the time of each drop from another program, which the source
// needs to find its drag again. Once per process; only on X.
void watchForeignDrops();

// The data of one type that the dropped drag offers, at most maxBytes long.
// Nothing when the source does not offer it, refuses, offers more, or does
// not answer before the deadline.
std::optional<QByteArray> readDropData(const QDropEvent* e, const char* mime, qsizetype maxBytes,
                                       std::chrono::steady_clock::time_point deadline);

}  // namespace pm
