// kestrova-web: serves a page with a terminal and connects each visitor to a Kestrova door of
// their own; `kestrova-web --help` tells how.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "page_files.h"
#include "web_server.h"
#include "web_settings.h"

// Startup runs as a chain of checks, each ending the program with a message: status 2 for bad
// arguments, 1 for an unusable directory, door, page or log. Only then does the server start, and
// its result becomes the exit status. Help and version are answered before the file system is
// touched, so they work without a valid setup.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const web::ParsedWebSettings parsed =
        web::ParseWebSettings(arguments, KESTROVA_WEB_DEFAULT_DOOR, KESTROVA_WEB_DEFAULT_PAGE_DIR);
    if (!parsed.error.empty()) {
        std::cerr << "kestrova-web: " << parsed.error << "\n"
                  << "Try kestrova-web --help.\n";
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
    // With an error code passed, a failed lookup returns false instead of throwing.
    if (!std::filesystem::is_directory(settings.databaseDir, error)) {
        std::cerr << "kestrova-web: the database directory " << settings.databaseDir
                  << " is not a directory\n";
        return 1;
    }
    // Doors start in their own private directory, where a relative path would no longer lead to
    // the database.
    settings.databaseDir =
        std::filesystem::absolute(settings.databaseDir, error).lexically_normal();
    if (!std::filesystem::is_regular_file(settings.door, error)) {
        std::cerr << "kestrova-web: the door program " << settings.door << " is not there\n";
        return 1;
    }
    const web::PageFiles page = web::LoadPageFiles(settings.pageDir);
    if (!page.error.empty()) {
        std::cerr << "kestrova-web: " << page.error << "\n";
        return 1;
    }
    // Declared here so the stream outlives the server call; it stays unopened when the log is "-".
    std::ofstream logFile;
    if (settings.log != "-") {
        logFile.open(settings.log, std::ios::app);
        if (!logFile) {
            std::cerr << "kestrova-web: cannot append to the log " << settings.log << "\n";
            return 1;
        }
    }
    return web::RunWebServer(settings, page, settings.log == "-" ? std::cerr : logFile);
}
