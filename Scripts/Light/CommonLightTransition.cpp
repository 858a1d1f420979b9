#include "Light/CommonLightTransition.h"

#include "Light/NumberRange.h"
#include "engine/core/runtime.h"

namespace Tools {

static engine::Registration<CommonLightTransition> commonLightTransitionRegistration(
    "CommonLightTransition", "Base of the light intensity transitions (drives no light itself)",
    [](auto& t) { CommonLightTransition::describeCommon(t); });

void CommonLightTransition::onFirstFrame() {
    if (!InitComponents()) {
        isInit = false;
        return;
    }
    isInit = InitParameters();
}

bool CommonLightTransition::InitParameters() {
    // Written as negated comparisons so that a NaN from the data fails as well.
    if (!(IntensityStepValue > 0) || !(IntensityMinValue >= 0) || !(IntensityMaxValue > 0) ||
        !(IntensityMinValue < IntensityMaxValue) || !(TransitionTimeSpan > 0))
        return false;
    changedValues =
        NumberRange::FloatRange(IntensityMinValue, IntensityMaxValue, IntensityStepValue, true);
    TransitionTypeDeal();
    loops_ = Loop;
    if (Loop) lockUnLoopTransition = true;
    endTransition = true;
    return true;
}

void CommonLightTransition::StartTransition() {
    if (!isInit || !endTransition) return;
    running_ = startTask(loops_ ? LoopTransition() : UnLoopTransition());
    // Cleared after the start, as a finished one-shot leaves it: further starts wait for a stop.
    endTransition = false;
}

void CommonLightTransition::StopTransition() {
    if (!isInit || endTransition) return;
    stopTask(running_);
    endTransition = true;
}

engine::Task CommonLightTransition::LoopTransition() {
    for (;;) {
        LoopLightTransition();
        co_await engine::WaitSeconds{TransitionTimeSpan};
    }
}

engine::Task CommonLightTransition::UnLoopTransition() {
    // A finished walk stays locked, so starting it again ends it at once.
    for (;;) {
        if (lockUnLoopTransition) {
            endTransition = true;
            co_return;
        }
        UnLoopLightTransition();
        co_await engine::WaitSeconds{TransitionTimeSpan};
    }
}

void CommonLightTransition::DealBeginValue(float& intensity) {
    if (TransitionBeginValueType == BeginValueType::Min) {
        intensity = IntensityMinValue;
        index = 0;
        toMax = true;
    } else {
        intensity = IntensityMaxValue;
        index = static_cast<int>(changedValues.size()) - 1;
        toMax = false;
    }
}

void CommonLightTransition::StepUnLoop(float& intensity) {
    if (!isInit || lockUnLoopTransition) return;
    const int size = static_cast<int>(changedValues.size());
    // An index outside the table (the begin type changed while running) counts as the end.
    const bool inside = index >= 0 && index < size;
    if (TransitionBeginValueType == BeginValueType::Min) {
        if (inside) {
            intensity = changedValues[index];
            ++index;
        } else {
            lockUnLoopTransition = true;
        }
    } else {
        if (inside) {
            intensity = changedValues[index];
            --index;
        } else {
            lockUnLoopTransition = true;
        }
    }
}

void CommonLightTransition::StepLoop(float& intensity) {
    if (!isInit || !Loop || changedValues.empty()) return;
    const int last = static_cast<int>(changedValues.size()) - 1;
    if (TheLoopMode == LoopMode::Pendulum) {
        // A pendulum stays inside the table; only a mode change while running can put the
        // index outside it, and then the walk goes on from the nearer end.
        if (index < 0) index = 0;
        if (index > last) index = last;
        if (index <= 0)
            toMax = true;
        else if (index >= last)
            toMax = false;
    } else if (index < 0 || index > last) {
        TransitionTypeDeal();
        if (index < 0 || index > last) return;  // a variant that did not reset the walk
    }
    intensity = changedValues[index];
    index += toMax ? 1 : -1;
}

}  // namespace Tools

namespace engine {

namespace {
template <class E>
bool readEnum(const Json& j, E& out, FieldContext& ctx, const char* first, const char* second) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == first) {
            out = static_cast<E>(0);
            return true;
        }
        if (s == second) {
            out = static_cast<E>(1);
            return true;
        }
    } else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) {
        out = static_cast<E>(j.get<int>());
        return true;
    }
    ctx.error =
        std::string("expected \"") + first + "\" or \"" + second + "\", got " + describeJson(j);
    return false;
}
}  // namespace

bool FieldCodec<Tools::CommonLightTransition::BeginValueType>::read(
    const Json& j, Tools::CommonLightTransition::BeginValueType& out, FieldContext& ctx) {
    return readEnum(j, out, ctx, "Min", "Max");
}
Json FieldCodec<Tools::CommonLightTransition::BeginValueType>::write(
    Tools::CommonLightTransition::BeginValueType v) {
    return v == Tools::CommonLightTransition::BeginValueType::Min ? "Min" : "Max";
}
bool FieldCodec<Tools::CommonLightTransition::LoopMode>::read(
    const Json& j, Tools::CommonLightTransition::LoopMode& out, FieldContext& ctx) {
    return readEnum(j, out, ctx, "BeginToEnd", "Pendulum");
}
Json FieldCodec<Tools::CommonLightTransition::LoopMode>::write(
    Tools::CommonLightTransition::LoopMode v) {
    return v == Tools::CommonLightTransition::LoopMode::BeginToEnd ? "BeginToEnd" : "Pendulum";
}

}  // namespace engine
