// The command-line settings of a run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "screen/run_mode.h"

namespace frame {

using screen::RunMode;

enum class DisplayChoice { Detect, Color, Mono };

struct Settings {
    RunMode runMode = RunMode::Offline;
    DisplayChoice display = DisplayChoice::Detect;
    std::optional<platform::terminal::Encoding> encoding;  // default: UTF-8 off-line, CP437 on-line
    std::string doorFile;                                  // empty: the default location
    bool telnet = false;  // the line is a raw telnet connection (always on-line)
    std::string printer = "lpr";
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedSettings {
    Settings settings;
    std::string error;  // empty when the command line was understood
};

ParsedSettings ParseSettings(const std::vector<std::string>& arguments);

platform::terminal::Encoding OutputEncoding(const Settings& settings);

std::string UsageText();
std::string VersionText();

}  // namespace frame
