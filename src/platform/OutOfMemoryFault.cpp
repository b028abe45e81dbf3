/*
 * Keeps the living faults as a stack linked through FOuter, so they must end in the reverse order
 * of their making.
 */
#include "platform/OutOfMemoryFault.h"

namespace {

TOutOfMemoryFault* ActiveFault = nullptr;

} // namespace

TOutOfMemoryFault::TOutOfMemoryFault(int count) : FLeft(count), FOuter(ActiveFault) {
    ActiveFault = this;
}

TOutOfMemoryFault::~TOutOfMemoryFault() {
    ActiveFault = FOuter;
}

bool TOutOfMemoryFault::Fails() {
    if (ActiveFault == nullptr)
        return false;
    // The countdown stops at 1, which makes the failure last: count 3 gives false, false, true,
    // true.
    if (ActiveFault->FLeft > 1) {
        --ActiveFault->FLeft;
        return false;
    }
    return true;
}
