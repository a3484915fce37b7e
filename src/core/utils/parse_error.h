#pragma once

#include <stdexcept>
#include <string>

// A decoded value that a record reader cannot accept: a wrong kind of value, a required key missing.
// Records throw it from fromJson; the calling state object or page catches it.
class ParseError : public std::runtime_error {
public:
    explicit ParseError(const std::string &what)
        : std::runtime_error(what) {}
};
