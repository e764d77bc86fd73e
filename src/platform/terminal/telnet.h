// The telnet layer of a caller's line: option negotiation taken out of the input (and answered),
// IAC IAC as one data byte 255, and every 255 of the output doubled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::telnet {

// How the caller's line carries bytes: as they are, or inside the telnet protocol; on a quiet
// telnet line the other end has negotiated already, so this side offers nothing of its own but
// still takes the commands out of the input, answers requests and doubles a data byte 255.
enum class LineProtocol { Plain, Telnet, QuietTelnet };

inline constexpr unsigned char Iac = 255;
inline constexpr unsigned char Dont = 254;
inline constexpr unsigned char Do = 253;
inline constexpr unsigned char Wont = 252;
inline constexpr unsigned char Will = 251;
inline constexpr unsigned char SubBegin = 250;
inline constexpr unsigned char SubEnd = 240;

inline constexpr unsigned char OptionBinary = 0;
inline constexpr unsigned char OptionEcho = 1;
inline constexpr unsigned char OptionSuppressGoAhead = 3;

// Splits what comes from the caller into data and telnet commands. Commands never reach the
// data; a request for an option is answered once (agreed for the options this side supports,
// refused for the rest), and a request that changes nothing is not answered, so two ends can
// never keep answering each other.
class InputFilter {
  public:
    // The data bytes among `bytes`; a command may be split across calls.
    std::string Feed(std::string_view bytes);
    // Answers owed to the other end since the last call.
    std::string TakeReplies();
    // What a server offers when a telnet client connects: it echoes, needs no go-ahead and
    // sends and takes 8-bit bytes. Marks those options as asked for.
    std::string Offer();
    // True once the other end has answered (agreed to or refused) an option this side asked for.
    bool OfferAnswered() const { return offerAnswered_; }

  private:
    enum class State { Data, Command, Option, Sub, SubCommand };
    enum class Side { No, Yes, Asked };

    void Command(unsigned char verb, unsigned char option);
    void TheyWill(unsigned char option, bool will);
    void TheyAskUs(unsigned char option, bool wanted);
    void Reply(unsigned char verb, unsigned char option);

    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::array<Side, 256> ours_{};    // options this side performs
    std::array<Side, 256> theirs_{};  // options the other side performs
    std::string replies_;
    bool offerAnswered_ = false;
};

// `bytes` with every 255 doubled, as telnet sends a data byte 255.
std::string EscapeOutput(std::string_view bytes);

}  // namespace platform::telnet
