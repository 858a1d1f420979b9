#include "ComicMove.h"

#include "ComicPages.h"
#include "LevelManager.h"
#include "engine/core/registry.h"

static engine::Registration<ComicMove> reg(
    "ComicMove", "The opening comic: pages move in at set times, then the first level",
    [](auto& t) {
        t.field("comics", &ComicMove::comics,
                "the pages (at least 4), each with a disabled animator");
        t.field("delays", &ComicMove::delays,
                "seconds from the scene's start to each of the 5 steps");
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
    comic_pages::showPage(*this, comics, 0);
}
void ComicMove::part2() {
    comic_pages::showPage(*this, comics, 1);
}
void ComicMove::part3() {
    comic_pages::showPage(*this, comics, 2);
}
void ComicMove::part4() {
    comic_pages::showPage(*this, comics, 3);
}
void ComicMove::part5() {
    LevelManager::Instance().SwitchScene("Level1");
}
