// The places kestrova-web has for calls: how many it holds in all and for each address group,
// and the rule by which a call past them is refused.
#pragma once

#include <map>
#include <string>

namespace web {

// Why a call is refused, if it is.
enum class CallRefusal { None, LinesBusy, AddressFull };

// The calls held, in all and by address group, against --max-callers and --max-per-address.
class CallPlaces {
  public:
    CallPlaces(int maxCallers, int maxPerAddress)
        : maxCallers_(maxCallers), maxPerAddress_(maxPerAddress) {}

    // Why a call from `group` cannot be taken now, or None when it can.
    CallRefusal RefusalFor(const std::string& group) const;
    void Take(const std::string& group);
    void Give(const std::string& group);  // a place Taken before, given back
    int held() const { return held_; }
    int heldBy(const std::string& group) const;

  private:
    int maxCallers_;
    int maxPerAddress_;
    int held_ = 0;
    std::map<std::string, int> byGroup_;  // only the groups holding any
};

}  // namespace web
