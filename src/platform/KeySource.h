#pragma once
// Where the console's keys come from: the keyboard of a real terminal, the
// bytes of redirected standard input, or a test's script.

#include "platform/Key.h"

namespace question {

class KeySource {
public:
    virtual ~KeySource() = default;

    // Waits for the next key and takes it. The real terminal is brought up to
    // date with the display before the wait begins.
    virtual Key waitKey() = 0;

    // True when a key can be taken without waiting.
    virtual bool keyWaiting() = 0;

    // Drops every key typed ahead.
    virtual void discardTypeAhead() = 0;
};

}  // namespace question
