// Choosing the caller's line: standard input and output unless a DOOR32.SYS says telnet and
// names a connected socket, which then becomes the line (any other handle is refused), or a
// connection to the board's port when there is one to connect to.
#include "door/caller_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "frame/settings.h"
#include "support/listing_fixture.h"
#include "support/problem_text.h"

namespace {

using platform::telnet::LineProtocol;

// A DOOR32.SYS whose first two lines are `connection` and `handle`.
std::string Door32(const std::string& connection, const std::string& handle) {
    // The handle goes in exactly as given, so a test can pass text that is empty, not a number or
    // full of control bytes. It ends up alone on the second line, between the connection type and
    // the 38400.
    return connection + "\r\n" + handle + "\r\n38400\r\nA BOARD\r\n1\r\nPat Caller\r\nPAT\r\n" +
           "30\r\n42\r\n1\r\n1\r\n";
}

// Each test gets fresh descriptors of three kinds: a connected socket pair, a pipe, and a socket
// that was never connected. Together they separate "is open", "is a socket" and "has a peer",
// which the choice of line has to tell apart.
class CallerLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, connected_), 0);
        ASSERT_EQ(::pipe(pipe_), 0);
        unconnected_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(unconnected_, 0);
    }
    void TearDown() override {
        // A SetUp that stops early leaves some of these at -1. Closing -1 just fails with EBADF,
        // so no check is needed here.
        for (int fd : {connected_[0], connected_[1], pipe_[0], pipe_[1], unconnected_}) {
            ::close(fd);
        }
    }

    // The line chosen on-line for a door file named `name` holding `bytes`.
    door::CallerLine Choose(const std::string& name, const std::string& bytes, bool telnet = false,
                            frame::RunMode mode = frame::RunMode::Online) {
        // Some tests call this repeatedly with one name, so each write has to replace what the
        // previous call left there.
        testsupport::WriteBytes(directory_ / name, bytes);
        frame::Settings settings;
        settings.runMode = mode;
        settings.telnet = telnet;
        settings.doorFile = (directory_ / name).string();
        return Choose(settings);
    }
    static door::CallerLine Choose(const frame::Settings& settings) {
        // Only the first three members are given. The socket protocol and the board address keep
        // their defaults, so tests that go through here also pin those defaults: QuietTelnet on a
        // socket, and no connection made to a board.
        return door::ChooseCallerLine({settings.runMode, settings.telnet, settings.doorFile});
    }

    testsupport::ScratchDirectory directory_;
    int connected_[2] = {-1, -1};
    int pipe_[2] = {-1, -1};
    int unconnected_ = -1;
};

void ExpectStandardLine(const door::CallerLine& line, LineProtocol protocol) {
    EXPECT_EQ(line.inputFd, STDIN_FILENO);
    EXPECT_EQ(line.outputFd, STDOUT_FILENO);
    EXPECT_EQ(line.protocol, protocol);
    EXPECT_FALSE(line.refusal);
}

TEST_F(CallerLineTest, Door32TelnetWithAConnectedSocketMakesItTheLine) {
    const std::string handle = std::to_string(connected_[0]);
    // Both spellings of the name must be recognised. The same socket serves both rounds, so
    // choosing the line must leave it open.
    for (const char* name : {"DOOR32.SYS", "door32.sys"}) {
        const door::CallerLine line = Choose(name, Door32("2", handle));
        EXPECT_EQ(line.inputFd, connected_[0]) << name;
        EXPECT_EQ(line.outputFd, connected_[0]) << name;
        // The board has negotiated telnet already: this side only answers.
        EXPECT_EQ(line.protocol, LineProtocol::QuietTelnet) << name;
        EXPECT_FALSE(line.refusal) << name;
        // Nothing the program starts inherits the caller's socket.
        EXPECT_NE(::fcntl(connected_[0], F_GETFD) & FD_CLOEXEC, 0) << name;
    }
}

