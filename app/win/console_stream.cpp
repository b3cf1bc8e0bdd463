/*
 * Gathers std::ostream output in a pending string and passes it on line by line. overflow and
 * xsputn append, then send everything up to the last newline. sync, which the destructor calls,
 * sends whatever remains.
 */
#include "console_stream.h"

#include "console_output.h"

ConsoleStreamBuf::~ConsoleStreamBuf() {
    sync();
}

ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type c) {
    // An eof put carries no character; not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    m_pending += traits_type::to_char_type(c);
    if (c == '\n')
        writeCompleteLines();
    return c;
}

std::streamsize ConsoleStreamBuf::xsputn(const char* s, std::streamsize n) {
    m_pending.append(s, static_cast<std::size_t>(n));
    writeCompleteLines();
    return n;
}

int ConsoleStreamBuf::sync() {
    if (m_pending.empty())
        return 0;
    const bool written = writeStandardOutput(m_pending);
    m_pending.clear();
    return written ? 0 : -1;
}

void ConsoleStreamBuf::writeCompleteLines() {
    const std::size_t end = m_pending.rfind('\n');
    if (end == std::string::npos)
        return;
    // The result of this write is dropped; only sync reports a failure.
    writeStandardOutput(std::string_view(m_pending).substr(0, end + 1));
    m_pending.erase(0, end + 1);
}

std::ostream& consoleOutput() {
    // Both are built on first call; at exit the buffer's destructor flushes a last unterminated
    // line.
    static ConsoleStreamBuf buffer;
    static std::ostream stream(&buffer);
    return stream;
}
