/*
 * Remembers which steps of a comic have run and turns its delays into named invocations. A comic
 * calls schedule() once; a skip goes through skippedIn() and next(). next() only looks, so the
 * caller must still take() the step it returns.
 */
#include "ComicPages.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/log.h"

namespace comic_pages {

namespace {
std::string where(engine::Component& comic) {
    const char* kind = comic.type() ? comic.type()->name.c_str() : "comic";
    return std::string(kind) + " on \"" + comic.gameObject().path() + "\"";
}
}  // namespace

bool Steps::take(int i) {
    // Refused before the shift, because shifting a 32-bit value by 32 or more is undefined.
    if (i < 0 || i >= kMaxSteps) return false;
    const std::uint32_t bit = 1u << i;
    if (done_ & bit) return false;
    done_ |= bit;
    return true;
}

// With delays 0, 4 and 2 and step 0 done, this returns 2. steps must not exceed kMaxSteps, since
// each index is shifted into the bit set.
int Steps::next(const std::vector<float>& delays, int steps) const {
    int best = -1;
    const int n = std::min(steps, static_cast<int>(delays.size()));
    for (int i = 0; i < n; ++i)
        if (!(done_ & (1u << i)) && (best < 0 || delays[i] < delays[best])) best = i;
    return best;
}

// Also records the frame, so the first call in a frame returns false and later ones true.
bool Steps::skippedIn(std::int64_t frame) {
    if (skipFrame_ == frame) return true;
    skipFrame_ = frame;
    return false;
}

void showPage(engine::Component& comic, const std::vector<engine::GameObject*>& comics, int index) {
    engine::GameObject* page =
        index >= 0 && index < static_cast<int>(comics.size()) ? comics[index] : nullptr;
    engine::Animator* animator = page ? page->getComponent<engine::Animator>() : nullptr;
    if (!animator) {
        engine::log::error(where(comic) + ": page " + std::to_string(index + 1) +
                           " has no object with an Animator; it is not shown");
        return;
    }
    animator->setEnabled(true);
}

void schedule(engine::Component& comic, const std::vector<engine::GameObject*>& comics,
              const std::vector<float>& delays, int pages, int steps) {
    if (static_cast<int>(delays.size()) < steps || static_cast<int>(comics.size()) < pages)
        engine::log::error(where(comic) + ": needs " + std::to_string(pages) + " pages and " +
                           std::to_string(steps) + " delays, has " + std::to_string(comics.size()) +
                           " and " + std::to_string(delays.size()) +
                           "; the missing steps are left out");
    const int n = std::min(steps, static_cast<int>(delays.size()));
    for (int i = 0; i < n; ++i) {
        // Leaves out only page steps: with 3 of 4 pages and 5 delays, part4 is dropped but part5,
        // the way out, is still scheduled.
        if (i < pages && i >= static_cast<int>(comics.size())) continue;
        comic.invoke("part" + std::to_string(i + 1), delays[i]);
    }
}

}  // namespace comic_pages