TEST_F(CallerLineTest, TheSocketProtocolIsTheSettingsOne) {
    const std::string handle = std::to_string(connected_[0]);
    testsupport::WriteBytes(directory_ / "DOOR32.SYS", Door32("2", handle));
    const std::string doorFile = (directory_ / "DOOR32.SYS").string();
    // The telnet setting stays false throughout, so a Telnet or QuietTelnet result can only come
    // from the protocol passed in.
    for (const LineProtocol protocol :
         {LineProtocol::Telnet, LineProtocol::Plain, LineProtocol::QuietTelnet}) {
        const door::CallerLine line =
            door::ChooseCallerLine({frame::RunMode::Online, false, doorFile, protocol});
        EXPECT_EQ(line.inputFd, connected_[0]);
        EXPECT_EQ(line.protocol, protocol);
    }
}

TEST_F(CallerLineTest, AHandleThatIsNoConnectedSocketIsRefused) {
    // The pipe end is open but no socket, and the next one is a socket without a peer. The
    // connected handle followed by " 9" starts with a good number, so it catches a parser that
    // stops at the first non-digit. The last value is above 9223372036854775807, the largest
    // signed 64-bit number, so it must not wrap round to some usable descriptor.
    const std::string cases[] = {std::to_string(pipe_[1]),
                                 std::to_string(unconnected_),
                                 "987654",  // not open
                                 "abc",
                                 "",
                                 "-1",
                                 std::to_string(connected_[0]) + " 9",
                                 "12345678901234567890"};
    for (const std::string& handle : cases) {
        const door::CallerLine line = Choose("DOOR32.SYS", Door32("2", handle));
        // This has to be an ASSERT because the next lines dereference the refusal. The brackets
        // keep the empty handle visible in a failure message.
        ASSERT_TRUE(line.refusal) << "[" << handle << "]";
        EXPECT_EQ(line.refusal->kind, platform::ProblemKind::BadData);
        EXPECT_NE(line.refusal->text.find("DOOR32.SYS"), std::string::npos) << line.refusal->text;
    }
}

TEST_F(CallerLineTest, TheRefusalShowsOnlyPrintableCharactersOfTheHandle) {
    // The handle begins with the escape sequence that clears a terminal, then a bell, then forty
    // digits. If the refusal echoed it raw, showing the message would act on the reader's screen.
    const door::CallerLine line =
        Choose("DOOR32.SYS", Door32("2", "\x1b[2J\x07" + std::string(40, '7')));
    ASSERT_TRUE(line.refusal);
    // The range runs from space to tilde, so line breaks fail too. The character is printed as a
    // number because a failing one may not be visible.
    for (const char c : line.refusal->text) EXPECT_TRUE(c >= ' ' && c <= '~') << int{c};
}

TEST_F(CallerLineTest, OtherConnectionsAndOtherDoorFilesUseStandardInputAndOutput) {
    // The handle is a good connected socket in the cases that use it, so standard input and output
    // are chosen because of the connection type or the file name, not because the handle was bad.
    const std::string handle = std::to_string(connected_[0]);
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("0", handle)), LineProtocol::Plain);
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("1", handle)), LineProtocol::Plain);
    // The same lines in a file of another name are not read as DOOR32.SYS.
    ExpectStandardLine(Choose("DORINFO1.DEF", Door32("2", handle)), LineProtocol::Plain);
    // On standard input and output the telnet setting gives full Telnet, not the QuietTelnet used
    // for a socket handed over by the board.
    ExpectStandardLine(Choose("DORINFO1.DEF", Door32("2", handle), true), LineProtocol::Telnet);
    // An empty file has no connection line at all, which counts as no telnet socket and not as an
    // error.
    ExpectStandardLine(Choose("DOOR32.SYS", ""), LineProtocol::Plain);
}

