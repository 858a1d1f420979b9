// Tables of evenly spaced floats for the light transitions.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace Tools {

class NumberRange {
  public:
    /// The values p_start, p_start + p_step, ... (each made by adding p_step to the previous
    /// one in single precision) while they are not above p_end; with ContainsEnd p_end is
    /// appended as well, even when the last value already equals it.
    static std::vector<float> FloatRange(float p_start, float p_end, float p_step,
                                         bool ContainsEnd = false);

  private:
    // The values of FloatRange before the end is appended, computed as they are walked.
    class FloatSequence {
      public:
        class iterator {
          public:
            using iterator_category = std::input_iterator_tag;
            using value_type = float;
            using difference_type = std::ptrdiff_t;
            using pointer = const float*;
            using reference = const float&;

            iterator() = default;
            iterator(float value, float end, float step, bool done)
                : value_(value), end_(end), step_(step), done_(done || !(value <= end)) {}
            const float& operator*() const { return value_; }
            iterator& operator++() {
                const float next = value_ + step_;
                // A step that does not raise the value (zero, negative, or lost to rounding)
                // would never pass the end: such a walk stops after the value it already gave.
                done_ = !(next > value_) || !(next <= end_);
                value_ = next;
                return *this;
            }
            void operator++(int) { ++*this; }
            bool operator==(const iterator& o) const {
                return done_ == o.done_ && (done_ || value_ == o.value_);
            }

          private:
            float value_ = 0, end_ = 0, step_ = 0;
            bool done_ = true;
        };
        FloatSequence(float start, float end, float step) : start_(start), end_(end), step_(step) {}
        iterator begin() const { return iterator(start_, end_, step_, false); }
        iterator end() const { return iterator(); }

      private:
        float start_, end_, step_;
    };

    static FloatSequence DoFloatRange(float p_start, float p_end, float p_step);
};

}  // namespace Tools
