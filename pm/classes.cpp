// pm's own window classes, registered once per process.
#include "accessible.h"

namespace pm {

void registerAllSystemClasses()
{
    registerFrameClasses();
    registerControlClasses();
    registerMenuClasses();
    registerDialogClasses();
    installAccessibility();
}

}  // namespace pm
