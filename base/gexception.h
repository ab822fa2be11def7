#pragma once
// The text exception: a broken internal rule, named by class and method
// ("object already queued in gqueueObject::queue()").
#include <stdexcept>
#include <string>

class gtextException : public std::runtime_error {
public:
    explicit gtextException(const char* text) : std::runtime_error(text) {}
    explicit gtextException(const std::string& text) : std::runtime_error(text) {}
};
