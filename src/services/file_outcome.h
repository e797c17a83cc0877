#pragma once

#include <coroutine>
#include <optional>
#include <utility>

// The outcome of one file's send: answered once, by its completed or error event, to the one
// task waiting for it. A later second answer changes nothing.
class FileOutcome {
public:
    FileOutcome() = default;
    FileOutcome(const FileOutcome &) = delete;
    FileOutcome &operator=(const FileOutcome &) = delete;

    // co_await outcome.sent(): true once the file is completed, false on its error.
    auto sent()
    {
        struct Awaiter {
            FileOutcome *outcome;
            bool await_ready() const noexcept { return outcome->_sent.has_value(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept
            {
                outcome->_waiting = waiting;
            }
            bool await_resume() const noexcept { return outcome->_sent.value_or(false); }
        };
        return Awaiter{this};
    }

    void answer(bool sent)
    {
        if (_sent) {
            return;
        }
        _sent = sent;
        if (const auto waiting = std::exchange(_waiting, nullptr)) {
            waiting.resume();
        }
    }

private:
    std::optional<bool> _sent;
    std::coroutine_handle<> _waiting;
};
