/*
 * Gives derived elements their shared life cycle: find the parts, report what is absent, then
 * listen to the ratio. onCreated calls the virtual FindParts before deciding whether to subscribe,
 * so a derived handler runs only with its required parts found. The handlers then use SetOwnSprite
 * for the new look and StartFade for the old one, both reading the table through spriteFor.
 */
#include "Items/RatioElement.h"

#include <algorithm>

#include "ElementCrossFade.h"
#include "Player/Player.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/sprite_renderer.h"

void RatioElement::onCreated() {
    spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (!spriteRenderer) Missing("a SpriteRenderer on its own object (its look)");
    transitionShower = gameObject().findChild(kGhostName);
    if (!transitionShower)
        Missing(std::string("the ghost child \"") + kGhostName +
                "\" (shows the old look in a fade)");
    else if (!transitionShower->getComponent<engine::SpriteRenderer>())
        Missing(std::string("a SpriteRenderer on its ghost \"") + kGhostName + "\"");
    FindParts();
    if (!missing_.empty()) {
        std::string list = missing_.front();
        // Joins the parts as a phrase: for three, index 1 gets a comma and index 2, the last, gets
        // " and ", giving "a, b and c". Two parts give "a and b".
        for (std::size_t i = 1; i < missing_.size(); ++i)
            list += (i + 1 == missing_.size() ? " and " : ", ") + missing_[i];
        ReportOnce(kindName() + " \"" + gameObject().path() + "\" needs " + list +
                   "; it does nothing in this level");
    }
    // An inert element never subscribes, which lets the ratio handlers use their parts without
    // testing IsInert.
    if (inert_) return;
    subscription_ = GameData::Instance().ResolutionRatioChangedEvent.subscribe(
        [this](void*, const ResolutionRatioChangedEventArgs& args) {
            OnResolutionRatioChanged(args);
        });
}

void RatioElement::onDestroyed() {
    // The subscribed lambda holds this, so it must go before the element does. An id of 0 means
    // there was no subscription, as in an inert element.
    if (subscription_) GameData::Instance().ResolutionRatioChangedEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

void RatioElement::Missing(const std::string& what) {
    missing_.push_back(what);
    inert_ = true;
}

std::string RatioElement::kindName() const {
    return type() ? type()->name : std::string("element");
}

void RatioElement::ReportOnce(const std::string& message) {
    // The whole text is the key, so the same ratio absent from two tables of an element gives two
    // messages.
    if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
    reported_.push_back(message);
    engine::log::error(message);
}

Player* RatioElement::FindPlayer() {
    Player* player = runtime().findObjectOfType<Player>();
    if (!player) Missing("a Player in the scene");
    return player;
}

std::shared_ptr<engine::Sprite> RatioElement::spriteFor(TableRef table, int ratio) {
    auto it = table.table->find(ratio);
    // An entry that exists but holds no sprite is returned as it is, with no report.
    if (it != table.table->end()) return it->second;
    ReportOnce(kindName() + " \"" + gameObject().path() + "\": its table \"" + table.name +
               "\" has no entry for ratio " + std::to_string(ratio) + "; it shows nothing there");
    return nullptr;
}

void RatioElement::SetOwnSprite(TableRef table, int ratio) {
    if (ratio == 0 || !spriteRenderer) return;
    spriteRenderer->setSprite(spriteFor(table, ratio));
}

void RatioElement::StartFade(TableRef table, int cur, int prev) {
    if (cur == prev) return;
    // Must come before the new task starts; otherwise two fades would work on the same pair of
    // objects, and stopping afterwards would end the new one as well.
    stopAllTasks();
    auto* ghost = transitionShower->getComponent<engine::SpriteRenderer>();
    ghost->setSprite(spriteFor(table, prev));
    startTask(TransitionAnim(transitionShower, &gameObject()));
}

engine::Task RatioElement::TransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj) {
    return ElementCrossFade::Play(fromObj, toObj);
}
