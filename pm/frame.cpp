// STUB: replaced by the frame implementation.
#include "core.h"
namespace pm {
void registerFrameClasses() {}
}
