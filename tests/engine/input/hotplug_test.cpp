// A controller plugged in during play: SDL's connection event opens it at once, its first press
// already drives the actions, and unplugging it releases what it held. A virtual controller
// stands in for the device, so the whole path runs through SDL's own event queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

/// The game controller subsystem of SDL for the length of a test.
struct ControllerSubsystem {
    ControllerSubsystem() { ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~ControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    bool ok = false;
};

TEST(ControllerHotPlug, APadConnectedDuringPlayWorksAtOnceAndLetsGoWhenUnplugged) {
    ControllerSubsystem sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing_support::TestRuntime t{RESOLUTE_SOURCE_DIR "/content"};
    auto& input = t.rt.addService(std::make_unique<InputSystem>(t.rt));
    std::string error;
    ASSERT_TRUE(input.loadBindings("input/bindings.json", error)) << error;
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handleEvent(e);
        t.frames(1);
    };
    pump();
    ASSERT_EQ(input.controllerCount(), 0);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();  // the connection event
    ASSERT_EQ(input.controllerCount(), 1);

    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    pump();
    EXPECT_TRUE(input.isPressed("Jump"));

    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(input.controllerCount(), 0);
    EXPECT_FALSE(input.isPressed("Jump"));
}

}  // namespace
}  // namespace engine
