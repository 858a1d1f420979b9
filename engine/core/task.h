// Timed tasks: step-wise routines written as C++20 coroutines. A task suspends with
//   co_await NextFrame{};        resumes in the task phase of the next frame
//   co_await WaitSeconds{s};     resumes on the first frame at which s seconds of scaled time
//                                have passed (a time scale of 0 holds it)
//   co_await EndOfFrame{};       resumes at the end of the current frame, after drawing
//   co_await WaitUntil{flag};    resumes in the task phase once *flag is true
//   co_await DelayMs{n};         resumes once n milliseconds of unscaled time have passed
// The first step runs inside the call that starts the task. A task owned by a component is
// stopped (its frame destroyed) when the owner stops its tasks, is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
class TaskScheduler;

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, EndOfFrame, Flag, UnscaledSeconds };

/// A coroutine's return object; hand it to Component::startTask or TaskScheduler::start.
class Task {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;           // scaled or unscaled time, per wait
        std::int64_t resumeFrame = 0;  // first frame that may resume a NextFrame wait
        std::shared_ptr<const bool> flag;
        TaskScheduler* scheduler = nullptr;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }
    /// True if this object holds a coroutine.
    bool valid() const { return handle_ != nullptr; }

  private:
    Handle handle_ = nullptr;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    // Declared, so the awaiter is no aggregate: g++ 12 destroys an aggregate awaiter made in a
    // co_await expression twice, which drops the flag's count once too often.
    explicit WaitUntil(std::shared_ptr<const bool> f) : flag(std::move(f)) {}
    std::shared_ptr<const bool> flag;
    bool await_ready() const noexcept { return flag && *flag; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct DelayMs {
    int milliseconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

/// Identifies a started task so it can be stopped; stale ids are ignored.
using TaskId = std::uint64_t;

class Time;

/// Runs the tasks of one runtime; the main loop drives it.
class TaskScheduler {
  public:
    explicit TaskScheduler(const Time& time);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Starts a task owned by a component (null for an ownerless task); runs its first step now.
    TaskId start(Component* owner, Task task);
    /// Stops one task; a task may stop itself only by returning.
    void stop(TaskId id);
    /// Stops every task of that owner.
    void stopAll(const Component* owner);
    /// Number of tasks running for that owner (null: ownerless ones).
    int countFor(const Component* owner) const;
    /// Number of tasks running in total.
    int count() const;

    /// Resumes the tasks whose frame, time or flag wait is over (the task phase of a frame).
    void resumeDue();
    /// Resumes the tasks waiting for the end of the frame.
    void resumeEndOfFrame();

    /// The clock the waits are measured on.
    const Time& time() const { return time_; }

  private:
    struct Entry {
        TaskId id;
        Component* owner;
        Task::Handle handle;
        bool cancelled = false;  // stopped while its step was running
    };
    void resumeEntry(std::size_t index);
    void compact();
    void end(Entry& e);
    bool due(const Task::promise_type& p) const;

    const Time& time_;
    std::vector<Entry> entries_;
    TaskId lastId_ = 0;
    int walking_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine
