#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// A stream buffer that hands whole lines of UTF-8 text to writeStandardOutput, so that the
// generator's std::ostream output reads right in a console as well as in a pipe or file. Lines
// are passed on complete, never split inside a multi-byte character.
class ConsoleStreamBuf : public std::streambuf {
public:
    ConsoleStreamBuf() = default;
    ~ConsoleStreamBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void writeCompleteLines();

    std::string m_pending;
};

// The process's standard output as an std::ostream over ConsoleStreamBuf.
std::ostream& consoleOutput();
