#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe that nobody writes to, in a folder of its own, with a link to it beside it. Opening it for
// reading waits for a writer for good: the guard watches for such a reader and, once `deadline` has
// passed, lets it go by opening the other end for a moment, and records that it had to. A test that
// picks the pipe checks readerWaited() to tell a refusal from a freeze the guard ended.
class FifoGuard {
public:
    explicit FifoGuard(std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : m_path(m_folder.filePath(QStringLiteral("pipe.png"))) {
        m_valid = m_folder.isValid() && ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0 &&
                  QFile::link(m_path, linkPath());
        if (!m_valid)
            return;
        m_watch = std::thread([this, deadline] {
            const auto until = std::chrono::steady_clock::now() + deadline;
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() < until)
                    continue;
                // A write end opens without waiting only while a reader holds the read end.
                const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    m_waited = true;
                    ::close(writer);
                }
            }
        });
    }
    ~FifoGuard() {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
    }
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString linkPath() const { return m_folder.filePath(QStringLiteral("link.png")); }
    QString folder() const { return m_folder.path(); }
    // Whether a reader was found waiting on the pipe past the deadline (and let go).
    bool readerWaited() const { return m_waited; }

private:
    QTemporaryDir m_folder;
    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waited{false};
    std::thread m_watch;
};
