#include "Player/PlayerFSM/PlayerStateMachine.h"

#include "Player/PlayerFSM/PlayerState.h"
#include "engine/core/trace.h"

void PlayerStateMachine::Initialize(PlayerState* startingState) {
    currentState = startingState;
    entered(currentState);
    currentState->Enter();
}

void PlayerStateMachine::ChangeState(PlayerState* newState) {
    currentState->Exit();
    currentState = newState;
    entered(currentState);
    currentState->Enter();
}

void PlayerStateMachine::entered(PlayerState* state) {
    // Guarded so that the event's text is only built when someone records it.
    if (engine::trace::enabled()) engine::trace::event("state", {{"name", state->Name()}});
}
