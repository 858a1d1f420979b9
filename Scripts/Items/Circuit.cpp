/*
 * Drives a gate's circuit lock from the ratio and draws the matching wire. Each ratio change picks
 * a table by the gate's key lock, swaps the tilemap, records the ratio, lets CheckConnect connect
 * or disconnect, and finally starts the cross-fade. CheckConnect is also an operation of its own
 * and works from the recorded ratio, so it can act without a ratio change. A missing gate makes
 * the circuit inert: the wires are hidden and no subscription is made.
 */
#include "Items/Circuit.h"

#include "Audio/SoundManager.h"
#include "CircuitCrossFade.h"
#include "Items/MechanicalGate.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/render/tilemap.h"

static engine::Registration<Circuit> circuitRegistration(
    "Circuit", "A wire that conducts at 1, 2 and 4 once its gate's key lock is released",
    [](auto& t) {
        t.field("disconnectedTilemaps", &Circuit::disconnectedTilemaps,
                "the wire's tilemap per ratio while the gate's key lock holds");
        t.field("connectedTilemaps", &Circuit::connectedTilemaps,
                "the wire's tilemap per ratio once the key lock is released");
        t.field("mechanicalGate", &Circuit::mechanicalGate, "the gate it drives");
        t.op("CheckConnect", &Circuit::CheckConnect);
    });

namespace {
// The coarsest ratios conduct: the broken wire blurs into one.
constexpr int kHighestConductingRatio = 4;

// Ids are kept instead of pointers, so a wire whose object is gone is looked up as null rather
// than through a dangling pointer.
std::map<int, std::uint64_t> idsOf(const TilemapTable& table) {
    std::map<int, std::uint64_t> out;
    for (const auto& [ratio, tilemap] : table)
        if (tilemap) out[ratio] = tilemap->gameObject().id();
    return out;
}
}  // namespace

void Circuit::onCreated() {
    disconnected_ = idsOf(disconnectedTilemaps);
    connected_ = idsOf(connectedTilemaps);
    hideAll();
    if (!mechanicalGate) {
        engine::log::error("Circuit \"" + gameObject().path() +
                           "\" needs its mechanicalGate (the gate it drives); it does nothing in "
                           "this level");
        inert_ = true;
        return;
    }
    subscription_ = GameData::Instance().ResolutionRatioChangedEvent.subscribe(
        [this](void*, const ResolutionRatioChangedEventArgs& args) {
            OnResolutionRatioChanged(args);
        });
}

void Circuit::onDestroyed() {
    if (subscription_) GameData::Instance().ResolutionRatioChangedEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

engine::GameObject* Circuit::entry(const Entries& entries, int ratio) const {
    auto it = entries.find(ratio);
    return it == entries.end() ? nullptr : runtime().objectById(it->second);
}

void Circuit::setShown(engine::GameObject* object, bool shown) {
    if (object) object->setActive(shown);
}

void Circuit::hideAll() {
    for (const auto& [ratio, id] : disconnected_) setShown(entry(disconnected_, ratio), false);
    for (const auto& [ratio, id] : connected_) setShown(entry(connected_, ratio), false);
}

void Circuit::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int p = args.PrevResolutionRatio;
    const int c = args.CurResolutionRatio;
    const Entries& inForce = mechanicalGate->lockedByKey ? disconnected_ : connected_;
    engine::GameObject* fromObj = entry(inForce, p);
    engine::GameObject* toObj = entry(inForce, c);
    if (!fromObj || !toObj) return;  // a ratio without a wire leaves the circuit as it is
    // Hiding comes first: on a first look both ratios are equal, so both pointers name the same
    // object, and the reverse order would leave it hidden.
    setShown(fromObj, false);
    setShown(toObj, true);
    // Set before CheckConnect, which decides by it; a ratio without a wire returned above and
    // leaves the old value in force.
    currentResolutionRatio = c;
    CheckConnect();
    PlayTransitionAnim(c, p, fromObj, toObj);
}

void Circuit::CheckConnect() {
    if (inert_) return;
    if (currentResolutionRatio <= kHighestConductingRatio) {
        // hasConnect keeps the sound and the unlocking to one time per connection: going 4, 2, 1
        // connects at 4 only.
        if (!mechanicalGate->lockedByKey && !hasConnect) Connect();
    } else if (!mechanicalGate->lockedByKey) {
        Disconnect();
    }
}

void Circuit::Connect() {
    hasConnect = true;
    engine::trace::event("circuit", {{"name", gameObject().name}, {"connected", true}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kConnectSound);
    const int ratio = GameData::Instance().GetResolutionRatio();
    setShown(entry(disconnected_, ratio), false);
    setShown(entry(connected_, ratio), true);
    mechanicalGate->UnlockByCircuit();
}

void Circuit::Disconnect() {
    // Called at every change among 8 and 16; only a real disconnection is worth a trace line.
    if (hasConnect)
        engine::trace::event("circuit", {{"name", gameObject().name}, {"connected", false}});
    hasConnect = false;
    const int ratio = GameData::Instance().GetResolutionRatio();
    // The connected wire stays visible although the circuit is off, because that table stands for
    // a released key lock, not for current flowing.
    setShown(entry(connected_, ratio), true);
    setShown(entry(disconnected_, ratio), false);
    mechanicalGate->LockByCircuit();
}

void Circuit::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio,
                                 engine::GameObject* fromObj, engine::GameObject* toObj) {
    // On a first look the caller has already shown the wire, so there is nothing to fade.
    if (curResolutionRatio == prevResolutionRatio) return;
    stopAllTasks();
    // Clears both tables, since a stopped fade may have left a third wire on.
    hideAll();
    setShown(fromObj, true);
    setShown(toObj, true);
    startTask(PlayTransitionAnim(fromObj, toObj));
}

engine::Task Circuit::PlayTransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj) {
    return CircuitCrossFade::Play(fromObj, toObj);
}
