#include "Platform/Foundation/Console.h"

#include <cstdio>

namespace platform::foundation {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ConsoleCapture*& innermostCapture() {
    static ConsoleCapture* capture = nullptr;
    return capture;
}

}  // namespace

void Console::print(std::string_view line) {
    std::lock_guard lock(sinkMutex());
    if (ConsoleCapture* capture = innermostCapture()) {
        capture->append(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard lock(sinkMutex());
    previous_ = innermostCapture();
    innermostCapture() = this;
}

ConsoleCapture::~ConsoleCapture() {
    std::lock_guard lock(sinkMutex());
    // Usually the innermost; otherwise unlink it from the middle of the chain.
    for (ConsoleCapture** link = &innermostCapture(); *link != nullptr; link = &(*link)->previous_) {
        if (*link == this) {
            *link = previous_;
            break;
        }
    }
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ConsoleCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void ConsoleCapture::append(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

}  // namespace platform::foundation
