/*
 * Steps are queued with chained calls before start(). A worker thread then accepts one connection
 * on a kernel-chosen loopback port and runs the steps in order. Every byte the client sends is
 * appended under a mutex and read back with received(). The accepted and clientClosed flags are
 * atomics, so the test thread can read them while the worker runs. finish() joins the worker, and
 * the destructor calls it, so destroying a started peer waits for its script and hold loop to end.
 */
#pragma once

// A loopback TCP peer that plays a fixed script against one client: read the
// request bytes, answer with exact bytes, pause, trickle, close. Runs in its
// own thread because the connections under test block while they wait.

#include <QByteArray>
#include <QVector>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class ScriptedPeer
{
public:
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads it back so clients
    // can reach it through port().
    ScriptedPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(m_listener, 4);
        socklen_t size = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
    }

    ~ScriptedPeer()
    {
        finish();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    int port() const { return m_port; }

    // Script steps, run in order once start() is called.
    ScriptedPeer &expect(int count) { return add({ Step::Expect, {}, count }); }
    ScriptedPeer &send(const QByteArray &bytes) { return add({ Step::Send, bytes, 0 }); }
    ScriptedPeer &sendHex(const char *hex) { return send(QByteArray::fromHex(hex)); }
    // Sends the bytes one at a time with pauseMs between them and no pause before the first.
    ScriptedPeer &trickle(const QByteArray &bytes, int pauseMs)
    {
        return add({ Step::Trickle, bytes, pauseMs });
    }
    ScriptedPeer &pause(int ms) { return add({ Step::Pause, {}, ms }); }
    ScriptedPeer &closeConnection() { return add({ Step::Close, {}, 0 }); }

    // Call this only after every step is added, because the worker iterates m_steps without a
    // lock.
    void start()
    {
        m_thread = std::thread([this] { run(); });
    }

    // Waits for the script to end; the last step waits for the client to close.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Returns a copy taken under the lock, so it can be called while the worker is still
    // appending.
    QByteArray received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    bool accepted() const { return m_accepted; }
    // The client closed its side while the peer still held the connection.
    bool clientClosed() const { return m_clientClosed; }

private:
    // value is the byte count for Expect and the milliseconds for Trickle and Pause; Send and
    // Close ignore it.
    struct Step
    {
        enum Kind
        {
            Expect,
            Send,
            Trickle,
            Pause,
            Close
        } kind;
        QByteArray bytes;
        int value;
    };

    ScriptedPeer &add(const Step &step)
    {
        m_steps.append(step);
        return *this;
    }

    // True only when poll reports the descriptor readable within ms; a timeout and a poll error
    // both give false.
    static bool readable(int fd, int ms)
    {
        pollfd pfd { fd, POLLIN, 0 };
        return ::poll(&pfd, 1, ms) > 0;
    }

    void run()
    {
        // If no client connects within 5 seconds, no step runs and accepted() stays false.
        if (!readable(m_listener, 5000))
            return;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        m_accepted = true;
        bool open = true;
        for (const Step &step : qAsConst(m_steps)) {
            if (!open)
                break;
            switch (step.kind) {
            case Step::Expect:
                // Reads until exactly value bytes have arrived and never asks for more than
                // remain, so the bytes of a following request stay in the socket. Five seconds of
                // silence or a closed connection ends the step early, and the script carries on.
                for (int got = 0; got < step.value;) {
                    char buffer[512];
                    if (!readable(fd, 5000))
                        break;
                    const ssize_t n = ::recv(fd, buffer, qMin<size_t>(sizeof(buffer), step.value - got), 0);
                    if (n <= 0)
                        break;
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.append(buffer, static_cast<int>(n));
                    got += static_cast<int>(n);
                }
                break;
            case Step::Send:
                ::send(fd, step.bytes.constData(), static_cast<size_t>(step.bytes.size()), MSG_NOSIGNAL);
                break;
            case Step::Trickle:
                // n bytes take n-1 pauses: 7 bytes at 400 ms spend 2.4 s in all.
                for (int i = 0; i < step.bytes.size(); ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(step.value));
                    ::send(fd, step.bytes.constData() + i, 1, MSG_NOSIGNAL);
                }
                break;
            case Step::Pause:
                std::this_thread::sleep_for(std::chrono::milliseconds(step.value));
                break;
            // Close ends the script at once: later steps are skipped and the hold loop below is
            // not entered.
            case Step::Close:
                ::close(fd);
                open = false;
                break;
            }
        }
        if (!open)
            return;
        // Hold the connection until the client lets go of it.
        char buffer[512];
        // Keeps the connection while the client sends something at least every 10 seconds,
        // recording late bytes. A recv of 0 is an orderly close by the client and sets
        // clientClosed; an error leaves it false.
        while (readable(fd, 10000)) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                m_clientClosed = n == 0;
                break;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(buffer, static_cast<int>(n));
        }
        ::close(fd);
    }

    int m_listener = -1;
    int m_port = 0;
    QVector<Step> m_steps;
    std::thread m_thread;
    std::mutex m_mutex;
    QByteArray m_received;
    // Atomic because the test thread reads these flags while the worker writes them.
    std::atomic_bool m_accepted { false };
    std::atomic_bool m_clientClosed { false };
};
