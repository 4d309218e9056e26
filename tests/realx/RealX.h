#pragma once
// What the tests on a real X server share: the fixture that checks the
// server is there, and the paces at which keys come.
#include "platform/ui/TestHooks.h"
#include "tests/support/XTestDrivers.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace realx {

// The tests' own message loops: message boxes and modal forms wait for
// keys and clicks as they do for a person.
class RealXLoops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run through tests/realx/with-x.sh";
        ASSERT_TRUE(plat::XTestAvailable());
    }
};

class RealX : public RealXLoops {
protected:
    // An exception of a handler comes out of WaitUntil rather than into a
    // message box.
    plat::ScopedDialogScript script;
};

// How the keys come: all at once before the program looks (the typist's
// pace is then meaningless), or from the typist's thread at a pace while
// the program runs.
struct Pace {
    const char* name;
    bool typist;
    int msPerKey;
};
inline constexpr Pace Paces[] = {
    {"all at once", false, 0},
    {"typist at full speed", true, 0},
    {"typist at 2 ms a key", true, 2},
    {"typist at 5 ms a key", true, 5},
    {"typist at 15 ms a key", true, 15},
};

// Sends the strokes at the pace: all at once, or through the typist, who
// then types on while the caller waits.
inline void Send(plat::XTypist& typist, const plat::XStrokes& strokes, const Pace& pace)
{
    if (pace.typist)
        typist.Type(strokes, pace.msPerKey);
    else
        plat::XType(strokes);
}

} // namespace realx
