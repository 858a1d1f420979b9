/*
 * Collects a lazily computed walk of floats into a vector.
 */
#include "Light/NumberRange.h"

namespace Tools {

NumberRange::FloatSequence NumberRange::DoFloatRange(float p_start, float p_end, float p_step) {
    return FloatSequence(p_start, p_end, p_step);
}

std::vector<float> NumberRange::FloatRange(float p_start, float p_end, float p_step,
                                           bool ContainsEnd) {
    std::vector<float> values;
    for (float v : DoFloatRange(p_start, p_end, p_step)) values.push_back(v);
    // From 1 to 2 by 0.5 the walk gives 1, 1.5, 2, and this adds a second 2.
    if (ContainsEnd) values.push_back(p_end);
    return values;
}

}  // namespace Tools
