#pragma once

// What every CTerminalIo keeps (CTerminalIo.h), as typed suites that each backend instantiates
// with a fixture of its own, a "backend", that makes the terminal and reaches its far side. Every
// backend takes TerminalContract; the others where it can be typed at, read back, ended or
// resized. Each instantiation is named by the backend, which names its cases in ctest
// ("VirtualTerminal.WritesArriveInOrder<0>"): the cases' names differ from suite to suite. A
// backend provides:
//   CTerminalIo& Io();                   the terminal, made by the backend's constructor
//   static constexpr int columns, rows;  the size it is made at
// and for the suites it takes:
//   Output:    std::string Arrived();    every byte that has reached the terminal so far
//              std::string Opening(), Closing();  what the backend itself writes at its start
//                                                  and after the exit sequence
//   Input:     void Type(std::string_view bytes);  readable at once
//   InputEnd:  void EndInput();          the input gone for good
//              static constexpr bool endsProcess;  a Read then ends the process as SIGHUP does
//   Resize:    void Resize(int columns, int rows);
//              static constexpr bool repaints;     whether a resize loses what it showed

#include "console/emulated/CTerminalIo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

// The suites' fixture: the backend, made afresh for each case.
template <typename Backend>
class TerminalContractTest : public ::testing::Test {
protected:
    CTerminalIo& Io() { return backend.Io(); }

    // Reads until `size` bytes have come or a read finds nothing within a second; the bytes read.
    std::string ReadUpTo(std::size_t size)
    {
        std::string read;
        unsigned char bytes[64];
        while (read.size() < size) {
            const int count = Io().Read(bytes, sizeof bytes, 1000);
            if (count <= 0)
                break;
            read.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        }
        return read;
    }

    // Lets the output held back go out, a sleep at a time, until all that was written arrived.
    std::string Delivered(std::size_t size)
    {
        std::string arrived = backend.Arrived();
        for (int round = 0; arrived.size() < size && round < maxRounds; ++round) {
            Io().Sleep(1);
            arrived = backend.Arrived();
        }
        return arrived;
    }

    static constexpr int maxRounds = 100000;
    Backend backend;
};

template <typename Backend>
using TerminalContract = TerminalContractTest<Backend>;
template <typename Backend>
using TerminalOutputContract = TerminalContractTest<Backend>;
template <typename Backend>
using TerminalInputContract = TerminalContractTest<Backend>;
template <typename Backend>
using TerminalInputEndContract = TerminalContractTest<Backend>;
template <typename Backend>
using TerminalResizeContract = TerminalContractTest<Backend>;

