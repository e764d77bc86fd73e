// Telnet on the caller's line: a small state machine over the input bytes, and the options this
// side takes part in as a table.
#include "platform/terminal/telnet.h"

#include <algorithm>

namespace platform::telnet {
namespace {

// Input bytes run through a state machine that outlives each call, so a command cut off at the end
// of one read resumes in the next. A finished negotiation command updates one of two per-option
// tables, one for each direction, and may append an answer to a shared reply buffer. Nothing here
// writes to the line: the caller must collect those answers after feeding input and send them.
// Offers enter the same tables as Asked, which is how a later answer to an offer is told from a
// fresh request.
struct OptionSupport {
    unsigned char option;
    bool weDo;    // this side performs it when asked
    bool theyDo;  // the other side may perform it
};

// Echo goes one way: DO ECHO is agreed to, while WILL ECHO gets DONT.
constexpr std::array<OptionSupport, 3> Supported{{
    {OptionBinary, true, true},
    {OptionEcho, true, false},
    {OptionSuppressGoAhead, true, true},
}};

constexpr const OptionSupport* Find(unsigned char option) {
    for (const OptionSupport& entry : Supported) {
        if (entry.option == option) return &entry;
    }
    return nullptr;
}

bool WeMay(unsigned char option) {
    const OptionSupport* entry = Find(option);
    return entry != nullptr && entry->weDo;
}

bool TheyMay(unsigned char option) {
    const OptionSupport* entry = Find(option);
    return entry != nullptr && entry->theyDo;
}

std::string CommandBytes(unsigned char verb, unsigned char option) {
    // The braces build the string from three characters, so option 0 stays in it as a byte instead
    // of ending it.
    return std::string{static_cast<char>(Iac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

std::string InputFilter::Feed(std::string_view bytes) {
    std::string data;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        switch (state_) {
            case State::Data:
                if (value == Iac) {
                    state_ = State::Command;
                } else {
                    data.push_back(byte);
                }
                break;
            case State::Command:
                // Set first so that a command without an operand ends here; the branches below
                // override it only when more bytes belong to the command.
                state_ = State::Data;
                if (value == Iac) {
                    data.push_back(byte);
                } else if (value >= Will) {
                    // IAC was handled above, so this is 251 to 254, and the option byte may only
                    // come with the next call.
                    verb_ = value;
                    state_ = State::Option;
                } else if (value == SubBegin) {
                    state_ = State::Sub;
                }
                break;  // any other command (NOP, go-ahead, break...) is consumed
            case State::Option:
                Command(verb_, value);
                state_ = State::Data;
                break;
            case State::Sub:
                if (value == Iac) state_ = State::SubCommand;
                break;
            case State::SubCommand:
                // Anything but SubEnd resumes skipping, so a doubled 255 inside a subnegotiation
                // does not end it.
                state_ = value == SubEnd ? State::Data : State::Sub;
                break;
        }
    }
    return data;
}

std::string InputFilter::TakeReplies() {
    std::string replies;
    replies.swap(replies_);
    return replies;
}

std::string InputFilter::Offer() {
    std::string offer;
    for (const OptionSupport& entry : Supported) {
        // Only options still at No are offered, so a repeated call does not ask again. From a
        // fresh state the result is five commands, 15 bytes.
        if (entry.weDo && ours_[entry.option] == Side::No) {
            ours_[entry.option] = Side::Asked;
            offer += CommandBytes(Will, entry.option);
        }
        if (entry.theyDo && theirs_[entry.option] == Side::No) {
            theirs_[entry.option] = Side::Asked;
            offer += CommandBytes(Do, entry.option);
        }
    }
    return offer;
}

void InputFilter::Command(unsigned char verb, unsigned char option) {
    if (verb == Will || verb == Wont) {
        TheyWill(option, verb == Will);
    } else {
        TheyAskUs(option, verb == Do);
    }
}

// WILL or WONT from the other side.
void InputFilter::TheyWill(unsigned char option, bool will) {
    Side& side = theirs_[option];
    // Tested before the state changes below, since a refusal counts as an answer too.
    if (side == Side::Asked) offerAnswered_ = true;
    if (will) {
        if (side == Side::Yes) return;
        if (!TheyMay(option)) {
            Reply(Dont, option);
            return;
        }
        // From Asked, the DO went out with the offer, so this WILL completes the exchange
        // silently.
        if (side == Side::No) Reply(Do, option);
        side = Side::Yes;
    } else {
        if (side == Side::Yes) Reply(Dont, option);
        side = Side::No;  // from Asked: our request refused, nothing owed
    }
}

// DO or DONT from the other side.
void InputFilter::TheyAskUs(unsigned char option, bool wanted) {
    Side& side = ours_[option];
    if (side == Side::Asked) offerAnswered_ = true;
    if (wanted) {
        if (side == Side::Yes) return;
        // A refused option keeps its state.
        if (!WeMay(option)) {
            Reply(Wont, option);
            return;
        }
        if (side == Side::No) Reply(Will, option);
        side = Side::Yes;
    } else {
        if (side == Side::Yes) Reply(Wont, option);
        side = Side::No;
    }
}

void InputFilter::Reply(unsigned char verb, unsigned char option) {
    replies_ += CommandBytes(verb, option);
}

std::string EscapeOutput(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + static_cast<std::size_t>(
                                   std::count(bytes.begin(), bytes.end(), static_cast<char>(Iac))));
    for (const char byte : bytes) {
        out.push_back(byte);
        // Plain char may be signed, making 255 read as -1, hence the cast before comparing.
        if (static_cast<unsigned char>(byte) == Iac) out.push_back(byte);
    }
    return out;
}

}  // namespace platform::telnet
