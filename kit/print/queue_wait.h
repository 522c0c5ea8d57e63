// The wait of a request to the print system. A scheduler far away, busy or
// restarting takes its time to answer, and one that hangs accepts a request
// and never answers it: the print system's side of the kit waits through a
// QueueWait, which keeps the window system going meanwhile (the windows
// repaint, the clipboard is served, a status box's Cancel is heard) and ends
// the wait once the print system has not been heard from for the answer
// limit, or once the user gave the job up.
//
// A print job makes one for each of its requests (asking the queue before
// the first page, handing the document over); a request made outside a job
// waits through one of its own. Waits nest; the innermost is the one in use.
//
// A job's wait runs inside the status box's modal loop and hears the user
// (its Cancel). The listing of the queues waits where no input belongs: a
// dialog lists them while it is made, before its loop exists, and a key
// handled there would run its command (another dialog, Exit) inside the
// half-made one. Its wait (ListingWait) keeps the windows drawn and leaves
// the user's input waiting for the dialog's loop.
#pragma once

#include "kit/system/clock.h"

namespace kit {

class QueueWait {
public:
    // How long the print system may keep a request without a word, in
    // milliseconds: a user hears why well before twenty seconds are up.
    static constexpr Millis answerLimitMs = 15000;
    // How long a listing of the queues may wait (see ListingWait).
    static constexpr Millis listingLimitMs = 3000;

    // What the wait does with the user's input: handles it (a status box's
    // Cancel is heard), or leaves it waiting for the next loop that takes
    // input.
    enum class Input { heard, held };

    // A wait whose limit is `limitMs` (0: the limit in use), never more
    // than the limit in use. A wait inside one that the user gave up is
    // given up too.
    explicit QueueWait(Millis limitMs = 0, Input input = Input::heard);
    ~QueueWait();
    QueueWait(const QueueWait&) = delete;
    QueueWait& operator=(const QueueWait&) = delete;

    // The wait in use; null outside one.
    static QueueWait* current();
    // Calls request(wait) with the wait in use, or outside one with a wait
    // of its own, and returns what it returns.
    template <class Request>
    static auto within(Request request) {
        if (QueueWait* wait = current()) return request(*wait);
        QueueWait own;
        return request(own);
    }

    // Called again and again by the print system's side while it waits for
    // an answer, a few times a second: handles the window system's waiting
    // events (the user's input only in a wait that hears it), then answers
    // whether to go on waiting: false once the limit has passed since the
    // print system was last heard from, or once the user gave the job up
    // (and from then on).
    bool keepWaiting();
    // The print system was heard from (it answered, it took a part of the
    // document): the limit counts from now.
    void heard();
    // The user gave the job up: the wait ends at its next step.
    void giveUp() { gaveUp_ = true; }

    bool gaveUp() const { return gaveUp_; }
    // Ended by the limit.
    bool timedOut() const { return timedOut_; }

    // The limit in use: answerLimitMs unless a test set a shorter one.
    static Millis limitMs();
    // For tests that wait on real sockets: another limit (0 restores the
    // answer limit).
    static void setLimitForTesting(Millis ms);

private:
    QueueWait* outer_;
    Millis limit_;
    Millis since_;
    Input input_;
    bool gaveUp_ = false;
    bool timedOut_ = false;
};

// The wait of one listing of the queues: short, and holding the user's
// input. The Print dialog and Print Setup list the queues as they open, so
// the user waits on it with nothing on the screen yet: a scheduler on this
// machine lists its queues in milliseconds and one across a network well
// within a second, and past three seconds a dialog that does not come
// looks broken. A scheduler that has not answered by then leaves the
// current queue shown as not available.
class ListingWait : public QueueWait {
public:
    ListingWait() : QueueWait(listingLimitMs, Input::held) {}
};

}  // namespace kit
