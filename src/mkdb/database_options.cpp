// The options of a new database: its name, header texts, column map and areas file.
#include "mkdb/database_options.h"

#include <vector>

#include "info/site_texts.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "platform/system/safe_files.h"

namespace mkdb {

std::string HeaderText(const Arguments& arguments, std::string_view option,
                       const database::FieldLayout& layout, std::string& problem) {
    const std::string text = info::ToCodePage437(arguments.Value(option).value_or(""));
    if (text.size() > static_cast<std::size_t>(layout.width)) {
        problem = std::string(option) + ": text of " + std::to_string(text.size()) +
                  " characters is longer than the field's " + std::to_string(layout.width);
    }
    return text;
}

ListingHeader HeaderTexts(const Arguments& arguments, std::string& problem) {
    ListingHeader header;
    header.databaseDescription =
        HeaderText(arguments, "--description", database::DatabaseDescriptionLayout, problem);
    header.requesterName =
        HeaderText(arguments, "--requested-by", database::RequesterNameLayout, problem);
    return header;
}

std::string TakeNameAndDescription(const Arguments& arguments, std::string& name) {
    name = platform::ascii_text::UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(name)) return "--name must be one to eight letters or digits";
    if (!arguments.Value("--description")) return "--description is required";
    return {};
}

std::string ReadSmallFile(const std::string& path, std::string& text) {
    platform::safe_files::OpenedFile opened = platform::safe_files::OpenForReading(path);
    if (opened.problem)
        return "cannot read " + ShownText(path) + ": " + opened.problem->text + "; nothing written";
    if (opened.size > 1024 * 1024)
        return ShownText(path) + " is larger than 1 MiB; nothing written";
    text.assign(static_cast<std::size_t>(opened.size), '\0');
    if (opened.file.ReadAt(0, text) != opened.size)
        return "cannot read " + ShownText(path) + "; nothing written";
    return {};
}

int ReadSourceRules(Io& io, const Arguments& arguments, SourceKind kind, SourceRules& rules) {
    std::vector<std::string> fileErrors;
    std::optional<std::string> columns = arguments.Value("--columns");
    if (kind == SourceKind::Service && !columns) columns = "reso";
    if (columns) {
        if (*columns == "reso") {
            rules.map = ResoColumnMap();
        } else {
            std::string text;
            const std::string problem = ReadSmallFile(*columns, text);
            if (!problem.empty()) return DataError(io, problem);
            rules.map = ParseColumnMap(*columns, text, fileErrors);
            // A record leaves out the names it has no value for.
            if (kind == SourceKind::Service) rules.map.headersOptional = true;
        }
        rules.options.map = &rules.map;
    }
    if (const std::optional<std::string> areasFile = arguments.Value("--areas")) {
        std::string text;
        const std::string problem = ReadSmallFile(*areasFile, text);
        if (!problem.empty()) return DataError(io, problem);
        rules.areas = ParseAreaTable(*areasFile, text, fileErrors);
        rules.options.areas = &rules.areas;
    }
    for (const std::string& error : fileErrors) io.err << error << "\n";
    if (!fileErrors.empty()) return DataError(io, "nothing written");
    return ExitSuccess;
}

}  // namespace mkdb
