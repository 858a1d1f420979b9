// Multicast notifications of (sender, record). The handler list is replaced as a whole on
// every subscribe and unsubscribe, so a raise walks the list as it was when the raise began:
// a handler removed during a raise still gets that raise, one added during it does not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 is never issued.
using SubscriptionId = std::uint64_t;

template <class Args>
class Event {
  public:
    using Handler = std::function<void(void* sender, const Args& args)>;

    /// Appends a handler; handlers run in subscription order.
    SubscriptionId subscribe(Handler handler) {
        auto next = std::make_shared<List>(list_ ? *list_ : List{});
        SubscriptionId id = ++lastId_;
        next->push_back({id, std::move(handler)});
        list_ = std::move(next);
        return id;
    }
    /// Removes the subscription with that id; unknown ids are ignored.
    void unsubscribe(SubscriptionId id) {
        if (!list_) return;
        auto next = std::make_shared<List>(*list_);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        list_ = next->empty() ? nullptr : std::move(next);
    }
    /// True if at least one handler is subscribed.
    bool hasHandlers() const { return list_ != nullptr; }
    /// Number of handlers subscribed.
    std::size_t handlerCount() const { return list_ ? list_->size() : 0; }
    /// Calls every handler that was subscribed when the raise began.
    void raise(void* sender, const Args& args) const {
        auto snapshot = list_;  // keeps the list alive while handlers replace it
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.handler(sender, args);
    }

  private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    std::shared_ptr<const List> list_;
    SubscriptionId lastId_ = 0;
};

}  // namespace engine
