/*
 * Passes trace events to one process-wide sink and drops them while it is empty.
 */
#include "engine/core/trace.h"

#include <vector>

namespace engine::trace {

namespace {
Sink& sink() {
    // Built on first use, whatever the static initialisation order.
    static Sink s;
    return s;
}
}  // namespace

void setSink(Sink s) {
    sink() = std::move(s);
}
bool enabled() {
    return static_cast<bool>(sink());
}
void event(std::string_view ev, std::initializer_list<Field> fields) {
    if (!sink()) return;
    sink()(ev, std::span<const Field>(fields.begin(), fields.size()));
}

}  // namespace engine::trace
