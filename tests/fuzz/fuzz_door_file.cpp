// Fuzz target: the door-information file, read both as DORINFO1.DEF and as DOOR32.SYS.
#include <cstddef>
#include <cstdint>

#include "door/door_info.h"
#include "support.h"

namespace {

void CheckLines(const door::DoorInfo& info) {
    fuzzsupport::Require(info.lines[0].empty(), "line 0 stays empty");
    for (const std::string& line : info.lines) {
        fuzzsupport::Require(line.size() <= door::MaxDoorLineLength, "a line is bounded");
        fuzzsupport::Require(line.empty() || (line.front() != ' ' && line.back() != ' '),
                             "lines are trimmed of blanks");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::EnterScratchDirectory();
    const std::string_view bytes = fuzzsupport::AsText(data, size);
    fuzzsupport::WriteFile("DORINFO1.DEF", bytes);
    fuzzsupport::WriteFile("DOOR32.SYS", bytes);
    const door::DoorInfo dorinfo = door::ReadDoorFile("DORINFO1.DEF");
    const door::DoorInfo door32 = door::ReadDoorFile("DOOR32.SYS");
    CheckLines(dorinfo);
    CheckLines(door32);
    fuzzsupport::Require(dorinfo.lines == door32.lines, "both kinds read the same lines");
    return 0;
}
