// STUB: replaced by the menu implementation.
#include "core.h"
namespace pm {
void registerMenuClasses() {}
bool translateAccel(Window*, USHORT, USHORT, USHORT) { return false; }
}
