/*
 * Computes SHA-256 inline while the bytes added stay within inlineLimit, and on a worker thread
 * beyond that. add gathers bytes into blocks, handOver queues each block within queueLimit, and
 * work hashes the blocks in order. stop flushes the last partial block, closes the queue and joins
 * the thread before hexDigest reads the hash.
 */
#include "background_sha256.h"

BackgroundSha256::~BackgroundSha256() {
    stop();
}

void BackgroundSha256::add(const char* data, qint64 size) {
    if (size <= 0)
        return;
    m_added += size;
    if (!m_thread.joinable()) {
        // The add that pushes the total past inlineLimit starts the thread. Everything before it
        // was already hashed inline, so the order is kept.
        if (m_added <= inlineLimit) {
            m_hash.add(data, size);
            return;
        }
        m_thread = std::thread([this] { work(); });
        m_block.reserve(blockSize);
    }
    m_block.append(data, size);
    if (m_block.size() >= blockSize)
        handOver();
}

void BackgroundSha256::handOver() {
    if (m_block.isEmpty())
        return;
    const qint64 size = m_block.size();
    QByteArray block = std::exchange(m_block, QByteArray());
    m_block.reserve(blockSize);
    std::unique_lock lock(m_mutex);
    // An empty queue always takes the block, so a block larger than queueLimit cannot wait
    // forever.
    m_changed.wait(lock, [&] { return m_queued == 0 || m_queued + size <= queueLimit; });
    m_queued += size;
    m_queue.push_back(std::move(block));
    m_changed.notify_all();
}

QByteArray BackgroundSha256::hexDigest() {
    stop();
    return m_hash.hexDigest();
}

void BackgroundSha256::stop() {
    if (!m_thread.joinable())
        return;
    handOver();
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundSha256::work() {
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_closed || !m_queue.empty(); });
            // The thread ends only when the queue is closed and empty, so every queued block is
            // hashed before join returns.
            if (m_queue.empty())
                return;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Hashed outside the lock; the piece's bytes count as queued until they are done.
        m_hash.add(piece.constData(), piece.size());
        {
            std::lock_guard lock(m_mutex);
            m_queued -= piece.size();
        }
        m_changed.notify_all();
    }
}
