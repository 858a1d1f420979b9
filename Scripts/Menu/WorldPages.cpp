/*
 * Turns the pages of the level chooser by making one page object active and the others inactive.
 * The first frame picks the starting page, and Previous and Next move by one; all of them go
 * through Show, which keeps the buttons, the pages and the number label in step with current_.
 */
#include "Menu/WorldPages.h"

#include <algorithm>

#include "Menu/WorldPage.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/text.h"

static engine::Registration<WorldPages> worldPagesRegistration(
    "WorldPages", "The level chooser's world pages: one shows at a time", [](auto& t) {
        t.field("pages", &WorldPages::pages, "the pages in order, hidden in the file")
            .field("previousButton", &WorldPages::previousButton, "turns to the previous page")
            .field("nextButton", &WorldPages::nextButton, "turns to the next page")
            .field("pageLabel", &WorldPages::pageLabel, "shows the page's number");
        t.op("Previous", &WorldPages::Previous);
        t.op("Next", &WorldPages::Next);
    });

void WorldPages::onFirstFrame() {
    // Open on the world of the level in progress.
    const int level = runtime().prefs().getInt("CurrentLevel", 1);
    // A level found on no page opens the first one; if several pages list it, the last of them
    // wins, as the search goes on after a match.
    int start = 0;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        const WorldPage* page = pages[i] ? pages[i]->getComponent<WorldPage>() : nullptr;
        if (page &&
            std::find(page->levels.begin(), page->levels.end(), level) != page->levels.end())
            start = i;
    }
    Show(start);
}

void WorldPages::Show(int index) {
    if (pages.empty()) return;
    // The empty check above must come first, since the upper bound would be -1. With three pages,
    // index 7 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    // current_ starts at -1, which no clamped index equals, so the first call always sets
    // everything up.
    if (index == current_) return;
    current_ = index;
    if (previousButton) previousButton->setActive(current_ > 0);
    if (nextButton) nextButton->setActive(current_ + 1 < static_cast<int>(pages.size()));
    // The page buttons first: the page's focus looks for a first usable item as it opens.
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (pages[i]) pages[i]->setActive(i == current_);
    if (pageLabel)
        pageLabel->setText(std::to_string(current_ + 1) + " / " + std::to_string(pages.size()));
}

void WorldPages::Previous() {
    if (current_ > 0) Show(current_ - 1);
}

void WorldPages::Next() {
    if (current_ + 1 < static_cast<int>(pages.size())) Show(current_ + 1);
}
