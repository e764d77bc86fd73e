// The address rule.
#include "door/access.h"

#include "door/door_info.h"
#include "frame/run_mode.h"

namespace door {

bool AddressVisible() {
    return !frame::IsOnline() || Caller.SecurityLevel >= AddressSecurityLevel;
}

}  // namespace door
