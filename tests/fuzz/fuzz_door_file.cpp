// Fuzz target: the door-information file, read as DORINFO1.DEF, DOOR.SYS and DOOR32.SYS.
#include <cstddef>
#include <cstdint>

#include "door/door_info.h"
#include "support.h"

namespace {

// Holds for a file with a problem as well as for a good one, as each result is passed in before
// its problem is looked at.
void CheckLines(const door::DoorInfo& info) {
    fuzzsupport::Require(info.lines[0].empty(), "line 0 stays empty");
    for (const std::string& line : info.lines) {
        fuzzsupport::Require(line.size() <= door::MaxDoorLineLength, "a line is bounded");
        // The empty test has to come first, since front() and back() are undefined on an empty
        // string.
        fuzzsupport::Require(line.empty() || (line.front() != ' ' && line.back() != ' '),
                             "lines are trimmed of blanks");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchDirectory();
    const std::string_view bytes = fuzzsupport::AsText(data, size);
    // The same bytes go under three names, so any difference between the results comes from the
    // name alone.
    fuzzsupport::WriteFile("DORINFO1.DEF", bytes);
    fuzzsupport::WriteFile("DOOR32.SYS", bytes);
    fuzzsupport::WriteFile("DOOR.SYS", bytes);
    const door::DoorInfo dorinfo = door::ReadDoorFile("DORINFO1.DEF");
    const door::DoorInfo door32 = door::ReadDoorFile("DOOR32.SYS");
    const door::DoorInfo doorSys = door::ReadDoorFile("DOOR.SYS");
    CheckLines(dorinfo);
    CheckLines(door32);
    CheckLines(doorSys);
    fuzzsupport::Require(dorinfo.lines == door32.lines && door32.lines == doorSys.lines,
                         "every kind reads the same lines");
    for (const door::DoorInfo* info : {&dorinfo, &door32, &doorSys}) {
        fuzzsupport::Require(info->node >= 0, "a node is never negative");
        // A file that does not fit its format never shows addresses.
        fuzzsupport::Require(!info->problem || info->securityLevel == 0,
                             "a problem file gives level 0");
        // Only a reported problem has text to read; the next line dereferences it.
        if (!info->problem) continue;
        // Bytes from 0x80 up fail too: they are negative where char is signed and above '~' where
        // it is not.
        for (const char c : info->problem->text)
            fuzzsupport::Require(c >= ' ' && c <= '~', "the problem text is printable");
    }
    return 0;
}
