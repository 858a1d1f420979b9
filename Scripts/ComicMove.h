// The opening comic: its pages move in one after the other, each at its own time counted from
// the start of the scene; then the first level opens.
#pragma once

#include <vector>

#include "ComicPages.h"
#include "engine/core/object.h"

class ComicMove : public engine::Component {
  public:
    /// Number of pages it shows and of steps it schedules (the pages, then the way out).
    static constexpr int kPages = 4;
    static constexpr int kSteps = 5;

    /// The pages, each with a disabled animator that its step enables.
    std::vector<engine::GameObject*> comics;
    /// Seconds from the start of the scene to each step.
    std::vector<float> delays;

    void part1();
    void part2();
    void part3();
    void part4();
    /// The last step: the first level.
    void part5();

    /// Confirm, a click or a tap: the next step now (the next page, or the way out).
    void Skip();

    void onFirstFrame() override;

  private:
    void step(int i);
    comic_pages::Steps steps_;
};