// A socket listening on 127.0.0.1 as a board's door port does, on a port of the system's
// choosing.
class BoardPort {
  public:
    BoardPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is still zero, which asks the system to pick a free one;
        // getsockname then reads back which it was. If any step fails, port_ stays 0, and the
        // tests check for that before going on.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(fd_, 1) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~BoardPort() { Close(); }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Forgetting the descriptor lets a test close the port early: the destructor then does
        // nothing, instead of closing a number that may since have been reused.
        fd_ = -1;
    }
    int Port() const { return port_; }
    // The door's connection as the board takes it.
    int Accept() const { return ::accept(fd_, nullptr, nullptr); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

platform::board_connection::BoardAddress Loopback(int port) {
    return *platform::board_connection::ReadBoardAddress("127.0.0.1:" + std::to_string(port));
}

TEST_F(CallerLineTest, WithABoardsPortTheLineIsAConnectionToIt) {
    BoardPort board;
    ASSERT_NE(board.Port(), 0);
    // The board's DOOR32.SYS names no socket when it offers a port instead.
    testsupport::WriteBytes(directory_ / "DOOR32.SYS", Door32("2", "-1"));
    const std::string doorFile = (directory_ / "DOOR32.SYS").string();
    for (const LineProtocol protocol : {LineProtocol::QuietTelnet, LineProtocol::Plain}) {
        // The connection is made before anything accepts it. That works in one thread because the
        // system completes it in the listening queue, where it waits for Accept below.
        const door::CallerLine line = door::ChooseCallerLine(
            {frame::RunMode::Online, false, doorFile, protocol, Loopback(board.Port())});
        ASSERT_FALSE(line.refusal) << line.refusal->text;
        EXPECT_EQ(line.inputFd, line.outputFd);
        EXPECT_EQ(line.protocol, protocol);
        EXPECT_TRUE(door::IsConnectedSocket(line.inputFd));
        EXPECT_NE(::fcntl(line.inputFd, F_GETFD) & FD_CLOEXEC, 0);
        // The line must come back in blocking mode, whatever was done while connecting; the plain
        // reads below also count on it.
        EXPECT_EQ(::fcntl(line.inputFd, F_GETFL) & O_NONBLOCK, 0);
        // The bytes of each side reach the other.
        const int boardSide = board.Accept();
        ASSERT_GE(boardSide, 0);
        ASSERT_EQ(::write(line.outputFd, "door", 4), 4);
        char got[4] = {};
        // A stream may hand over fewer bytes than asked, so MSG_WAITALL waits for all four.
        ASSERT_EQ(::recv(boardSide, got, sizeof got, MSG_WAITALL), 4);
        EXPECT_EQ(std::string(got, 4), "door");
        ASSERT_EQ(::write(boardSide, "key", 3), 3);
        // The buffer still holds "door", so after three bytes it reads "keyr"; the string below is
        // therefore built with length 3.
        ASSERT_EQ(::recv(line.inputFd, got, 3, MSG_WAITALL), 3);
        EXPECT_EQ(std::string(got, 3), "key");
        ::close(boardSide);
        ::close(line.inputFd);
    }
}

TEST_F(CallerLineTest, ABoardsPortWithNobodyListeningIsRefused) {
    BoardPort board;
    // Binding and then closing gives a port number that was free a moment ago, so a connection to
    // it on loopback is refused at once.
    const int port = board.Port();
    ASSERT_NE(port, 0);
    board.Close();
    // The door file path is empty, so the refusal can only come from the failed connection.
    const door::CallerLine line = door::ChooseCallerLine(
        {frame::RunMode::Online, false, "", LineProtocol::QuietTelnet, Loopback(port)});
    EXPECT_EQ(testsupport::ProblemText(line.refusal),
              "the board at 127.0.0.1:" + std::to_string(port) +
                  " (--connect) cannot be reached: Connection refused");
    // An unreachable board is an input/output problem, whereas an unusable handle in the door file
    // is bad data.
    EXPECT_EQ(line.refusal->kind, platform::ProblemKind::InputOutput);
    // Even when refused, the line keeps the standard descriptors, not a half-opened socket.
    EXPECT_EQ(line.inputFd, STDIN_FILENO);
    EXPECT_EQ(line.outputFd, STDOUT_FILENO);
}

TEST_F(CallerLineTest, OfflineTheDoorFileIsNotLookedAt) {
    // On-line, this same handle is refused because it is not open. Getting the standard line
    // without a refusal shows that the mode is decided before the file matters.
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("2", "987654"), false, frame::RunMode::Offline),
                       LineProtocol::Plain);
}

}  // namespace
