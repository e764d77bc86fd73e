// The options of a new database: its name, header texts, column map and areas file.
#include "mkdb/database_options.h"

#include <vector>

#include "info/site_texts.h"
#include "mkdb/mkdb_commands.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"
#include "platform/system/safe_files.h"

namespace mkdb {

namespace {

// The option's text as the header record holds it (code page 437), checked against the width
// of its field; `problem` set (BadData) when it does not fit.
std::string HeaderText(const Arguments& arguments, std::string_view option,
                       const database::FieldLayout& layout, platform::MaybeProblem& problem) {
    // Converted before it is measured, because the width limits the bytes stored in the record. An
    // option not given becomes empty text, which fits.
    const std::string text = info::ToCodePage437(arguments.Value(option).value_or(""));
    // A text exactly as long as the field fits. On success `problem` is left as it was, so one
    // variable can gather the outcome of several calls.
    if (text.size() > static_cast<std::size_t>(layout.width)) {
        problem = platform::BadData(
            std::string(option) + ": text of " + std::to_string(text.size()) +
            " characters is longer than the field's " + std::to_string(layout.width));
    }
    return text;
}

}  // namespace

// Both texts report into the same `problem`, and an overlong text is still returned whole, so the
// caller must test `problem` before using the header.
ListingHeader HeaderTexts(const Arguments& arguments, platform::MaybeProblem& problem) {
    ListingHeader header;
    header.databaseDescription =
        HeaderText(arguments, "--description", database::DatabaseDescriptionLayout, problem);
    header.requesterName =
        HeaderText(arguments, "--requested-by", database::RequesterNameLayout, problem);
    return header;
}

platform::MaybeProblem TakeNameAndDescription(const Arguments& arguments, std::string& name) {
    // Capitals come before the test, so a name typed in small letters is accepted. `name` is
    // overwritten even when the test then refuses it.
    name = platform::ascii_text::UpperAscii(arguments.Value("--name").value_or(""));
    if (!IsDatabaseName(name))
        return platform::BadData("--name must be one to eight letters or digits");
    if (!arguments.Value("--description")) return platform::BadData("--description is required");
    return std::nullopt;
}

platform::MaybeProblem ReadSmallFile(const std::string& path, std::string& text) {
    platform::safe_files::OpenedFile opened = platform::safe_files::OpenForReading(path);
    if (opened.problem) {
        return platform::Problem{
            opened.problem->kind,
            "cannot read " + ShownText(path) + ": " + opened.problem->text + "; nothing written"};
    }
    // Checked before the memory is taken, so a huge file costs nothing. Exactly 1,048,576 bytes
    // still pass.
    if (opened.size > 1024 * 1024)
        return platform::BadData(ShownText(path) + " is larger than 1 MiB; nothing written");
    text.assign(static_cast<std::size_t>(opened.size), '\0');
    // Fewer bytes than the size found at opening count as a failure, for instance when the file
    // shrank in between; `text` must not be used then.
    if (opened.file.ReadAt(0, text) != opened.size) {
        return platform::Problem{platform::ProblemKind::InputOutput,
                                 "cannot read " + ShownText(path) + "; nothing written"};
    }
    return std::nullopt;
}

// The pointers in the options aim at members of `rules` itself, so `rules` must live as long as
// the options are used.
int ReadSourceRules(Io& io, const Arguments& arguments, SourceKind kind, SourceRules& rules) {
    std::vector<std::string> fileErrors;
    std::optional<std::string> columns = arguments.Value("--columns");
    // A service falls back to the built-in map. A file without --columns gets no map set here.
    if (kind == SourceKind::Service && !columns) columns = "reso";
    if (columns) {
        // The bare word is taken before any path, so a map file that is itself called reso has to
        // be given as ./reso.
        if (*columns == "reso") {
            rules.map = ResoColumnMap();
        } else {
            std::string text;
            if (const platform::MaybeProblem problem = ReadSmallFile(*columns, text))
                return DataError(io, problem->text);
            rules.map = ParseColumnMap(*columns, text, fileErrors);
            // A record leaves out the names it has no value for.
            if (kind == SourceKind::Service) rules.map.headersOptional = true;
        }
        rules.options.map = &rules.map;
    }
    if (const std::optional<std::string> areasFile = arguments.Value("--areas")) {
        std::string text;
        if (const platform::MaybeProblem problem = ReadSmallFile(*areasFile, text))
            return DataError(io, problem->text);
        rules.areas = ParseAreaTable(*areasFile, text, fileErrors);
        rules.options.areas = &rules.areas;
    }
    // Parse errors of both files are gathered before any is printed, so one run can show the
    // mistakes of the map and of the areas together.
    for (const std::string& error : fileErrors) io.err << error << "\n";
    if (!fileErrors.empty()) return DataError(io, "nothing written");
    return ExitSuccess;
}

}  // namespace mkdb
