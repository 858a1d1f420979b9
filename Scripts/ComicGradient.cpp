#include "ComicGradient.h"

#include "Audio/SoundManager.h"
#include "ComicPages.h"
#include "ScreenCapturer.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

static engine::Registration<ComicGradient> reg(
    "ComicGradient", "The ending comic: pages fade in at set times, then the start menu",
    [](auto& t) {
        t.field("comics", &ComicGradient::comics,
                "the pages (at least 5), each with a disabled animator");
        t.field("delays", &ComicGradient::delays,
                "seconds from the scene's start to each of the 6 steps");
        t.op("part1", &ComicGradient::part1);
        t.op("part2", &ComicGradient::part2);
        t.op("part3", &ComicGradient::part3);
        t.op("part4", &ComicGradient::part4);
        t.op("part5", &ComicGradient::part5);
        t.op("part6", &ComicGradient::part6);
    });

void ComicGradient::onFirstFrame() {
    if (SoundManager* sound = SoundManager::Instance()) sound->MusicPlayStr("6");
    comic_pages::schedule(*this, comics, delays, kPages, kSteps);
}

void ComicGradient::part1() {
    comic_pages::showPage(*this, comics, 0);
}
void ComicGradient::part2() {
    comic_pages::showPage(*this, comics, 1);
}
void ComicGradient::part3() {
    comic_pages::showPage(*this, comics, 2);
}
void ComicGradient::part4() {
    comic_pages::showPage(*this, comics, 3);
}
void ComicGradient::part5() {
    comic_pages::showPage(*this, comics, 4);
}

void ComicGradient::part6() {
    if (SoundManager* sound = SoundManager::Instance()) sound->MusicPlayStr("1");
    if (ScreenCapturer* c = ScreenCapturer::Instance())
        c->Do("StartScene");
    else
        engine::log::error(
            "ComicGradient: no ScreenCapturer in the game; the start menu cannot open");
}
