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
        if (i < pages && i >= static_cast<int>(comics.size())) continue;
        comic.invoke("part" + std::to_string(i + 1), delays[i]);
    }
}

}  // namespace comic_pages
