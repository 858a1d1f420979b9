// The base of the player's states. A state is made once with the controller, the machine, the
// tuning record and the animator bool that is true exactly while it is current, and then
// entered and left any number of times.
//
// Subclasses override the hooks and call the base version first. A LogicUpdate that calls its
// base first checks hasExited right after and returns at once if the base has changed the
// state: a state that was left during a call does nothing more in it.
#pragma once

#include <string>

class PlayerData;
class PlayerMoveController;
class PlayerStateMachine;

class PlayerState {
  public:
    PlayerState(PlayerMoveController& player, PlayerStateMachine& stateMachine,
                const PlayerData& playerData, std::string animBoolName);
    virtual ~PlayerState() = default;
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    /// Reads the world, turns the animator bool on, stamps the entry time, clears the flags.
    virtual void Enter();
    /// Marks the state as left and turns its animator bool off.
    virtual void Exit();
    /// Every frame while current and movement is enabled: decides transitions.
    virtual void LogicUpdate();
    /// Every physics step while current and movement is enabled: reads the world, writes velocity.
    virtual void PhysicsUpdate();
    /// Reads the world (the ground test and the like).
    virtual void Dochecks();
    /// Reached from an event placed in the current animation clip.
    virtual void AnimationTrigger();
    /// Reached from the event at the end of an animation clip.
    virtual void AnimationFinishedTrigger();

    /// The class name, as the trace reports the state entered.
    virtual const char* Name() const = 0;

    /// True from the moment the state is left until it is entered again.
    bool HasExited() const { return hasExited; }
    /// Game time in seconds at which the state was last entered.
    float StartTime() const { return startTime; }

  protected:
    /// The scaled game time now, in the single precision the states compare in.
    float now() const;

    PlayerMoveController* player;
    PlayerStateMachine* stateMachine;
    const PlayerData* playerData;
    bool isAnimationFinished = false;
    bool hasExited = true;  // not current until first entered
    float startTime = 0;
    std::string animBoolName;
};
