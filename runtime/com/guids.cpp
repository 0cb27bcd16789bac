/*
 * Defines IUnknown's interface identifier, as declared in the COM header.
 */
#include "runtime/com/unknwn.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
