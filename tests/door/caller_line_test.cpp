// Choosing the caller's line: standard input and output unless a DOOR32.SYS says telnet and
// names a connected socket, which then becomes the line; any other handle is refused.
#include "door/caller_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "frame/settings.h"
#include "support/listing_fixture.h"

namespace {

using platform::telnet::LineProtocol;

// A DOOR32.SYS whose first two lines are `connection` and `handle`.
std::string Door32(const std::string& connection, const std::string& handle) {
    // The other nine lines are the same in every case, so a different outcome comes from the
    // connection, the handle, the file's name or the settings. The handle is text, so that it need
    // not be a number.
    return connection + "\r\n" + handle + "\r\n38400\r\nA BOARD\r\n1\r\nPat Caller\r\nPAT\r\n" +
           "30\r\n42\r\n1\r\n1\r\n";
}

// Holds one descriptor of each kind a handle may name: a connected socket, a pipe and a socket
// with no peer. Choose writes a door file into the scratch directory and asks
// door::ChooseCallerLine for the line.
class CallerLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A socket pair is connected from the start, so no listener or network is needed.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, connected_), 0);
        ASSERT_EQ(::pipe(pipe_), 0);
        unconnected_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(unconnected_, 0);
    }
    void TearDown() override {
        // The fixture closes all five, also the one a chosen line names. TearDown runs even when
        // SetUp failed half-way; what was not opened is still -1, and close merely returns an
        // error for it.
        for (int fd : {connected_[0], connected_[1], pipe_[0], pipe_[1], unconnected_}) {
            ::close(fd);
        }
    }

    // The line chosen on-line for a door file named `name` holding `bytes`.
    door::CallerLine Choose(const std::string& name, const std::string& bytes, bool telnet = false,
                            frame::RunMode mode = frame::RunMode::Online) {
        testsupport::WriteBytes(directory_ / name, bytes);
        frame::Settings settings;
        settings.runMode = mode;
        settings.telnet = telnet;
        settings.doorFile = (directory_ / name).string();
        return Choose(settings);
    }
    static door::CallerLine Choose(const frame::Settings& settings) {
        // The protocol for a socket, the fourth member, is left at its default, which the first
        // test below shows to be QuietTelnet.
        return door::ChooseCallerLine({settings.runMode, settings.telnet, settings.doorFile});
    }

    testsupport::ScratchDirectory directory_;
    int connected_[2] = {-1, -1};
    int pipe_[2] = {-1, -1};
    int unconnected_ = -1;
};

// The empty refusal matters as much as the descriptors: falling back to standard input and output
// is not an error.
void ExpectStandardLine(const door::CallerLine& line, LineProtocol protocol) {
    EXPECT_EQ(line.inputFd, STDIN_FILENO);
    EXPECT_EQ(line.outputFd, STDOUT_FILENO);
    EXPECT_EQ(line.protocol, protocol);
    EXPECT_EQ(line.refusal, "");
}

// The settings do not say telnet here; connection "2" in the file is enough. The name counts in
// either case.
TEST_F(CallerLineTest, Door32TelnetWithAConnectedSocketMakesItTheLine) {
    const std::string handle = std::to_string(connected_[0]);
    for (const char* name : {"DOOR32.SYS", "door32.sys"}) {
        const door::CallerLine line = Choose(name, Door32("2", handle));
        EXPECT_EQ(line.inputFd, connected_[0]) << name;
        EXPECT_EQ(line.outputFd, connected_[0]) << name;
        // The board has negotiated telnet already: this side only answers.
        EXPECT_EQ(line.protocol, LineProtocol::QuietTelnet) << name;
        EXPECT_EQ(line.refusal, "") << name;
        // Nothing the program starts inherits the caller's socket.
        EXPECT_NE(::fcntl(connected_[0], F_GETFD) & FD_CLOEXEC, 0) << name;
    }
}

// A protocol given in the settings replaces the default for the socket, even with the telnet
// setting off.
TEST_F(CallerLineTest, TheSocketProtocolIsTheSettingsOne) {
    const std::string handle = std::to_string(connected_[0]);
    testsupport::WriteBytes(directory_ / "DOOR32.SYS", Door32("2", handle));
    const std::string doorFile = (directory_ / "DOOR32.SYS").string();
    for (const LineProtocol protocol :
         {LineProtocol::Telnet, LineProtocol::Plain, LineProtocol::QuietTelnet}) {
        const door::CallerLine line =
            door::ChooseCallerLine({frame::RunMode::Online, false, doorFile, protocol});
        EXPECT_EQ(line.inputFd, connected_[0]);
        EXPECT_EQ(line.protocol, protocol);
    }
}

// The whole line must be the number of an open, connected socket. The socket's own number followed
// by " 9" is refused and not cut short, and the last case has twenty digits, more than a signed
// 64-bit number can hold.
TEST_F(CallerLineTest, AHandleThatIsNoConnectedSocketIsRefused) {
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
        // The brackets make the empty handle visible in a failure message.
        EXPECT_NE(line.refusal, "") << "[" << handle << "]";
        EXPECT_NE(line.refusal.find("DOOR32.SYS"), std::string::npos) << line.refusal;
    }
}

// The message quotes a line from the file, so an escape sequence in it must not reach the
// terminal.
TEST_F(CallerLineTest, TheRefusalShowsOnlyPrintableCharactersOfTheHandle) {
    const door::CallerLine line =
        Choose("DOOR32.SYS", Door32("2", "\x1b[2J\x07" + std::string(40, '7')));
    ASSERT_NE(line.refusal, "");
    for (const char c : line.refusal) EXPECT_TRUE(c >= ' ' && c <= '~') << int{c};
}

TEST_F(CallerLineTest, OtherConnectionsAndOtherDoorFilesUseStandardInputAndOutput) {
    // A handle that would be accepted, so only the connection number or the file's name keeps it
    // from becoming the line.
    const std::string handle = std::to_string(connected_[0]);
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("0", handle)), LineProtocol::Plain);
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("1", handle)), LineProtocol::Plain);
    // The same lines in a file of another name are not read as DOOR32.SYS.
    ExpectStandardLine(Choose("DORINFO1.DEF", Door32("2", handle)), LineProtocol::Plain);
    // With another door file the telnet setting alone decides the protocol on standard input and
    // output.
    ExpectStandardLine(Choose("DORINFO1.DEF", Door32("2", handle), true), LineProtocol::Telnet);
    ExpectStandardLine(Choose("DOOR32.SYS", ""), LineProtocol::Plain);
}

TEST_F(CallerLineTest, OfflineTheDoorFileIsNotLookedAt) {
    // On-line this same file is refused, since 987654 is not open; off-line it must give no
    // refusal.
    ExpectStandardLine(Choose("DOOR32.SYS", Door32("2", "987654"), false, frame::RunMode::Offline),
                       LineProtocol::Plain);
}

}  // namespace
