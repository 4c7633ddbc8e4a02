#pragma once
// Hands a web address to the system's browser or store app, unchanged.
#include <string>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

}  // namespace engine
