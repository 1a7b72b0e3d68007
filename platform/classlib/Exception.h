#pragma once
#include <stdexcept>
#include <string>

// The error classes of the class-library layer. Every error the program raises is an Exception;
// the application's event guard catches it and shows Message() in the error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A registry write was refused.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The system ran out of a resource (a timer, a window, a GDI object).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A stored layout or picture stream could not be read.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// Picture data that cannot be decoded, or a picture class that is not registered.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// An operation that is not allowed in the object's state (showing a visible form modally).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
