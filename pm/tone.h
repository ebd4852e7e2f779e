// DosBeep's tones on the sound server. Never included outside pm/ and its tests.
#pragma once

#include "pm.h"

namespace pm {

// Queues a sine tone of freq Hz for ms milliseconds and returns at once; a
// thread of its own plays queued tones back to back on ALSA's default device
// (PipeWire or PulseAudio on a desktop), or rings the desktop's bell when no
// sound device opens. Tones past a few seconds' backlog are dropped.
void playTone(ULONG freq, ULONG ms);

// Waits until every queued tone has been played and the device is closed
// again, so the sound has left the process. True when it happened within
// timeoutMs.
bool waitTonesPlayed(ULONG timeoutMs);

// The sample rate tones are written at.
constexpr unsigned ToneRate = 48000;

}  // namespace pm
