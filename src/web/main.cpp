// kestrova-web: serves a page with a terminal and connects each visitor to a Kestrova door of
// their own; `kestrova-web --help` tells how.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/system/child_process.h"
#include "platform/system/log_file.h"
#include "platform/system/log_text.h"
#include "platform/system/options.h"
#include "web/web_server.h"
#include "web/web_settings.h"

namespace {

// Where the door program and the page are when nothing says: beside this program when it is the
// one of its build tree, else where they are installed.
struct DefaultPlaces {
    std::string door = KESTROVA_WEB_DEFAULT_DOOR;
    std::string pageDir = KESTROVA_WEB_DEFAULT_PAGE_DIR;
};

// Reads the link to the running program and compares it with the build tree's program path. The
// comparison is by path alone, so a copy of the same program run from elsewhere gets the installed
// places.
DefaultPlaces FindDefaultPlaces() {
    // With an error code the read does not throw; a link that cannot be read leads to the
    // installed places, like one that differs.
    std::error_code error;
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && running == std::filesystem::path(KESTROVA_WEB_BUILD_PROGRAM))
        return {KESTROVA_WEB_BUILD_DOOR, KESTROVA_WEB_BUILD_PAGE_DIR};
    return {};
}

// Makes a path from the command line fit for one line of an error message: escaped, with 200 as
// the length limit and its quotes left as they are.
std::string Shown(const std::string& path) {
    return platform::log_text::Escaped(path, 200, platform::log_text::Quotes::Kept);
}

}  // namespace

int main(int argc, char** argv) {
    // A stop that comes while the server starts waits for the server's own handler, which ends
    // it cleanly: nothing it makes on the way (its run directory) can be left behind.
    platform::child_process::HoldBackStopSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const DefaultPlaces defaults = FindDefaultPlaces();
    const web::ParsedWebSettings parsed =
        web::ParseWebSettings(arguments, defaults.door, defaults.pageDir);
    if (parsed.problem) {
        std::cerr << platform::options::CommandLineErrorText("kestrova-web", parsed.problem->text);
        return 2;
    }
    web::WebSettings settings = parsed.settings;
    if (settings.showHelp) {
        std::cout << web::WebUsageText();
        return 0;
    }
    if (settings.showVersion) {
        std::cout << web::WebVersionText();
        return 0;
    }
    std::error_code error;
    const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    if (error) {
        std::cerr << "kestrova-web: cannot tell the working directory: " << error.message() << "\n";
        return 1;
    }
    web::ResolveRelativePaths(settings, workingDirectory.string());
    if (!std::filesystem::is_directory(settings.databaseDir, error)) {
        std::cerr << "kestrova-web: the database directory " << Shown(settings.databaseDir)
                  << " is not a directory\n";
        return 1;
    }
    if (!std::filesystem::is_regular_file(settings.door, error)) {
        std::cerr << "kestrova-web: the door program " << Shown(settings.door) << " is not there\n";
        return 1;
    }
    const web::PageFiles page = web::LoadPageFiles(settings.pageDir);
    if (page.problem) {
        std::cerr << "kestrova-web: " << page.problem->text << "\n";
        return 1;
    }
    if (const platform::MaybeProblem failure = platform::log_file::OpenLog(settings.log)) {
        std::cerr << "kestrova-web: cannot append to the log " << Shown(settings.log) << ": "
                  << failure->text << "\n";
        return 1;
    }
    return web::RunWebServer(settings, page);
}
