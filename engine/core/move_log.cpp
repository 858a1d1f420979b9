/*
 * Keeps the list and each object's index in it in step, so listing, testing and removal take
 * constant time: entry i's transform holds i in this log's slot.
 */
#include "engine/core/move_log.h"

#include "engine/core/object.h"

namespace engine {

void MoveLog::clear() {
    for (GameObject* o : moved_) o->transform.moveIndex_[slot_] = Transform::kNotListed;
    moved_.clear();
}

void MoveLog::list(GameObject& object) {
    std::int32_t& index = object.transform.moveIndex_[slot_];
    if (index != Transform::kNotListed) return;
    index = static_cast<std::int32_t>(moved_.size());
    moved_.push_back(&object);
}

void MoveLog::unlist(GameObject& object) {
    std::int32_t& index = object.transform.moveIndex_[slot_];
    if (index == Transform::kNotListed) return;
    // The last entry takes the leaving one's place: no search, no shifting.
    GameObject* last = moved_.back();
    moved_[static_cast<std::size_t>(index)] = last;
    last->transform.moveIndex_[slot_] = index;
    moved_.pop_back();
    // Must come last: when the object is itself the last entry, the line moving `last` has just
    // written its old index back.
    index = Transform::kNotListed;
}

}  // namespace engine
