// Runs a clean-up on every way out of a scope, also when an exception leaves it.
// Needs no Qt module, so the lowest layers can use it.
#pragma once

#include <functional>
#include <utility>

namespace orv {

class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> action) : FAction(std::move(action)) {}
    ~TScopeExit()
    {
        if (FAction)
            FAction();
    }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;
    // The way out went well: nothing is undone.
    void Dismiss() { FAction = nullptr; }

private:
    std::function<void()> FAction;
};

} // namespace orv
