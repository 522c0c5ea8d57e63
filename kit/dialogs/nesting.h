// The test doubles that stand in for a modal interaction (message boxes,
// dialogs, file dialogs, popup menus) nest: while one lives it answers, the
// innermost one first, and the one under it answers again when it ends,
// also when doubles end out of order. This base keeps that chain once for
// all of them.
#pragma once

namespace kit {

template <typename Double>
class Nested {
public:
    // The innermost living double of this kind; null when none lives. The
    // chain holds the bases, each made a Double only here, once whole (a
    // double may have other bases, made before this one).
    static Double* innermost() { return static_cast<Double*>(top()); }

protected:
    Nested() : outer_(top()) { top() = this; }
    ~Nested() {
        if (top() == this) {
            top() = outer_;
            return;
        }
        // Ended out of order: take it out of the chain where it sits.
        for (Nested* d = top(); d; d = d->outer_) {
            if (d->outer_ == this) {
                d->outer_ = outer_;
                return;
            }
        }
    }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    static Nested*& top() {
        static Nested* innermostDouble = nullptr;
        return innermostDouble;
    }
    Nested* outer_;
};

}  // namespace kit
