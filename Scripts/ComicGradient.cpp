/*
 * Runs the ending comic as numbered steps, reached either by timer through the part operations or
 * early through Skip. Both ways meet in step(), where steps_ lets each index pass once. Page steps
 * enable an animator; the final one changes the music and asks ScreenCapturer for the start menu.
 */
#include "ComicGradient.h"

#include "Audio/SoundManager.h"
#include "ComicPages.h"
#include "ScreenCapturer.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<ComicGradient> comicGradientRegistration(
    "ComicGradient", "The ending comic: pages fade in at set times, then the start menu",
    [](auto& t) {
        t.field("comics", &ComicGradient::comics,
                "the pages (at least 5), each with a disabled animator");
        t.field("delays", &ComicGradient::delays,
                "seconds from the scene's start to each of the 6 steps");
        t.op("Skip", &ComicGradient::Skip);
        // comic_pages::schedule invokes these operations by name, built as "part" plus a number
        // counted from 1, so the names must stay as they are.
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
    step(0);
}
void ComicGradient::part2() {
    step(1);
}
void ComicGradient::part3() {
    step(2);
}
void ComicGradient::part4() {
    step(3);
}
void ComicGradient::part5() {
    step(4);
}

void ComicGradient::part6() {
    step(5);
}

void ComicGradient::step(int i) {
    // A step the player skipped to does not run again when its time comes.
    if (!steps_.take(i)) return;
    // Every step but the last shows the next page; the last leads on to the start menu.
    if (i < kPages) {
        comic_pages::showPage(*this, comics, i);
        return;
    }
    if (i != kPages) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->MusicPlayStr("1");
    if (ScreenCapturer* c = ScreenCapturer::Instance())
        c->Do("StartScene");
    else
        engine::log::error(
            "ComicGradient: no ScreenCapturer in the game; the start menu cannot open");
}

// A second call in the same frame is dropped. The other timers are not moved: with delays 0, 3 and
// 6, a skip at 1 s runs the second step, the timer at 3 s does nothing, and the third still comes
// at 6 s.
void ComicGradient::Skip() {
    if (steps_.skippedIn(runtime().time().frameCount())) return;
    const int i = steps_.next(delays, kSteps);
    if (i >= 0) step(i);
}
