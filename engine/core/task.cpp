/*
 * Suspends coroutine tasks and resumes them on the frame clock. Each co_await writes its wait kind
 * and any deadline or flag into the coroutine's promise; resumeDue later checks frame, time and
 * flag waits against it, and resumeEndOfFrame picks up the end-of-frame ones. From start on the
 * scheduler owns the coroutine frame and destroys it once the task finishes or is stopped. Entries
 * are erased only in compact, and only while walking_ is 0, so indices stay valid during a walk or
 * a running step.
 */
#include "engine/core/task.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// A wait of a whole number of frames in seconds must not miss its frame by a rounding error.
constexpr double kWaitEpsilon = 1e-7;
}  // namespace

// Runs while the escaped exception is being handled, so the rethrow only recovers its type for the
// log. Returning normally takes the coroutine to its final suspend, where resumeEntry destroys it
// like a finished task.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("a timed task stopped on an exception: ") + e.what());
    } catch (...) {
        log::error("a timed task stopped on an unknown exception");
    }
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}
Task::~Task() {
    if (handle_) handle_.destroy();
}

void NextFrame::await_suspend(Task::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.resumeFrame = p.scheduler->time().frameCount() + 1;
}
void WaitSeconds::await_suspend(Task::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    // With time() at 2.0, a wait of 0.5 seconds is due from 2.4999999.
    p.resumeAt = p.scheduler->time().time() + static_cast<double>(seconds) - kWaitEpsilon;
    // Even a wait of 0 seconds lasts until the next frame.
    p.resumeFrame = p.scheduler->time().frameCount() + 1;
}
void EndOfFrame::await_suspend(Task::Handle h) const {
    h.promise().wait = WaitKind::EndOfFrame;
}
void WaitUntil::await_suspend(Task::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Flag;
    p.flag = flag;
}
void DelayMs::await_suspend(Task::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::UnscaledSeconds;
    p.resumeAt = p.scheduler->time().unscaledTime() + milliseconds / 1000.0 - kWaitEpsilon;
    p.resumeFrame = p.scheduler->time().frameCount() + 1;
}

TaskScheduler::TaskScheduler(const Time& time) : time_(time) {
    entries_.reserve(64);
}

TaskScheduler::~TaskScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

TaskId TaskScheduler::start(Component* owner, Task task) {
    // 0 is never a started task's id, since ids count up from 1.
    if (!task.valid()) return 0;
    Task::Handle h = task.release();
    // Must be set before the first step, because the awaiters read the clock through it.
    h.promise().scheduler = this;
    TaskId id = ++lastId_;
    entries_.push_back({id, owner, h, false});
    resumeEntry(entries_.size() - 1);
    return id;
}

// Works on copies of the handle and id, since a step that starts other tasks can reallocate
// entries_.
void TaskScheduler::resumeEntry(std::size_t index) {
    Task::Handle h = entries_[index].handle;
    TaskId id = entries_[index].id;
    // None marks the step as running, which end relies on; the next co_await overwrites it.
    h.promise().wait = WaitKind::None;
    ++walking_;
    h.resume();
    --walking_;
    // The vector may have grown during the step: find the entry again by id.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e.id == id; });
    if (it == entries_.end()) return;
    if (it->handle && (it->handle.done() || it->cancelled)) {
        it->handle.destroy();
        it->handle = nullptr;
        needsCompact_ = true;
    }
    if (walking_ == 0) compact();
}

void TaskScheduler::stop(TaskId id) {
    for (auto& e : entries_)
        if (e.id == id && e.handle) end(e);
    if (walking_ == 0) compact();
}

void TaskScheduler::stopAll(const Component* owner) {
    // A null owner would otherwise match the ownerless tasks.
    if (!owner) return;
    // Compaction waits for the end of the walk: it would shift the entries under the loop and
    // skip the task after each one stopped (an object torn down with two fades running would
    // keep one, stepping on freed objects).
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].owner == owner && entries_[i].handle) end(entries_[i]);
    if (walking_ == 0) compact();
}

void TaskScheduler::end(Entry& e) {
    // A running step cannot destroy its own frame; it ends when it next suspends.
    if (e.handle.promise().wait == WaitKind::None && walking_ > 0) {
        e.cancelled = true;
        // Detaches the entry, so a later stopAll for the same owner passes over it.
        e.owner = nullptr;
    } else {
        Task::Handle h = e.handle;
        // Cleared before the destroy, so destructors of the coroutine's locals that call the
        // scheduler find this task already stopped.
        e.handle = nullptr;
        h.destroy();
    }
    needsCompact_ = true;
}

int TaskScheduler::countFor(const Component* owner) const {
    int n = 0;
    for (auto& e : entries_) n += e.handle && !e.cancelled && e.owner == owner;
    return n;
}
int TaskScheduler::count() const {
    int n = 0;
    for (auto& e : entries_) n += e.handle && !e.cancelled;
    return n;
}

bool TaskScheduler::due(const Task::promise_type& p) const {
    switch (p.wait) {
        case WaitKind::NextFrame:
            return time_.frameCount() >= p.resumeFrame;
        case WaitKind::Seconds:
            return time_.frameCount() >= p.resumeFrame && time_.time() >= p.resumeAt;
        case WaitKind::UnscaledSeconds:
            return time_.frameCount() >= p.resumeFrame && time_.unscaledTime() >= p.resumeAt;
        case WaitKind::Flag:
            return p.flag && *p.flag;
        default:
            return false;
    }
}

void TaskScheduler::resumeDue() {
    // Only the tasks present when the phase began are considered; new ones wait their turn.
    const TaskId lastAtStart = lastId_;
    // Held over the whole loop, so the compact call inside resumeEntry does nothing and index i
    // keeps its meaning.
    ++walking_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id > lastAtStart || !entries_[i].handle || entries_[i].cancelled) continue;
        if (!due(entries_[i].handle.promise())) continue;
        resumeEntry(i);
    }
    --walking_;
    compact();
}

void TaskScheduler::resumeEndOfFrame() {
    const TaskId lastAtStart = lastId_;
    ++walking_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id > lastAtStart || !entries_[i].handle || entries_[i].cancelled) continue;
        // A task that awaits EndOfFrame again in its step is already behind the index, so it runs
        // once per call.
        if (entries_[i].handle.promise().wait != WaitKind::EndOfFrame) continue;
        resumeEntry(i);
    }
    --walking_;
    compact();
}

void TaskScheduler::compact() {
    if (!needsCompact_ || walking_ > 0) return;
    for (auto& e : entries_) {
        if (e.handle && e.cancelled) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    needsCompact_ = false;
}

}  // namespace engine
