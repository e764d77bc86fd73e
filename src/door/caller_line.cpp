// Choosing the caller's line from the settings and the board's DOOR32.SYS.
#include "door/caller_line.h"

#include <optional>

#include "door/door_info.h"
#include "door/door_number.h"
#include "platform/system/descriptors.h"
#include "platform/system/door32_file.h"

namespace door {
namespace {

constexpr int ConnectionTypeLine =
    platform::door32_file::NumberOf(platform::door32_file::Door32Line::ConnectionType);
constexpr int SocketHandleLine =
    platform::door32_file::NumberOf(platform::door32_file::Door32Line::SocketHandle);
constexpr std::size_t MaxHandleDigits = 9;

// A descriptor number: digits only, nothing else on the line.
std::optional<int> ReadHandle(const std::string& text) {
    if (text.empty() || text.size() > MaxHandleDigits) return std::nullopt;
    int handle = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        handle = handle * 10 + (c - '0');
    }
    return handle;
}

// A text from the file fit for a message: short, and only printable characters.
std::string Printable(const std::string& text) {
    constexpr std::size_t Longest = 24;
    std::string shown = text.substr(0, Longest);
    for (char& c : shown) {
        if (c < ' ' || c > '~') c = '?';
    }
    return text.size() > Longest ? shown + "..." : shown;
}

std::string Refusal(const std::string& path, const std::string& handle) {
    return path + " names socket handle \"" + Printable(handle) +
           "\" for the caller, which is not an open, connected socket";
}

// The connection to the board's port, or why there is none.
CallerLine ConnectToBoard(const platform::board_connection::BoardAddress& board,
                          platform::telnet::LineProtocol protocol) {
    CallerLine line;
    const platform::board_connection::Connection connection =
        platform::board_connection::ConnectToBoard(board);
    if (connection.fd < 0) {
        line.refusal = platform::Problem{
            connection.problem->kind,
            "the board at " + platform::board_connection::BoardAddressText(board) +
                " (--connect) cannot be reached: " + connection.problem->text};
        return line;
    }
    line.inputFd = line.outputFd = connection.fd;
    line.protocol = protocol;
    return line;
}

}  // namespace

bool IsConnectedSocket(int fd) { return platform::descriptors::IsConnectedStreamSocket(fd); }

CallerLine ChooseCallerLine(const LineSettings& settings) {
    CallerLine line;
    if (settings.telnet) line.protocol = platform::telnet::LineProtocol::Telnet;
    if (settings.runMode != screen::RunMode::Online) return line;
    if (settings.board) return ConnectToBoard(*settings.board, settings.socketProtocol);
    const std::string path = DoorFilePath(settings.doorFile);
    if (!IsDoor32File(path)) return line;
    const auto lines = ReadDoorLines(path);
    if (ReadDoorNumber(lines[ConnectionTypeLine]) != Door32TelnetConnection) return line;
    const std::optional<int> handle = ReadHandle(lines[SocketHandleLine]);
    if (!handle || !IsConnectedSocket(*handle)) {
        line.refusal = platform::BadData(Refusal(path, lines[SocketHandleLine]));
        return line;
    }
    // The caller's socket is not passed on to anything this program starts.
    platform::descriptors::KeepFromChildren(*handle);
    line.inputFd = line.outputFd = *handle;
    line.protocol = settings.socketProtocol;
    return line;
}

}  // namespace door
