// The common part of the light intensity transitions: a table of evenly spaced intensities
// between a minimum and a maximum, stepped one value per fixed time step, once or in a loop
// (from the start value again each time, or back and forth like a pendulum). The variants say
// which light the values go to. A bare CommonLightTransition has no light and stays inert.
//
// The scene starts and stops a transition through StartTransition and StopTransition. Stopping
// and starting again goes on from where it stopped (table position and direction are kept);
// a finished one-shot transition never runs again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/task.h"

namespace Tools {

class CommonLightTransition : public engine::Component {
  public:
    /// Where the transition starts.
    enum class BeginValueType { Min = 0, Max = 1 };
    /// How a looping transition goes on after reaching the other end.
    enum class LoopMode { BeginToEnd = 0, Pendulum = 1 };

    // Editor-set parameters; a transition initialises only when they meet their conditions.
    float IntensityStepValue = 0.1f;
    float IntensityMinValue = 1;
    float IntensityMaxValue = 2;
    float TransitionTimeSpan = 0.05f;
    bool Loop = true;
    LoopMode TheLoopMode = LoopMode::BeginToEnd;
    BeginValueType TransitionBeginValueType = BeginValueType::Min;

    /// Initialisation succeeded (light present, parameters valid).
    bool isInit = false;
    /// No transition task is running, so StartTransition may start one.
    bool endTransition = false;
    /// The intensity table.
    std::vector<float> changedValues;

    /// Starts (or resumes) the transition when initialised and not running.
    void StartTransition();
    /// Stops a running transition, keeping its place for the next start.
    void StopTransition();

    void onFirstFrame() override;

    /// Registers the editor fields and the two operations on a concrete variant's type.
    template <class C>
    static void describeCommon(engine::TypeBuilder<C>& t);

  protected:
    /// Direction of the looped walk: towards higher table indices when set.
    bool toMax = false;
    /// The one-shot walk is finished, or not in use because the transition loops.
    bool lockUnLoopTransition = false;
    /// The table index applied by the next step.
    int index = 0;

    bool _isInit() const { return isInit; }
    const std::vector<float>& _changedValues() const { return changedValues; }
    BeginValueType _transitionBeginValueType() const { return TransitionBeginValueType; }
    bool _loop() const { return Loop; }
    LoopMode _loopMode() const { return TheLoopMode; }
    float _intensityMinValue() const { return IntensityMinValue; }
    float _intensityMaxValue() const { return IntensityMaxValue; }

    /// Finds the light; false when there is none (the transition then stays inert).
    virtual bool InitComponents() { return false; }
    /// Writes the start value to the light and sets the index and direction for it.
    virtual void TransitionTypeDeal() {}
    /// One step of a one-shot transition.
    virtual void UnLoopLightTransition() {}
    /// One step of a looping transition.
    virtual void LoopLightTransition() {}
    /// Reports a missing light.
    virtual void ComponentLog() {}

    // The shared rules of the three steps, applied to the variant's light intensity.
    void DealBeginValue(float& intensity);
    void StepUnLoop(float& intensity);
    void StepLoop(float& intensity);

  private:
    bool InitParameters();
    engine::Task LoopTransition();
    engine::Task UnLoopTransition();

    engine::TaskId running_ = 0;
    bool loops_ = false;  // which task initialisation chose, for the component's life
};

}  // namespace Tools

namespace engine {

/// The two enumerations are written in data by name ("Min", "Pendulum") or by number.
template <>
struct FieldCodec<Tools::CommonLightTransition::BeginValueType> {
    static const char* name() { return "begin value type (Min or Max)"; }
    static bool read(const Json& j, Tools::CommonLightTransition::BeginValueType& out,
                     FieldContext& ctx);
    static Json write(Tools::CommonLightTransition::BeginValueType v);
};
template <>
struct FieldCodec<Tools::CommonLightTransition::LoopMode> {
    static const char* name() { return "loop mode (BeginToEnd or Pendulum)"; }
    static bool read(const Json& j, Tools::CommonLightTransition::LoopMode& out, FieldContext& ctx);
    static Json write(Tools::CommonLightTransition::LoopMode v);
};

}  // namespace engine

namespace Tools {

template <class C>
void CommonLightTransition::describeCommon(engine::TypeBuilder<C>& t) {
    using B = CommonLightTransition;
    t.field("IntensityStepValue", static_cast<float C::*>(&B::IntensityStepValue),
            "光照强度变化平均值,默认值为0.1(值>0)");
    t.field("IntensityMinValue", static_cast<float C::*>(&B::IntensityMinValue),
            "光照强度最小值,默认值为1(值属于[0,IntensityMaxValue))");
    t.field("IntensityMaxValue", static_cast<float C::*>(&B::IntensityMaxValue),
            "光照强度最大值,默认值为2(值>IntensityMinValue)");
    t.field("TransitionTimeSpan", static_cast<float C::*>(&B::TransitionTimeSpan),
            "过渡时间间隔,默认值为0.05,单位s(值>0)");
    t.field("Loop", static_cast<bool C::*>(&B::Loop), "是否开启光照过渡循环,默认值为true");
    t.field("TheLoopMode", static_cast<LoopMode C::*>(&B::TheLoopMode),
            "光照过渡循环方式,需要勾选Loop该选项才有效,BeginToEnd是每次循环从光照过渡起始值开始,"
            "Pendulum是从光照过渡起始值至光照过渡最终值再过渡至光照过渡起始值(钟摆式过渡)");
    t.field("TransitionBeginValueType",
            static_cast<BeginValueType C::*>(&B::TransitionBeginValueType),
            "光照过渡起始值类型,Min代表起始值从IntensityMinValue开始,Max同理");
    t.op("StartTransition", static_cast<void (C::*)()>(&B::StartTransition));
    t.op("StopTransition", static_cast<void (C::*)()>(&B::StopTransition));
}

}  // namespace Tools