// A different text at every offset, so that a byte out of place or lost shows.
inline std::string Pattern(std::size_t size)
{
    std::string pattern(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        pattern[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return pattern;
}

// ---------------------------------------------------------------------------------------------
// Every backend

TYPED_TEST_SUITE_P(TerminalContract);

// Sleep returns the milliseconds left, 0 once the whole time has passed, and the clock has moved
// by at least the time slept; it never goes back.
TYPED_TEST_P(TerminalContract, SleepReturnsTheTimeLeftOnAClockThatNeverGoesBack)
{
    for (const int milliseconds : {0, 1, 20}) {
        const long long before = this->Io().Now();
        const int left = this->Io().Sleep(milliseconds);
        const long long after = this->Io().Now();
        EXPECT_EQ(left, 0) << "nothing typed, after a sleep of " << milliseconds << " ms";
        EXPECT_GE(after - before, milliseconds);
    }
}

// With nothing typed a read finds nothing, whether it waits or not; -1 is kept for input gone.
TYPED_TEST_P(TerminalContract, ReadFindsNothingWhenNothingWasTyped)
{
    unsigned char bytes[16];
    long long last = this->Io().Now();
    for (const int timeout : {0, 1, 20, 0}) {
        EXPECT_EQ(this->Io().Read(bytes, sizeof bytes, timeout), 0) << "a read waiting " << timeout << " ms";
        const long long now = this->Io().Now();
        EXPECT_GE(now, last);
        last = now;
    }
}

TYPED_TEST_P(TerminalContract, ReportsItsSizeAndNoRepaintWithoutALoss)
{
    EXPECT_EQ(this->Io().Columns(), TypeParam::columns);
    EXPECT_EQ(this->Io().Rows(), TypeParam::rows);
    this->Io().Sleep(1);
    unsigned char bytes[16];
    this->Io().Read(bytes, sizeof bytes, 0);
    EXPECT_FALSE(this->Io().TakeRepaint());
}

// More than a terminal takes at once, with nobody reading: every write returns, and the terminal
// is handed back all the same.
TYPED_TEST_P(TerminalContract, WriteNeverWaits)
{
    const std::string frame = Pattern(256 * 1024);
    for (int i = 0; i < 4; ++i)
        this->Io().Write(frame.data(), frame.size());
    this->Io().SetExitSequence("\x1b[0m", 4);
    this->Io().Restore();
}

REGISTER_TYPED_TEST_SUITE_P(TerminalContract, SleepReturnsTheTimeLeftOnAClockThatNeverGoesBack,
                            ReadFindsNothingWhenNothingWasTyped, ReportsItsSizeAndNoRepaintWithoutALoss, WriteNeverWaits);

// ---------------------------------------------------------------------------------------------
// Backends whose output can be read back

TYPED_TEST_SUITE_P(TerminalOutputContract);

// Pieces small and large, more than the terminal takes at once among them, arrive whole and in
// the order they were written once the output held back has gone out.
TYPED_TEST_P(TerminalOutputContract, WritesArriveInOrder)
{
    const std::string pieces[] = {"\x1b[H", "one", Pattern(200 * 1024), "", "two", Pattern(5000), "\x1b[0m"};
    std::string written = this->backend.Opening();
    for (const std::string& piece : pieces) {
        this->Io().Write(piece.data(), piece.size());
        written += piece;
    }
    EXPECT_EQ(this->Delivered(written.size()), written);
    EXPECT_FALSE(this->Io().Backlogged());
}

// The exit sequence set last replaces those before it, and Restore writes it behind every byte
// written, whatever was set when: only the backend's own way out follows it.
TYPED_TEST_P(TerminalOutputContract, RestoreWritesTheExitSequenceLast)
{
    const std::string exitSequence = "\x1b[0m\x1b[25;1H\x1b[?25h";
    this->Io().Write("frame", 5);
    this->Io().SetExitSequence("first", 5);
    this->Io().SetExitSequence(exitSequence.data(), exitSequence.size());
    this->Io().Write("more", 4);
    this->Io().Restore();
    EXPECT_EQ(this->backend.Arrived(), this->backend.Opening() + "framemore" + exitSequence + this->backend.Closing());
}

REGISTER_TYPED_TEST_SUITE_P(TerminalOutputContract, WritesArriveInOrder, RestoreWritesTheExitSequenceLast);

// ---------------------------------------------------------------------------------------------
// Backends that can be typed at

TYPED_TEST_SUITE_P(TerminalInputContract);

// What was typed is read, in order and whole, however small the reads: an arrow, text, and more
// than one read takes.
TYPED_TEST_P(TerminalInputContract, ReadReturnsWhatWasTyped)
{
    const std::string typed = "\x1b[A hello\t" + Pattern(300);
    this->backend.Type(typed);
    EXPECT_EQ(this->ReadUpTo(typed.size()), typed);

    this->backend.Type("abcde");
    unsigned char bytes[2];
    std::string read;
    for (int count; read.size() < 5 && (count = this->Io().Read(bytes, sizeof bytes, 1000)) > 0;) {
        EXPECT_LE(count, 2);
        read.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(read, "abcde");
    EXPECT_EQ(this->Io().Read(bytes, sizeof bytes, 0), 0) << "nothing left";
}

// A read that waits as long as it takes returns what is there at once.
TYPED_TEST_P(TerminalInputContract, ReadWithoutATimeLimitTakesWhatIsThere)
{
    this->backend.Type("x");
    unsigned char bytes[16];
    ASSERT_EQ(this->Io().Read(bytes, sizeof bytes, -1), 1);
    EXPECT_EQ(bytes[0], 'x');
}

// A sleep wakes as soon as input is there: it returns time left (a minute is far more than any
// machine takes to notice), and the key is read after it.
TYPED_TEST_P(TerminalInputContract, SleepWakesOnInput)
{
    constexpr int minute = 60000;
    this->backend.Type("k");
    const long long before = this->Io().Now();
    const int left = this->Io().Sleep(minute);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, minute);
    EXPECT_GE(this->Io().Now() - before, minute - left);
    unsigned char bytes[16];
    ASSERT_EQ(this->Io().Read(bytes, sizeof bytes, 0), 1);
    EXPECT_EQ(bytes[0], 'k');
}

REGISTER_TYPED_TEST_SUITE_P(TerminalInputContract, ReadReturnsWhatWasTyped, ReadWithoutATimeLimitTakesWhatIsThere,
                            SleepWakesOnInput);

// ---------------------------------------------------------------------------------------------
// Backends whose input can end

TYPED_TEST_SUITE_P(TerminalInputEndContract);

// Once the input is gone for good, every read says so with -1, whatever it would wait; the
// process's terminal instead hands the terminal back and ends the process as SIGHUP ends it.
TYPED_TEST_P(TerminalInputEndContract, ReadReturnsMinusOneOnceInputIsGone)
{
    unsigned char bytes[16];
    ASSERT_EQ(this->Io().Read(bytes, sizeof bytes, 0), 0) << "input still open";
    if constexpr (TypeParam::endsProcess) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                this->backend.EndInput();
                this->Io().Read(bytes, sizeof bytes, -1);
            },
            ::testing::KilledBySignal(SIGHUP), "");
    } else {
        this->backend.EndInput();
        for (const int timeout : {0, 20, -1})
            EXPECT_EQ(this->Io().Read(bytes, sizeof bytes, timeout), -1) << "a read waiting " << timeout << " ms";
    }
}

REGISTER_TYPED_TEST_SUITE_P(TerminalInputEndContract, ReadReturnsMinusOneOnceInputIsGone);

// ---------------------------------------------------------------------------------------------
// Backends that can be resized

TYPED_TEST_SUITE_P(TerminalResizeContract);

// A new size is reported once the terminal has learnt of it (in a wait, where it learns by a
// signal); where a resize may lose what the terminal showed, one repaint is asked for, once.
TYPED_TEST_P(TerminalResizeContract, ReportsANewSizeAndAsksForOneRepaint)
{
    this->backend.Resize(TypeParam::columns + 17, TypeParam::rows + 5);
    this->Io().Sleep(1);
    EXPECT_EQ(this->Io().Columns(), TypeParam::columns + 17);
    EXPECT_EQ(this->Io().Rows(), TypeParam::rows + 5);
    EXPECT_EQ(this->Io().TakeRepaint(), TypeParam::repaints);
    EXPECT_FALSE(this->Io().TakeRepaint()) << "asked for once";
    this->Io().Sleep(1);
    EXPECT_FALSE(this->Io().TakeRepaint()) << "asked for once";
}

REGISTER_TYPED_TEST_SUITE_P(TerminalResizeContract, ReportsANewSizeAndAsksForOneRepaint);
