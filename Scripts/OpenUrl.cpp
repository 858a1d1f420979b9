/*
 * Hands a button's link to the platform when its Url operation is called, and does nothing for an
 * empty link.
 */
#include "OpenUrl.h"

#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<OpenUrl> openUrlRegistration(
    "OpenUrl", "Opens a web link from a button", [](auto& t) {
        t.field("url", &OpenUrl::url, "the link to open (http or https)");
        t.op("Url", &OpenUrl::Url);
    });

void OpenUrl::Url() {
    if (url.empty()) return;
    runtime().application().openUrl(url);
}
