// Multicast notifications of (sender, record). A raise walks the handler list as it was when
// the raise began: a handler removed during a raise still gets that raise, one added during
// it does not. Outside a raise the list is changed in place, so subscribing and unsubscribing
// cost O(1) and O(log n) however many handlers there are (a map of thousands of elements
// subscribes each one as it loads); during a raise a change goes to a copy that replaces the
// list, while the raise goes on over the old one.
#pragma once

#include <algorithm>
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
        SubscriptionId id = ++lastId_;
        if (!handler) return id;  // nothing to call
        writable().entries.push_back({id, std::move(handler)});
        return id;
    }
    /// Removes the subscription with that id; unknown ids are ignored.
    void unsubscribe(SubscriptionId id) {
        if (!list_) return;
        // Ids rise along the list, removed entries keep theirs: the entry is found by halving.
        const auto& entries = list_->entries;
        const std::size_t at = indexOf(*list_, id);
        if (at == entries.size() || entries[at].id != id || !entries[at].handler) return;
        const List* before = list_.get();
        List& list = writable();
        // The copy a raise forced has no removed entries: the entry is found again there.
        const std::size_t index = &list == before ? at : indexOf(list, id);
        list.entries[index].handler = nullptr;
        ++list.removed;
        if (list.removed == list.entries.size()) {
            list_ = nullptr;
        } else if (list.removed * 2 > list.entries.size()) {
            std::erase_if(list.entries, [](const Entry& e) { return !e.handler; });
            list.removed = 0;
        }
    }
    /// True if at least one handler is subscribed.
    bool hasHandlers() const { return list_ != nullptr; }
    /// Number of handlers subscribed.
    std::size_t handlerCount() const { return list_ ? list_->entries.size() - list_->removed : 0; }
    /// Calls every handler that was subscribed when the raise began.
    void raise(void* sender, const Args& args) const {
        auto snapshot = list_;  // keeps this list unchanged and alive while handlers run
        if (!snapshot) return;
        for (const Entry& e : snapshot->entries)
            if (e.handler) e.handler(sender, args);
    }

  private:
    struct Entry {
        SubscriptionId id;
        Handler handler;  // empty once unsubscribed, until the list is compacted
    };
    struct List {
        std::vector<Entry> entries;
        std::size_t removed = 0;  // entries whose handler was removed
    };
    // The list to change: the current one when no raise is walking it, else a compacted copy
    // that takes its place.
    List& writable() {
        if (!list_) {
            list_ = std::make_shared<List>();
        } else if (list_.use_count() > 1) {
            auto copy = std::make_shared<List>();
            copy->entries.reserve(list_->entries.size() - list_->removed);
            for (const Entry& e : list_->entries)
                if (e.handler) copy->entries.push_back(e);
            list_ = std::move(copy);
        }
        return *list_;
    }
    static std::size_t indexOf(const List& list, SubscriptionId id) {
        return std::size_t(
            std::lower_bound(list.entries.begin(), list.entries.end(), id,
                             [](const Entry& e, SubscriptionId i) { return e.id < i; }) -
            list.entries.begin());
    }
    std::shared_ptr<List> list_;
    SubscriptionId lastId_ = 0;
};

}  // namespace engine
