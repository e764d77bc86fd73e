// Saving and printing the home on view: the 43 lines of both pages, the on-line refusal, and the
// message when the file or the printer fails.
#include "output/save_print.h"

#include <array>
#include <string_view>

#include "output/printer.h"
#include "platform/system/files.h"
#include "platform/terminal/terminal.h"
#include "screen/key_prompts.h"
#include "screen/run_mode.h"
#include "screen/screen.h"
#include "viewer/long_view.h"

namespace output {
namespace {

namespace files = platform::files;

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view FormFeed = "\f";
// Built once at start-up, since a string of repeated characters is needed as a view on each save.
const std::string DashLine(80, '-');
const std::string BlankLine(80, ' ');

// Messages of row 23: what happened, then the key to press, 78 characters in all.
constexpr std::string_view PressAnyKey = screen::PressAnyKeyCapitalsButTo;
constexpr std::string_view OfflineOnly = "ACTIVE ONLY in Off-Line version.";

enum class SaveOutcome { Saved, CannotOpen, CannotWrite };

// Printed has no entry, as success shows no message. A new failure outcome needs one here, or its
// message would be blank before the key prompt.
struct PrinterMessage {
    PrinterOutcome outcome;
    std::string_view text;
};
constexpr std::array<PrinterMessage, 5> PrinterMessages{{
    {PrinterOutcome::NotSet, "No printer is set.  Home NOT printed."},
    {PrinterOutcome::CannotStart, "The printer cannot be reached.  Home NOT printed."},
    {PrinterOutcome::NotAccepted, "The printer did not take the home.  Check it."},
    {PrinterOutcome::Failed, "The printer reported a failure.  Check it."},
    {PrinterOutcome::TimedOut, "The printer did not answer in time.  Check it."},
}};
// What goes beyond 78 characters less the length of PressAnyKey is cut off by MessageLine, so keep
// these texts short.
constexpr std::string_view CannotOpenMessage = "SAVEHOME.TXT cannot be opened.  Home NOT saved.";
constexpr std::string_view CannotWriteMessage = "SAVEHOME.TXT cannot be written.  Home NOT saved.";

// The resize both pads and cuts, which puts the key prompt at the same column for every message.
// PressAnyKey must not be longer than 78, or the unsigned subtraction would wrap.
std::string MessageLine(std::string_view what) {
    std::string line(what);
    line.resize(78 - PressAnyKey.size(), ' ');
    return line + std::string(PressAnyKey);
}

// A message on row 23 acknowledged with a key; then the long view's command line again.
void ShowMessage(std::string_view what) {
    screen::WriteAt(screen::PromptRow, 1, MessageLine(what), screen::Role::Select);
    screen::HideCursorAt(22, 1);
    // Holds the message until a key is pressed; the row is blanked after that, so nothing of it
    // remains beside the command line.
    screen::WaitAnyKey();
    screen::WriteBlanks(screen::PromptRow, 1, 79);
    viewer::WriteLongViewCommandLine();
}

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += LineEnd;
}

// Lines are numbered from 1, so index 0 of page.lines is not written.
void AppendPage(std::string& text, const viewer::LongViewPage& page) {
    for (int line = 1; line <= viewer::LongViewLineCount; ++line) {
        AppendLine(text, page.lines[static_cast<std::size_t>(line)]);
    }
}

SaveOutcome AppendSavedHome() {
    const files::FileNumber file = files::OpenAppendFile(SaveFileName);
    if (file == 0) return SaveOutcome::CannotOpen;
    const bool written = files::AppendText(file, SavedHomeText(viewer::State.currentHomePages));
    // Closed even when the write failed, and its result counts too, because a write error may show
    // up only when the file is closed.
    const bool closed = files::CloseFile(file);
    return written && closed ? SaveOutcome::Saved : SaveOutcome::CannotWrite;
}

std::string_view PrinterMessageText(PrinterOutcome outcome) {
    for (const PrinterMessage& message : PrinterMessages) {
        if (message.outcome == outcome) return message.text;
    }
    return {};
}

}  // namespace

// Pages are numbered from 1 like their lines. The two pages have 20 lines each: 20 + 1 + 20 + 1 +
// 1 makes 43.
std::string SavedHomeText(const viewer::LongViewPages& pages) {
    std::string text;
    AppendPage(text, pages[1]);
    AppendLine(text, BlankLine);
    AppendPage(text, pages[2]);
    AppendLine(text, DashLine);
    AppendLine(text, BlankLine);
    return text;
}

std::string PrintedHomeText(const viewer::LongViewPages& pages) {
    std::string text = SavedHomeText(pages);
    AppendLine(text, FormFeed);
    return text;
}

// The on-line check comes first, so a refused save does not touch the file. A save that succeeds
// just clears its notice.
void SaveHome() {
    if (screen::IsOnline()) {
        ShowMessage(OfflineOnly);
        return;
    }
    screen::WriteAt(22, 1, "Saving to SAVEHOME.TXT", screen::Role::Normal);
    // Shown before the save begins, as printing shows its notice.
    platform::terminal::Flush();
    const SaveOutcome outcome = AppendSavedHome();
    // 22 is the length of the notice; change both together. It is cleared before a failure message
    // waits for a key.
    screen::WriteBlanks(22, 1, 22);
    if (outcome == SaveOutcome::CannotOpen) ShowMessage(CannotOpenMessage);
    if (outcome == SaveOutcome::CannotWrite) ShowMessage(CannotWriteMessage);
}

// No flush is needed here: SendToPrinter flushes the notice itself before it waits, which may take
// up to its default 30 seconds.
void PrintHome() {
    if (screen::IsOnline()) {
        ShowMessage(OfflineOnly);
        return;
    }
    screen::SetColour(16, 7);
    screen::HideCursorAt(22, 1);
    screen::WriteAt(22, 1, "Printing Please Wait");
    // Ends the notice's colours, so that the blanks written afterwards do not take them on.
    screen::UseRole(screen::Role::Normal);
    // The plain State is this namespace's, with the printer setting; the home comes from the
    // viewer's.
    const PrinterOutcome outcome =
        SendToPrinter(State.printerSetting, PrintedHomeText(viewer::State.currentHomePages));
    screen::HideCursorAt(22, 1);
    screen::WriteBlanks(22, 1, 20);
    if (outcome != PrinterOutcome::Printed) ShowMessage(PrinterMessageText(outcome));
}

}  // namespace output
