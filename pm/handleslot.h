// Handle tables: a handle is a slot index and a generation count, so that the
// handle of a freed slot stays refused once the slot is taken again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm {

// Readies the slot at index (one past the end: the table grows) for a new
// handle and returns the slot's next generation, never 0; 0 when the table
// is full (0xFFFF slots, so that an index fits the handle's low half).
template <class Slot>
uint16_t claimSlot(std::vector<Slot>& table, std::vector<uint16_t>& generations, size_t index)
{
    if (index == table.size()) {
        if (index >= 0xFFFF)
            return 0;
        table.emplace_back();
        generations.push_back(0);
    }
    uint16_t gen = static_cast<uint16_t>(generations[index] + 1);
    if (gen == 0)
        gen = 1;
    generations[index] = gen;
    return gen;
}

}  // namespace pm
