// Holds the player's current state and is the only way to change it: the old state's Exit,
// then the new state's Enter, inside the call.
#pragma once

class PlayerState;

class PlayerStateMachine {
  public:
    /// The state being updated (null until Initialize).
    PlayerState* CurrentState() const { return currentState; }

    /// Makes the starting state current and enters it.
    void Initialize(PlayerState* startingState);
    /// Leaves the current state and enters the new one. Changing to the current state runs
    /// its Exit and then its Enter: there is no guard on purpose.
    void ChangeState(PlayerState* newState);

  private:
    void entered(PlayerState* state);

    PlayerState* currentState = nullptr;
};
