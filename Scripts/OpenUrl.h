// A button that opens a web link in the system browser.
#pragma once

#include <string>

#include "engine/core/object.h"

class OpenUrl : public engine::Component {
  public:
    /// The link to open (http or https only; the platform refuses anything else).
    std::string url;

    /// Opens the link; an empty link does nothing.
    void Url();
};
