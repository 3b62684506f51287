#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace Tavrel {

// Calls from a worker thread to the GUI thread, queued in the order they are made and run by
// the GUI thread's own event loop, which never waits for the worker. Run and Ask hold the
// worker until the GUI thread has answered, or until Abandon says no answer will come.
class GuiRequests {
public:
    // gui lives on the GUI thread and outlives the worker; calls still queued when it goes are
    // dropped.
    explicit GuiRequests(QObject* gui);

    // Runs call there later; the worker goes on at once.
    void Tell(std::function<void()> call) const;
    // Runs call there and waits for it: false when abandoned before it ran to its end.
    bool Run(std::function<void()> call) const;
    // Runs call there and waits until it calls its done, which it may do later from the GUI
    // thread's event loop: false when abandoned before that.
    bool RunUntilDone(std::function<void(std::function<void()> done)> call) const;
    // call's answer, or fallback when abandoned.
    template <typename T> T Ask(std::function<T()> call, T fallback) const {
        auto answer = std::make_shared<std::optional<T>>();
        const bool answered = Run([answer, call = std::move(call)] { *answer = call(); });
        return answered && *answer ? std::move(**answer) : std::move(fallback);
    }

    // The answer call gives to its done later, or fallback when abandoned.
    template <typename T>
    T AskUntilDone(std::function<void(std::function<void(T)> answer)> call, T fallback) const {
        auto answer = std::make_shared<std::optional<T>>();
        const bool answered =
            RunUntilDone([answer, call = std::move(call)](std::function<void()> done) {
                call([answer, done = std::move(done)](T value) {
                    *answer = std::move(value);
                    done();
                });
            });
        return answered && *answer ? std::move(**answer) : std::move(fallback);
    }

    // From the GUI thread: every waiting and later Run returns false at once.
    void Abandon() const;

    // How many times a worker of this process waited for the GUI thread (Run and Ask).
    static quint64 Waits();

private:
    struct Shared;
    QObject* gui_;
    std::shared_ptr<Shared> shared_;
};

} // namespace Tavrel
