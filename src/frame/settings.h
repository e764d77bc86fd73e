// The command-line settings of a run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/run_mode.h"
#include "platform/terminal.h"

namespace frame {

enum class DisplayChoice { Detect, Color, Mono };

struct Settings {
    RunMode runMode = RunMode::Offline;
    DisplayChoice display = DisplayChoice::Detect;
    std::optional<platform::terminal::Encoding> encoding;  // default: UTF-8 off-line, CP437 on-line
    std::string doorFile;                                  // empty: the default location
    bool telnet = false;  // the line is a raw telnet connection (always on-line)
    std::string printer = "lpr";
    std::string dataDirectory;  // empty: the current directory
    std::string logFile;        // empty: no call log; "-": standard error
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedSettings {
    Settings settings;
    std::string error;  // empty when the command line was understood
};

// The settings of this run, for the parts of the program that read one (printer, door file).
inline Settings CurrentSettings;

ParsedSettings ParseSettings(const std::vector<std::string>& arguments);

platform::terminal::Encoding OutputEncoding(const Settings& settings);

std::string UsageText();
std::string VersionText();

}  // namespace frame
