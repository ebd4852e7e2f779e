// STUB: replaced by the dialog implementation.
#include "core.h"
namespace pm {
void registerDialogClasses() {}
PmSeam* seam() { return nullptr; }
}
