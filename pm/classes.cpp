// pm's own window classes, registered once per process.
#include "core.h"

namespace pm {

void registerAllSystemClasses()
{
    registerFrameClasses();
    registerControlClasses();
    registerMenuClasses();
    registerDialogClasses();
}

}  // namespace pm
