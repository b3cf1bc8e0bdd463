#pragma once

#include "sha256_stream.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// SHA-256 of a download computed beside the transfer: the bytes are handed to a thread of the
// object's own, in order, so that the thread that reads the network never waits for the hash.
// Small bodies are hashed in place (a thread costs more than they do); the thread starts once
// the bytes given pass `inlineLimit`. At most `queueLimit` bytes wait for the thread: add()
// waits when they would be more, which holds memory flat when the disk and network outrun the
// hash.
class BackgroundSha256 {
public:
    static constexpr qint64 inlineLimit = 1024 * 1024;
    static constexpr qint64 queueLimit = 16 * 1024 * 1024;
    // Bytes handed over at once: the thread is woken once for each block, not for each of the
    // many small pieces of a network read.
    static constexpr qint64 blockSize = 1024 * 1024;

    BackgroundSha256() = default;
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    void add(const char* data, qint64 size);
    // Lowercase hex digest of everything added; waits for the thread. Call once.
    QByteArray hexDigest();

private:
    void work();
    void stop();
    void handOver();

    Sha256Stream m_hash;
    qint64 m_added = 0;
    QByteArray m_block;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    bool m_closed = false;
    std::thread m_thread;
};
