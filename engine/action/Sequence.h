#pragma once

#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs its members one after the other; lasts as long as their durations added up. A member
// that ends early (a signalled SignalWait, or a group holding one) shortens the sequence: the
// next member starts at that end, with the rest of the step's time. Any count works, also one;
// null members are skipped (so `create(a, b, nullptr)` is fine too).
class Sequence : public ActionInterval {
public:
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        return createWithVector(std::vector<FiniteTimeAction*>{first, more...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    size_t getActionCount() const { return _actions.size(); }

private:
    Sequence() = default;
    ~Sequence() override;

    // The durations of the members as they stand now (an early end shortens one).
    void refreshDuration();

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    size_t _current = 0;
    bool _currentStarted = false;
    double _currentStart = 0;  // when the current member began, within the sequence
};

}  // namespace engine
