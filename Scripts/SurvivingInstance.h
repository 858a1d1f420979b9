// The one component of a kind that the first scene brings and every later scene shares: the
// first one created becomes the instance and its object survives scene loads; a copy that a
// later scene brings removes its own object, so the surviving one goes on serving.
#pragma once

#include "engine/core/object.h"
#include "engine/core/runtime.h"

template <class T>
class SurvivingInstance {
  public:
    /// The surviving component, or null before the first one is created.
    T* get() const { return instance_; }

    /// Makes `self` the instance, unless a living one exists already: then `self`'s object is
    /// destroyed and false returned.
    bool claim(T& self) {
        if (instance_ && instance_ != &self && !instance_->destroyed()) {
            self.runtime().destroy(&self.gameObject());
            return false;
        }
        instance_ = &self;
        self.runtime().dontDestroyOnLoad(&self.gameObject());
        return true;
    }

    /// Forgets `self` if it is the instance: only the end of the game takes the surviving one,
    /// and the instance must not dangle then.
    void release(const T& self) {
        if (instance_ == &self) instance_ = nullptr;
    }

  private:
    T* instance_ = nullptr;
};
