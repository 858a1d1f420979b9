#include "ComicMove.h"

#include "ComicPages.h"
#include "LevelManager.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<ComicMove> comicMoveRegistration(
    "ComicMove", "The opening comic: pages move in at set times, then the first level",
    [](auto& t) {
        t.field("comics", &ComicMove::comics,
                "the pages (at least 4), each with a disabled animator");
        t.field("delays", &ComicMove::delays,
                "seconds from the scene's start to each of the 5 steps");
        t.op("Skip", &ComicMove::Skip);
        t.op("part1", &ComicMove::part1);
        t.op("part2", &ComicMove::part2);
        t.op("part3", &ComicMove::part3);
        t.op("part4", &ComicMove::part4);
        t.op("part5", &ComicMove::part5);
    });

void ComicMove::onFirstFrame() {
    comic_pages::schedule(*this, comics, delays, kPages, kSteps);
}

void ComicMove::part1() {
    step(0);
}
void ComicMove::part2() {
    step(1);
}
void ComicMove::part3() {
    step(2);
}
void ComicMove::part4() {
    step(3);
}
void ComicMove::part5() {
    step(4);
}

void ComicMove::step(int i) {
    // A step the player skipped to does not run again when its time comes.
    if (!steps_.take(i)) return;
    // Every step but the last shows the next page; the last leads on to the first level.
    if (i < kPages) {
        comic_pages::showPage(*this, comics, i);
        return;
    }
    if (i == kPages) LevelManager::Instance().SwitchScene("Level1");
}

void ComicMove::Skip() {
    if (steps_.skippedIn(runtime().time().frameCount())) return;
    const int i = steps_.next(delays, kSteps);
    if (i >= 0) step(i);
}
